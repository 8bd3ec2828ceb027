/*
 * Reads a save name key by key in a popup, redrawing and saying it after each key, until Enter
 * hands it to SaveSpriteFile or Esc drops it.
 */
#include "files/name_entry.h"

#include <string>

#include "files/file_chooser.h"
#include "files/sprite_file.h"
#include "keyboard/keyboard.h"
#include "platform/dos_names.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"

namespace files {

using screen::DrawColor;

namespace {
constexpr uint8_t kBackspace = 8, kEnter = 13, kEsc = 27;
// Starting above the space (32) also keeps Backspace, Enter and Esc out of the name.
constexpr uint8_t kFirstNameChar = 33, kLastNameChar = 254;
constexpr uint16_t kNameX = 203, kTextY = 94;
constexpr const char* kPrompt = "ENTER SAVEFILE NAME : ";
}  // namespace

void EnterSaveName() {
  bool opened = screen::OpenFramedPopup(64, 90, 196, 13);
  DrawColor = 15;
  screen::DrawTextShadowed(71, kTextY, kPrompt);
  screen::Say(kPrompt);

  // What has been typed so far; shown as " " while nothing is.
  std::string typed;
  for (;;) {
    uint8_t c = keyboard::ReadChar();
    if (c >= kFirstNameChar && c <= kLastNameChar) {
      // A ninth character is dropped; eight and ".dat" make 12, which the chooser's list shows
      // uncut.
      if (typed.size() < kMaxTypedChars) typed.push_back(static_cast<char>(c));
    } else if (c == kBackspace && !typed.empty()) {
      typed.pop_back();
      // Redrawing the shorter name would not cover the removed character, so the field is cleared
      // first.
      DrawColor = screen::kBevelFillColor;
      screen::FillRect(kNameX, kTextY, 54, 7);
    } else if (c == kEnter) {
      // Closed before the chooser opens its own popup; Esc there gives kNoFileChosen, which
      // SaveSpriteFile ignores.
      if (opened) screen::ClosePopup();
      screen::Say("");
      // A typed name is the name typed, whatever a listed one looks like.
      SaveSpriteFile(typed.empty() ? ChooseFile() : platform::dos::FileName(typed + kSpriteFileExtension));
      return;
    }
    DrawColor = 15;
    screen::DrawTextShadowed(kNameX, kTextY, typed.empty() ? kNoFileChosen : typed);
    screen::Say(kPrompt + typed);
    if (c == kEsc) {
      if (opened) screen::ClosePopup();
      screen::Say("");
      return;
    }
  }
}

}  // namespace files
