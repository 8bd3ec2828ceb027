#include "app/rescue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "control/editor.h"
#include "files/sprite_file.h"
#include "platform/dos_files.h"
#include "platform/runtime.h"
#include "disk/save_journal.h"
#include "workspace/bank_status.h"
#include "exit_codes.h"

namespace app {

namespace dos = platform::dos;

std::string RescueFileName(int number) {
  char name[16];
  // Number 7 gives "rescue07.dat": 12 characters and the closing zero, within the 16 bytes.
  std::snprintf(name, sizeof name, "rescue%02d.dat", number);
  return name;
}

bool EndIsAStop(int exitCode) {
  return exitCode != exit_codes::kEndOfInput && exitCode != exit_codes::kConfirmedExit;
}

std::vector<std::string> TemporaryDirectories() {
  std::vector<std::string> directories;
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] == '/') {
    std::string directory = tmp;
    if (directory.back() != '/') directory += '/';
    directories.push_back(directory);
  }
  if (directories.empty() || directories[0] != "/tmp/") directories.push_back("/tmp/");
  return directories;
}

namespace {

// Writes the image to the first free rescue name of `directory` ("" or
// ending in '/'); `name` receives it. False when the directory takes no
// file or every name is taken.
bool RescueInto(const std::string& directory, const files::SpriteFile& image, std::string& name) {
  for (int number = kFirstRescueNumber; number <= kLastRescueNumber; ++number) {
    name = directory + RescueFileName(number);
    switch (dos::WriteNewFile(dos::FileName::OfHost(name), image.bytes, image.size)) {
      case dos::NewFileResult::Written: return true;
      case dos::NewFileResult::NameTaken: continue;
      case dos::NewFileResult::Failed: return false;
    }
  }
  return false;
}

// A directory of its own whose name begins with `stem`, made as mkdtemp
// makes one (open to the user only, under a name of random letters that it
// takes only when no one has it).
bool RescueInPrivateDirectory(const std::string& stem, const files::SpriteFile& image, std::string& name) {
  std::string made = stem + "XXXXXX";
  if (disk::NameRefused(made) || ::mkdtemp(made.data()) == nullptr) return false;
  if (RescueInto(made + "/", image, name)) return true;
  ::rmdir(made.c_str());
  return false;
}

}  // namespace

std::vector<RescuePlace> RescuePlaces() {
  std::vector<RescuePlace> places{{RescuePlace::Kind::Directory, ""}};
  std::string state = disk::JournalDirectory();
  if (!state.empty()) places.push_back({RescuePlace::Kind::MadeIfMissing, state});
  for (const std::string& under : TemporaryDirectories())
    places.push_back({RescuePlace::Kind::PrivateUnder, under + kPrivateDirectoryPrefix});
  return places;
}

std::string RescueUnsavedBank() {
  if (!workspace::BankDiffersFromStored()) return {};
  files::SpriteFile image = files::SpriteFileOfBank();
  std::string name;
  for (const RescuePlace& place : RescuePlaces()) {
    bool kept = false;
    switch (place.kind) {
      case RescuePlace::Kind::Directory: kept = RescueInto(place.path, image, name); break;
      case RescuePlace::Kind::MadeIfMissing:
        kept = disk::MakeDirectories(place.path) && RescueInto(place.path, image, name);
        break;
      case RescuePlace::Kind::PrivateUnder: kept = RescueInPrivateDirectory(place.path, image, name); break;
    }
    if (kept) return "sprite16: the unsaved bank is in " + name;
  }
  return kRescueLostLine;
}

}  // namespace app
