// icon_svg - draws sprite 0 of a bank as an SVG picture in the palette the
// VGA starts with, colour 0 clear: the page's icon, as the desktop's icons
// are the same sprite exported by the program.
//
//   icon_svg BANK.dat OUT.svg

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/dac.h"

namespace {

constexpr int kSide = 16;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: icon_svg BANK.dat OUT.svg\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bank.size() < kSide * kSide) {
    std::cerr << "icon_svg: " << argv[1] << " holds no whole sprite\n";
    return 1;
  }
  using platform::dac::Expand6To8;
  const uint8_t* palette = platform::dac::DefaultPalette();
  // One path a colour, made of its runs of pixels along the rows.
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" shape-rendering=\"crispEdges\">";
  bool used[256] = {};
  for (int i = 0; i < kSide * kSide; ++i) used[bank[i]] = true;
  for (int colour = 1; colour < 256; ++colour) {
    if (!used[colour]) continue;
    char fill[8];
    std::snprintf(fill, sizeof fill, "#%02x%02x%02x", Expand6To8(palette[colour * 3]),
                  Expand6To8(palette[colour * 3 + 1]), Expand6To8(palette[colour * 3 + 2]));
    svg << "<path fill=\"" << fill << "\" d=\"";
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide;) {
        int run = 0;
        while (x + run < kSide && bank[y * kSide + x + run] == colour) ++run;
        if (run > 0) svg << 'M' << x << ' ' << y << 'h' << run << "v1h-" << run << 'z';
        x += run > 0 ? run : 1;
      }
    }
    svg << "\"/>";
  }
  svg << "</svg>\n";
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << svg.str();
  out.close();
  if (!out) {
    std::cerr << "icon_svg: cannot write " << argv[2] << '\n';
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
