/*
 * Recreates an interrupted in-place save: the bank gets a second link, the save is journaled, then
 * only part of the new bytes is written.
 */
#include "support/journaled_saves.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "disk/save_journal.h"
#include "platform/dos_files.h"

namespace testing_support {

namespace dos = platform::dos;

std::string JournalTheSave(const std::string& bank, const std::string& before, const std::string& after) {
  dos::Handle file = dos::OpenForWriting(dos::FileName::OfHost(bank));
  EXPECT_NE(file, dos::kNoHandle);
  // `before` must equal what the bank holds, as it is journaled as the old contents without
  // reading the file.
  std::vector<uint8_t> old(before.begin(), before.end());
  std::string journal =
      disk::BeginJournal(bank, file, old, after.data(), static_cast<uint32_t>(after.size())).name;
  dos::Close(file);
  EXPECT_FALSE(journal.empty());
  return journal;
}

void WritePartly(const std::string& bank, size_t written, bool truncated) {
  int fd = ::open(bank.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, kNew.data(), written, 0), static_cast<ssize_t>(written));
  // Without the cut the file keeps its old length: 5120 bytes for kOld, though kNew has 2048.
  if (truncated) {
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kNew.size())), 0);
  }
  ::close(fd);
}

void BankWithSecondName(const ScratchDirectory& dir, const std::string& contents) {
  dir.WriteFile("bank.dat", contents);
  // These names resolve in the current directory, so `dir` must still be the current one.
  ASSERT_EQ(::link("bank.dat", "other.dat"), 0);
}

void CutShortSaveOfBank(const ScratchDirectory& dir, size_t written, std::string& journal, bool truncated) {
  ASSERT_NO_FATAL_FAILURE(BankWithSecondName(dir));
  journal = JournalTheSave();
  WritePartly("bank.dat", written, truncated);
}

}  // namespace testing_support
