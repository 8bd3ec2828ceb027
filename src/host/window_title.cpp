#include "host/window_title.h"

#include <string_view>

#include "platform/code_page_437.h"
#include "workspace/bank.h"
#include "workspace/bank_status.h"
#include "workspace/state.h"

namespace host {

namespace {

// A file name of the program's (code page 437) as the title shows it: the
// desktop takes UTF-8 text, and a control character shows as '?'.
std::string Printable(std::string_view name) {
  std::string shown;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) shown += '?';
    else shown += platform::cp437::ToUtf8(std::string_view(&c, 1));
  }
  return shown;
}

}  // namespace

TitleParts CurrentTitleParts(bool keptNowhere) {
  return TitleParts{workspace::BankStatus.fileName.text(), workspace::BankStatus.changed || keptNowhere,
                    workspace::EditorState.currentSprite,
                    workspace::SpriteBank.lastSlot, workspace::EditorState.currentColor};
}

bool IsCurrent(const TitleParts& shown, bool keptNowhere) {
  return shown.changed == (workspace::BankStatus.changed || keptNowhere) &&
         shown.currentSprite == workspace::EditorState.currentSprite &&
         shown.lastSlot == workspace::SpriteBank.lastSlot && shown.currentColor == workspace::EditorState.currentColor &&
         shown.fileName == workspace::BankStatus.fileName.text();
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
