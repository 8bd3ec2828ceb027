// The wrap-around steps that every cursor, colour, sprite, clipboard and
// counter step uses. The value is an unsigned 8-bit variable; the bounds are
// compared as signed 16-bit numbers.
#pragma once

#include <cstdint>

namespace common {

// If value < high, add one, else set value to low.
inline void StepUp(uint8_t& value, int16_t low, int16_t high) {
  if (static_cast<int16_t>(value) < high) ++value;
  else value = static_cast<uint8_t>(low);
}

// If value > low, subtract one, else set value to high.
inline void StepDown(uint8_t& value, int16_t low, int16_t high) {
  if (static_cast<int16_t>(value) > low) --value;
  else value = static_cast<uint8_t>(high);
}

}  // namespace common
