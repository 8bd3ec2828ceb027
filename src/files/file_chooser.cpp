#include "files/file_chooser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/sprite_file.h"
#include "keyboard/keyboard.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/pc_keys.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"

namespace files {

namespace dos = platform::dos;
namespace heap = platform::heap;
namespace scan = platform::scan;
using screen::DrawColor;

namespace {

// Names are length-prefixed strings: a longer one could not be passed on.
constexpr size_t kLongestName = 255;

// What an empty list says: it shows nothing.
constexpr const char* kNoFilesSaid = "NO FILES";

// The chooser's list: one 13-byte entry per name in a heap block, a length
// byte and the name as it is drawn (cut to 12 characters), which is what the
// chooser costs the PC; and beside it, in the program's own memory, every
// name whole with the host's bytes it was found as, so that the one picked
// opens that file.
struct NameTable {
  uint8_t* block = nullptr;
  size_t blockBytes = 0;
  std::vector<dos::FileName> names;

  int Count() const { return static_cast<int>(names.size()); }
  std::string Shown(int i) const {
    const uint8_t* entry = block + static_cast<size_t>(i) * kChooserEntryBytes;
    return std::string(reinterpret_cast<const char*>(entry + 1), entry[0]);
  }
};

// Reads the directory twice, once to count, once to fill, so that the table
// is allocated once with its exact size. Names that come between the two
// reads are left out.
NameTable ReadNameTable() {
  NameTable table;
  dos::FindState search;
  dos::FileName found;
  size_t count = 0;
  for (bool more = dos::FindFirst(kSpriteFilePattern, kChooserSearchMask, search, found); more;
       more = dos::FindNext(search, found))
    if (found.text().size() <= kLongestName) ++count;
  // Like every allocation outside the popups, without a room test: no room
  // ends the program with the heap's report.
  table.blockBytes = count * kChooserEntryBytes;
  table.block = static_cast<uint8_t*>(heap::Allocate(table.blockBytes));
  std::memset(table.block, 0, table.blockBytes);
  table.names.reserve(count);
  for (bool more = dos::FindFirst(kSpriteFilePattern, kChooserSearchMask, search, found);
       more && table.names.size() < count; more = dos::FindNext(search, found)) {
    const std::string& name = found.text();
    if (name.size() > kLongestName) continue;
    uint8_t* entry = table.block + table.names.size() * kChooserEntryBytes;
    size_t shown = std::min(name.size(), static_cast<size_t>(kChooserShownChars));
    entry[0] = static_cast<uint8_t>(shown);
    std::memcpy(entry + 1, name.data(), shown);
    table.names.push_back(found);
  }
  return table;
}

uint16_t RowY(int row) { return static_cast<uint16_t>(62 + row * 7); }

void DrawRow(const NameTable& table, int row, int entry) {
  DrawColor = kChooserTextColor;
  screen::DrawTextShadowed(80, RowY(row), table.Shown(entry));
}

// Clears the list and draws the window that starts at entry `first`.
void RedrawWindow(const NameTable& table, int first, int visibleLast) {
  DrawColor = kChooserListFill;
  screen::FillRect(75, 60, 80, 80);
  for (int k = 0; k <= visibleLast; ++k) DrawRow(table, k, first + k);
}

}  // namespace

dos::FileName ChooseFile() {
  NameTable table = ReadNameTable();
  const int count = table.Count();

  bool opened = screen::OpenFramedPopup(60, 50, 200, 100);
  screen::BevelFrame(70, 55, 90, 90);
  screen::BevelFrame(165, 105, 85, 40);

  const int visibleLast = std::min(count - 1, kChooserRows - 1);
  int selected = 0;
  int row = 0;
  for (int k = 0; k <= visibleLast; ++k) DrawRow(table, k, k);

  dos::FileName result;
  for (bool done = false; !done;) {
    if (count > 0) {
      DrawColor = kChooserHighlightColor;
      screen::DrawText(80, RowY(row), table.Shown(selected));
    }
    // The entry said whole, though the list shows only its first characters.
    screen::Say(count > 0 ? table.names[static_cast<size_t>(selected)].text() : kNoFilesSaid);
    keyboard::KeyCode code = keyboard::ReadKeyCode();
    if (code != 0 && count > 0) {
      DrawColor = kChooserTextColor;
      screen::DrawText(80, RowY(row), table.Shown(selected));
    }
    switch (code) {
      case scan::kDown:
      case scan::kRight:
        if (selected < count - 1) ++selected;
        if (row < visibleLast) ++row;
        else RedrawWindow(table, selected - visibleLast, visibleLast);
        break;
      case scan::kUp:
      case scan::kLeft:
        if (selected > 0) --selected;
        if (row > 0) --row;
        else RedrawWindow(table, selected, visibleLast);
        break;
      case scan::kEnter:
        if (count > 0) result = table.names[static_cast<size_t>(selected)];
        done = true;
        break;
      case scan::kEsc:
        result = dos::FileName(kNoFileChosen);
        done = true;
        break;
      default:
        break;
    }
  }

  heap::Free(table.block, table.blockBytes);
  if (opened) screen::ClosePopup();
  screen::Say("");
  return result;
}

}  // namespace files
