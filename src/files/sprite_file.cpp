#include "files/sprite_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "disk/save_journal.h"
#include "platform/dos_files.h"
#include "screen/popups.h"
#include "workspace/bank.h"
#include "workspace/bank_status.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace files {

// A bank's save over a file with more than one name is journaled whole.
static_assert(MaxFileBytes == disk::kLargestJournaledFile);

namespace dos = platform::dos;
using workspace::SpriteBank;

namespace {

constexpr const char* kCannotRead = "ERROR - CAN NOT READ FILE.";
constexpr const char* kCannotWrite = "ERROR - CAN NOT WRITE FILE.";
constexpr const char* kTooLong = "READ ERROR - OUT OF MEMORY.";

bool NoName(const dos::FileName& name) { return name.empty() || name.text() == kNoFileChosen; }

// prefix + name + suffix, the name cut (and marked with '~') so that the
// whole fits in a one-line box.
std::string Question(const char* prefix, const std::string& name) {
  constexpr const char* kSuffix = "' - ARE YOU SURE?";
  std::string shown = name;
  size_t room = screen::kMaxBoxTextLength - std::strlen(prefix) - std::strlen(kSuffix);
  if (shown.size() > room) shown = shown.substr(0, room - 1) + "~";
  return prefix + shown + kSuffix;
}

// Reads the open file's first bytes (at most MaxFileBytes) into `bytes` and
// closes it; false on any failure (the file is closed all the same). A file
// longer than the bank is reported before anything is read, and then its
// first MaxFileBytes bytes are read. The bytes are held apart from the bank
// until the read has succeeded, in the program's own memory: the PC's heap
// holds only the editor's blocks.
bool ReadWhole(dos::Handle file, std::vector<uint8_t>& bytes) {
  uint32_t size = 0;
  if (!dos::FileSize(file, size)) {
    dos::Close(file);
    return false;
  }
  if (size > MaxFileBytes) screen::ErrorBox(screen::kBoxRow, kTooLong);
  uint32_t wanted = std::min(size, MaxFileBytes);
  bytes.resize(wanted);
  uint32_t got = 0;
  bool read = dos::Read(file, bytes.data(), wanted, got) && got == wanted;
  bool closed = dos::Close(file);
  return read && closed;
}

}  // namespace

SpriteFile SpriteFileOfBank() {
  return SpriteFile{SpriteBank.slots, workspace::BankImageBytes()};
}

std::string LoadQuestion(const std::string& name) { return Question("LOAD SPRITE FILE '", name); }
std::string SaveQuestion(const std::string& name) { return Question("SAVE SPRITE FILE '", name); }

void LoadSpriteFile(const dos::FileName& name) {
  if (NoName(name)) return;
  if (!screen::ConfirmBox(screen::kBoxRow, LoadQuestion(name.text()))) return;
  LoadConfirmedSpriteFile(name);
}

uint8_t LastSlotOfFileSize(uint32_t size) {
  size = std::min(size, MaxFileBytes);
  return static_cast<uint8_t>(size < workspace::kSpriteBytes ? 0 : size / workspace::kSpriteBytes - 1);
}

void LoadConfirmedSpriteFile(const dos::FileName& name) {
  // A save of this bank that a kill cut short is finished first.
  dos::FinishCutShortWritesOf(name);
  dos::Handle file = dos::OpenForReading(name);
  std::vector<uint8_t> bytes;
  if (file == dos::kNoHandle || !ReadWhole(file, bytes)) {
    screen::ErrorBox(screen::kBoxRow, kCannotRead);
    return;
  }
  // A trailing partial sprite lands in the slot after lastSlot; a file with
  // no whole sprite still gives slot 0.
  std::memset(SpriteBank.slots, 0, workspace::kSlotsBytes);
  if (!bytes.empty()) std::memcpy(SpriteBank.slots, bytes.data(), bytes.size());
  SpriteBank.lastSlot = LastSlotOfFileSize(static_cast<uint32_t>(bytes.size()));
  workspace::EditorState.currentSprite = 0;
  workspace::MarkBankStored(name);
  workspace::DrawPreview(0);
  workspace::RedrawGrid(0);
}

void SaveSpriteFile(const dos::FileName& name) {
  if (NoName(name)) return;
  if (!screen::ConfirmBox(screen::kBoxRow, SaveQuestion(name.text()))) return;
  SpriteFile image = SpriteFileOfBank();
  if (dos::ReplaceFileContents(name, image.bytes, image.size))
    workspace::MarkBankStored(name);
  else
    screen::ErrorBox(screen::kBoxRow, kCannotWrite);
}

}  // namespace files
