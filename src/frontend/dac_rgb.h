// The colours a front end shows for the DAC's 6-bit components.
#pragma once

#include <cstdint>

namespace frontend {

// A 6-bit DAC component as an 8-bit intensity, rounded.
inline uint8_t Expand6To8(uint8_t c) { return static_cast<uint8_t>((c * 255 + 31) / 63); }

}  // namespace frontend
