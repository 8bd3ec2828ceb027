/*
 * Sounds the bell on the current host, holds for tone plus gap (500 ms), then checks signals.
 */
#include "platform/speaker.h"

#include "platform/host.h"
#include "platform/runtime.h"

namespace platform::bios {

void Beep() {
  Host* host = CurrentHost();
  if (host == nullptr) return;
  host->SoundSpeaker(kBellHertz, kBellMilliseconds);
  host->Hold(kBellMilliseconds + kBellGapMilliseconds);
  runtime::CheckSignals();
}

}  // namespace platform::bios
