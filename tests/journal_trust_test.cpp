// A journal is trusted only as its owner is: what another user can put
// under a journal's name (their own journal, a file of ours swapped in
// between the look and the open, a huge file), a journal damaged anywhere,
// one of the format before, and one naming a file the user could not have
// written, are never applied.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "disk/file_replace.h"
#include "disk/save_journal.h"
#include "support/environment.h"
#include "support/file_checks.h"
#include "support/journaled_saves.h"
#include "support/script_run.h"
#include "support/unprivileged.h"

namespace {

using namespace testing_support;
namespace dos = platform::dos;
namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody, as RunUnprivileged becomes
std::string FinishedAtStart() {
  testing::internal::CaptureStderr();
  disk::FinishCutShortWritesAtStart();
  return testing::internal::GetCapturedStderr();
}

// --- Another user's directory ---

// The attack: in a directory of another user's, that user swaps the name
// of a file of the user's own (here one of root's, renamed to a journal's
// name) for a journal of their own naming a file of root's, between the
// start's look at the directory and its open of the name. The journal
// opened is then theirs, and is not even read.
TEST(JournalTrust, AJournalSwappedInBetweenTheLookAndTheOpenIsNeverApplied) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, to have a directory and a journal of another user's";
  ScratchDirectory dir;
  StateHome state(dir.path());
  ASSERT_EQ(::chmod(".", 0755), 0);
  fs::create_directory("theirs");
  dir.WriteFile("theirs/victim.dat", kOld);
  ASSERT_EQ(::link("theirs/victim.dat", "theirs/other.dat"), 0);
  // Their journal: a true record of a write over root's file, theirs.
  std::string journal = JournalTheSave("theirs/victim.dat");
  ASSERT_EQ(::rename(journal.c_str(), "theirs/forged"), 0);
  ASSERT_EQ(::chown("theirs/forged", kOtherUser, kOtherUser), 0);
  // Root's own file, which they renamed to the journal's name.
  dir.WriteFile(journal, "root's rescue");
  ASSERT_EQ(::chown("theirs", kOtherUser, kOtherUser), 0);

  int swaps = 0;
  std::string error;
  std::string at = fs::path(journal).filename().string();
  disk::SetBeforeOpeningFound([&](const std::string& name) {
    if (name != at) return;
    // The other user does it, in their own directory.
    swaps += RunUnprivileged(
        [&] { return ::renameat2(AT_FDCWD, "forged", AT_FDCWD, at.c_str(), RENAME_EXCHANGE) == 0 ? 1 : 0; }, error);
  });
  ASSERT_EQ(::chdir("theirs"), 0);
  std::string said = FinishedAtStart();
  ASSERT_EQ(::chdir(".."), 0);
  disk::ClearFaults();
  ASSERT_EQ(swaps, 1) << "the swap happened between the look and the open " << error;
  EXPECT_EQ(said, "");
  EXPECT_EQ(dir.ReadFile("theirs/victim.dat"), kOld) << "root's file written from another user's journal";
  EXPECT_TRUE(fs::exists(journal)) << "their journal stays";
  EXPECT_EQ(dir.ReadFile("theirs/forged"), "root's rescue") << "root's file stays, under its new name";
}

// A journal beside its file names only a file of its own directory (it is
// written nowhere else): one naming a file elsewhere is kept.
TEST(JournalTrust, AJournalBesideItsFileNamesOnlyAFileOfItsDirectory) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  fs::create_directory("sub");
  dir.WriteFile("sub/bank.dat", kOld);
  ASSERT_EQ(::link("sub/bank.dat", "sub/other.dat"), 0);
  std::string journal = JournalTheSave("sub/bank.dat");
  WritePartly("sub/bank.dat", 1000);
  std::string moved = fs::path(journal).filename().string();
  ASSERT_EQ(::rename(journal.c_str(), moved.c_str()), 0);
  std::string left = dir.ReadFile("sub/bank.dat");
  EXPECT_EQ(FinishedAtStart(),
            "sprite16: kept " + moved + ": it names a file of another directory, " + dir.path() + "/sub/bank.dat\n");
  EXPECT_EQ(dir.ReadFile("sub/bank.dat"), left);
  EXPECT_TRUE(fs::exists(moved));
}

// A 2 GiB file (sparse) under a journal's name is not read: the bytes the
// process reads stay far below it.
TEST(JournalTrust, AHugeFileWithAJournalsNameIsNeverRead) {
  auto bytesRead = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return static_cast<long long>(value);
    return -1LL;
  };
  if (bytesRead() < 0) GTEST_SKIP() << "no /proc/self/io to count the bytes read";
  ScratchDirectory dir;
  StateHome state(dir.path());
  const char* name = ".sprite16-1-1.journal";
  int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
  ::close(fd);
  long long before = bytesRead();
  std::string said = FinishedAtStart();
  long long read = bytesRead() - before;
  EXPECT_EQ(said, std::string("sprite16: kept ") + name + ": it is too large to be a journal\n");
  EXPECT_LT(read, 1 << 20) << "bytes read";
  EXPECT_EQ(fs::file_size(name), uintmax_t{2} << 30);
}

// --- A damaged journal ---

enum Part { kFirstLine, kName, kOldContents, kNewContents, kChecksum };
struct Flip {
  const char* what;
  Part part;
  size_t offset;  // from the start of that part
};

void PrintTo(const Flip& f, std::ostream* os) { *os << f.what; }

class FlippedBit : public ::testing::TestWithParam<Flip> {};

// One bit flipped anywhere in a journal (the first line's numbers, the
// name, the old contents, the new, the checksum itself) keeps it from
// being applied.
TEST_P(FlippedBit, KeepsTheJournalAndTheBankAsTheyAre) {
  const Flip& flip = GetParam();
  ScratchDirectory dir;
  StateHome state(dir.path());
  std::string journal;
  ASSERT_NO_FATAL_FAILURE(CutShortSaveOfBank(dir, 1000, journal));
  std::string bytes = dir.ReadFile(journal);
  size_t head = bytes.find('\n') + 1;
  size_t name = head + dir.path().size() + std::string("/bank.dat").size();
  ASSERT_EQ(bytes.compare(head, dir.path().size(), dir.path()), 0);
  // The first line's numbers come after its magic.
  const size_t starts[] = {std::string("sprite16 journal 2 ").size(), head, name, name + kOld.size(),
                           name + kOld.size() + kNew.size()};
  size_t at = starts[flip.part] + flip.offset;
  ASSERT_LT(at, bytes.size());
  bytes[at] = static_cast<char>(bytes[at] ^ 0x08);
  {
    std::ofstream out(journal, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string left = dir.ReadFile("bank.dat");
  EXPECT_EQ(FinishedAtStart(), "sprite16: kept " + journal + ": it is damaged: its checksum does not match\n");
  EXPECT_EQ(dir.ReadFile("bank.dat"), left);
  EXPECT_EQ(dir.ReadFile(journal), bytes);
}

INSTANTIATE_TEST_SUITE_P(Parts, FlippedBit,
                         ::testing::Values(Flip{"device", kFirstLine, 0}, Flip{"inode", kFirstLine, 10},
                                           Flip{"name", kName, 1}, Flip{"old", kOldContents, 3000},
                                           Flip{"new", kNewContents, 1500}, Flip{"new_last_byte", kNewContents, 2047},
                                           Flip{"checksum", kChecksum, 7}),
                         [](const auto& info) { return std::string(info.param.what); });

// A journal of the sprite16 before, which had no checksum, cannot be shown
// whole: it is kept and named.
TEST(JournalTrust, AJournalOfTheFormatBeforeIsKept) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  ASSERT_NO_FATAL_FAILURE(BankWithSecondName(dir));
  struct stat st {};
  ASSERT_EQ(::stat("bank.dat", &st), 0);
  std::string target = dir.path() + "/bank.dat";
  std::string journal = ".sprite16-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".journal";
  dir.WriteFile(journal, "sprite16 journal 1 " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
                             std::to_string(kOld.size()) + " " + std::to_string(kNew.size()) + " " +
                             std::to_string(target.size()) + "\n" + target + kOld + kNew);
  WritePartly("bank.dat", 1000);
  std::string left = dir.ReadFile("bank.dat");
  EXPECT_EQ(FinishedAtStart(), "sprite16: kept " + journal +
                                   ": it is the journal of an older sprite16, with no checksum to show it whole\n");
  EXPECT_EQ(dir.ReadFile("bank.dat"), left);
  EXPECT_TRUE(fs::exists(journal));
}

// --- A file the user could not have written ---

TEST(JournalTrust, AJournalOfAFileTheUserCouldNotWriteIsNeverApplied) {
  struct Case {
    const char* what;
    bool rootOnly;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"no write permission", false, [] { ASSERT_EQ(::chmod("bank.dat", 0444), 0); }},
      {"another user's", true, [] { ASSERT_EQ(::chown("bank.dat", kOtherUser, kOtherUser), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rootOnly && !RunningAsRoot()) continue;
    ScratchDirectory dir;
    StateHome state(dir.path());
    std::string journal;
    ASSERT_NO_FATAL_FAILURE(CutShortSaveOfBank(dir, 1000, journal));
    c.make();
    std::string left = dir.ReadFile("bank.dat");
    std::string said = FinishedAtStart();
    EXPECT_EQ(said.rfind("sprite16: kept " + journal + ": " + dir.path() + "/bank.dat ", 0), 0u) << said;
    EXPECT_EQ(dir.ReadFile("bank.dat"), left);
    EXPECT_TRUE(fs::exists(journal));
  }
}

// --- What the replay takes for the write's own bytes ---

// A bank that grew after the cut with bytes that are neither the new
// contents nor the zeros of a lengthening is another program's work: the
// journal is kept and the bank left as it is.
TEST(JournalTrust, ABankThatGrewWithOtherBytesKeepsItsJournal) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  const std::string small = BankPattern(256, 3);
  ASSERT_NO_FATAL_FAILURE(BankWithSecondName(dir, small));
  std::string journal = JournalTheSave("bank.dat", small, kOld);
  // The write got as far as 2,048 bytes; then the file grew to 3,072 with
  // bytes of someone else's.
  std::string grown = kOld.substr(0, 2048);
  for (size_t i = 2048; i < 3072; ++i) grown += static_cast<char>(kOld[i] == '\x7F' ? 0x7E : 0x7F);
  dir.WriteFile("other.dat", grown);
  EXPECT_EQ(FinishedAtStart(),
            "sprite16: kept " + journal + ": " + dir.path() + "/bank.dat has changed since its save was cut short\n");
  EXPECT_EQ(dir.ReadFile("bank.dat"), grown);
  EXPECT_TRUE(fs::exists(journal));
}

// --- An in-place save with no journal ---

// A file too large to journal is still written in place, and the user is
// told that this save was open to a kill.
TEST(JournalTrust, AnInPlaceSaveWithNoJournalSaysSo) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  const std::string large = BankPattern(disk::kLargestJournaledFile + 256, 4);
  ASSERT_NO_FATAL_FAILURE(BankWithSecondName(dir));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(dos::ReplaceFileContents("bank.dat", large.data(), static_cast<uint32_t>(large.size())));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sprite16: saving " + dir.path() +
                "/bank.dat in place with no journal: a kill during the save would tear it\n");
  EXPECT_EQ(dir.ReadFile("other.dat"), large);
}

}  // namespace
