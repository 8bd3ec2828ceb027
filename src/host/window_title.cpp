#include "host/window_title.h"

#include <string_view>

#include "workspace/bank.h"
#include "workspace/bank_status.h"
#include "workspace/state.h"

namespace host {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
size_t Utf8SequenceAt(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4  ? 4  : 0;
  if (length == 0 || length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) || (lead == 0xF0 && byte(1) < 0x90) ||
      (lead == 0xF4 && byte(1) > 0x8F))
    return 0;
  return length;
}

// A file name as the title can show it: the desktop takes UTF-8 text, so a
// byte that is not part of a character, or a control character, shows as '?'.
std::string Printable(std::string_view name) {
  std::string shown;
  while (!name.empty()) {
    size_t length = Utf8SequenceAt(name);
    if (length == 0 || (length == 1 && (static_cast<unsigned char>(name[0]) < 0x20 || name[0] == 0x7F))) {
      shown += '?';
      length = 1;
    } else {
      shown.append(name.substr(0, length));
    }
    name.remove_prefix(length);
  }
  return shown;
}

}  // namespace

TitleParts CurrentTitleParts(bool keptNowhere) {
  return TitleParts{workspace::BankStatus.fileName, workspace::BankStatus.changed || keptNowhere,
                    workspace::EditorState.currentSprite,
                    workspace::SpriteBank.lastSlot, workspace::EditorState.currentColor};
}

bool IsCurrent(const TitleParts& shown, bool keptNowhere) {
  return shown.changed == (workspace::BankStatus.changed || keptNowhere) && shown.currentSprite == workspace::EditorState.currentSprite &&
         shown.lastSlot == workspace::SpriteBank.lastSlot && shown.currentColor == workspace::EditorState.currentColor &&
         shown.fileName == workspace::BankStatus.fileName;
}

std::string WindowTitle(const TitleParts& parts) {
  std::string title = "sprite16 - ";
  title += parts.fileName.empty() ? std::string("new bank") : Printable(parts.fileName);
  if (parts.changed) title += '*';
  title += " - sprite " + std::to_string(parts.currentSprite + 1) + " of " + std::to_string(parts.lastSlot + 1);
  title += " - colour " + std::to_string(parts.currentColor);
  return title;
}

const char* TitleWatch::Changed(bool keptNowhere) {
  if (set_ && IsCurrent(shown_, keptNowhere)) return nullptr;
  shown_ = CurrentTitleParts(keptNowhere);
  title_ = WindowTitle(shown_);
  set_ = true;
  return title_.c_str();
}

}  // namespace host
