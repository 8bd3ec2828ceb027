/*
 * Sounds the bell on the current host, holds for 484 + 16 = 500 ms, then calls NoticeSignals;
 * without a host it returns at once.
 */
#include "platform/speaker.h"

#include "platform/bios_keyboard.h"
#include "platform/host.h"

namespace platform::bios {

void Beep() {
  Host* host = CurrentHost();
  if (host == nullptr) return;
  host->SoundSpeaker(kBellHertz, kBellMilliseconds);
  host->Hold(kBellMilliseconds + kBellGapMilliseconds);
  NoticeSignals();
}

}  // namespace platform::bios
