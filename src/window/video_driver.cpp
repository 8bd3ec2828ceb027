/*
 * Compares SDL driver names without regard to case, so that a driver with no visible window can be
 * told from one named in the request, and words the reason when no display serves.
 */
#include "window/video_driver.h"

#include <algorithm>
#include <cctype>

namespace window {

namespace {

constexpr std::string_view kDriversShowingNothing[] = {"offscreen", "dummy", "evdev"};

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // The casts matter: tolower is undefined for the negative values a signed char can hold.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool DriverShowsNothing(std::string_view driver) {
  return std::ranges::any_of(kDriversShowingNothing, [&](std::string_view name) { return SameName(name, driver); });
}

std::string NoDisplayReason(const char* display, std::string_view found) {
  std::string tried = display != nullptr && *display != '\0'
                          ? std::string("the display ").append(display).append(" cannot be reached")
                          : "DISPLAY is not set";
  return "there is no display (" + tried + "; " + std::string(found) + ")";
}

bool DriverRequested(const char* requested, std::string_view driver) {
  if (requested == nullptr) return false;
  std::string_view list = requested;
  while (!list.empty()) {
    size_t comma = list.find(',');
    // With no comma left, substr takes the whole rest. "x11,dummy" is compared as "x11", then
    // "dummy"; spaces are not trimmed, so "x11, dummy" does not match "dummy".
    if (SameName(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace window
