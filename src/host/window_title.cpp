#include "host/window_title.h"

#include <string_view>

#include "platform/code_page_437.h"
#include "workspace/bank.h"
#include "workspace/bank_status.h"
#include "workspace/state.h"

namespace host {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// A file's name on the host as the title shows it: the desktop takes UTF-8
// text, so a byte that is no part of a UTF-8 character shows as the
// replacement character (as the tools show it), and a control character as
// '?'.
std::string Printable(std::string_view name) {
  std::string shown;
  while (!name.empty()) {
    platform::cp437::Decoded d = platform::cp437::DecodeUtf8(name);
    if (d.length == 0) {
      shown += kReplacement;
      d.length = 1;
    } else if (d.character < 0x20 || (d.character >= 0x7F && d.character <= 0x9F)) {
      shown += '?';
    } else {
      shown.append(name.substr(0, d.length));
    }
    name.remove_prefix(d.length);
  }
  return shown;
}

}  // namespace

TitleParts CurrentTitleParts(bool keptNowhere) {
  return TitleParts{workspace::BankStatus.fileName.host(), workspace::BankStatus.changed || keptNowhere,
                    workspace::EditorState.currentSprite,
                    workspace::SpriteBank.lastSlot, workspace::EditorState.currentColor};
}

bool IsCurrent(const TitleParts& shown, bool keptNowhere) {
  return shown.changed == (workspace::BankStatus.changed || keptNowhere) &&
         shown.currentSprite == workspace::EditorState.currentSprite &&
         shown.lastSlot == workspace::SpriteBank.lastSlot && shown.currentColor == workspace::EditorState.currentColor &&
         shown.fileName == workspace::BankStatus.fileName.host();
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
  // Until set_ is true a title is given even if the default parts happen to match the editor.
  if (set_ && IsCurrent(shown_, keptNowhere)) return nullptr;
  shown_ = CurrentTitleParts(keptNowhere);
  title_ = WindowTitle(shown_);
  set_ = true;
  // Points into title_, so it holds only until a later call rebuilds the title.
  return title_.c_str();
}

}  // namespace host
