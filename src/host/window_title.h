// The window's title: which bank is open, which sprite of how many is
// shown, the current colour, and a mark while the bank holds unsaved work,
// e.g. "sprite16 - faces.dat* - sprite 3 of 21 - colour 15".
#pragma once

#include <cstdint>
#include <string>

namespace host {

struct TitleParts {
  // The file's name on the host, its own bytes (as `info` and the page's
  // list show it); empty for a bank that is in no file.
  std::string fileName;
  bool changed = false;
  uint8_t currentSprite = 0;  // 0-based, as the editor counts
  uint8_t lastSlot = 0;
  uint8_t currentColor = 0;
};

// The parts as the editor holds them now; `keptNowhere` marks the bank as
// unsaved whatever the editor says (a front end whose files do not last).
TitleParts CurrentTitleParts(bool keptNowhere = false);
// Whether `shown` is what the editor holds now; copies and allocates
// nothing, so that it can run at every present.
bool IsCurrent(const TitleParts& shown, bool keptNowhere = false);

// Sprites are counted from 1 for the reader: sprite 0 of a one-sprite bank
// is "sprite 1 of 1".
std::string WindowTitle(const TitleParts& parts);

// The title a host shows, set again only when it changes: every part of it
// changes the picture too, so a host asks at each present.
class TitleWatch {
 public:
  // The title to show now, or nullptr while the one shown is current.
  const char* Changed(bool keptNowhere = false);

 private:
  TitleParts shown_;
  std::string title_;
  bool set_ = false;
};

}  // namespace host
