// bankc - compiles a readable sprite bank source (data/*.bank.txt) into a
// raw .dat bank: 256 bytes a sprite, one colour index a pixel, row-major,
// sprite after sprite, no header.
//
//   bankc SOURCE.txt OUT.dat
//
// Syntax, one line at a time:
//   - A line that is exactly "#" or starts with "# " is a comment; comments
//     and empty lines may only appear between sprites.
//   - "colour C N" makes the character C stand for the colour index N
//     (0..255, decimal) in the rows that follow. C is any printable ASCII
//     character but the space; each may be given once.
//   - "sprite N" opens sprite N, optionally followed by a word that names
//     it for the reader; the sprites are numbered 0, 1, 2, ... in order.
//   - The sixteen lines right after it are its rows, top row first, each
//     exactly sixteen characters given by "colour" lines before.
//
// Parsing is strict: anything unexpected is reported as "SOURCE:LINE:
// message" on stderr and bankc exits with status 1 without writing.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kSide = 16;
constexpr int kSpriteBytes = kSide * kSide;
constexpr int kMaxSprites = 254;  // the most a bank holds

struct ParseError {
  int line;
  std::string message;
};

bool IsComment(std::string_view s) { return s == "#" || s.starts_with("# "); }

// A decimal number without leading zeros in 0..limit, or nothing.
std::optional<int> ParseNumber(std::string_view s, int limit) {
  if (s.empty() || s.size() > 3 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  while (!s.empty()) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    std::size_t end = s.find(' ');
    if (end == std::string_view::npos) end = s.size();
    if (end > 0) words.push_back(s.substr(0, end));
    s.remove_prefix(end);
  }
  return words;
}

std::optional<ParseError> ParseBank(std::istream& in, std::vector<std::uint8_t>& bank) {
  std::array<int, 128> colourOf;  // by character; -1 = not given
  colourOf.fill(-1);
  std::string line;
  int lineNo = 0;
  int row = -1;  // row being read of the last sprite, -1 between sprites
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view s = line;
    const int sprite = static_cast<int>(bank.size() / kSpriteBytes) - 1;
    if (row >= 0) {
      if (s.size() != kSide) {
        return ParseError{lineNo, "sprite " + std::to_string(sprite) + ": row " + std::to_string(row + 1) + " is " +
                                      std::to_string(s.size()) + " characters wide, expected 16"};
      }
      for (int x = 0; x < kSide; ++x) {
        const unsigned char c = static_cast<unsigned char>(s[x]);
        if (c >= colourOf.size() || colourOf[c] < 0) {
          return ParseError{lineNo, "sprite " + std::to_string(sprite) + ": '" + std::string(1, s[x]) +
                                        "' in column " + std::to_string(x + 1) + " stands for no colour"};
        }
        bank[sprite * kSpriteBytes + row * kSide + x] = static_cast<std::uint8_t>(colourOf[c]);
      }
      if (++row == kSide) row = -1;
      continue;
    }
    if (s.empty() || IsComment(s)) continue;
    const std::vector<std::string_view> words = Words(s);
    if (words.empty()) return ParseError{lineNo, "a line of spaces; leave it empty"};
    if (words[0] == "colour") {
      std::optional<int> index = words.size() == 3 ? ParseNumber(words[2], 255) : std::nullopt;
      if (words.size() != 3 || words[1].size() != 1 || !index) {
        return ParseError{lineNo, "expected \"colour C N\": one character and a colour index 0..255"};
      }
      const unsigned char c = static_cast<unsigned char>(words[1][0]);
      if (c < 33 || c > 126) return ParseError{lineNo, "a colour's character must be printable ASCII"};
      if (colourOf[c] >= 0) {
        return ParseError{lineNo, "'" + std::string(words[1]) + "' already stands for colour " +
                                      std::to_string(colourOf[c])};
      }
      colourOf[c] = *index;
    } else if (words[0] == "sprite") {
      const int next = sprite + 1;
      std::optional<int> number = words.size() >= 2 ? ParseNumber(words[1], 999) : std::nullopt;
      if (words.size() > 3 || !number || *number != next) {
        return ParseError{lineNo, "expected \"sprite " + std::to_string(next) + "\" (and at most a name)"};
      }
      if (next == kMaxSprites) return ParseError{lineNo, "a bank holds at most 254 sprites"};
      bank.resize(bank.size() + kSpriteBytes, 0);
      row = 0;
    } else {
      return ParseError{lineNo, "expected \"colour C N\", \"sprite N\", a comment or an empty line"};
    }
  }
  if (in.bad()) return ParseError{lineNo, "read error"};
  if (row >= 0) return ParseError{lineNo, "the last sprite ends after " + std::to_string(row) + " of 16 rows"};
  if (bank.empty()) return ParseError{lineNo, "no sprite"};
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bankc SOURCE.txt OUT.dat\n";
    return 1;
  }
  const std::string source = argv[1];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << "bankc: cannot open " << source << '\n';
    return 1;
  }
  std::vector<std::uint8_t> bank;
  if (std::optional<ParseError> e = ParseBank(in, bank)) {
    std::cerr << source << ':' << e->line << ": " << e->message << '\n';
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
  out.close();
  if (!out) {
    std::cerr << "bankc: cannot write " << argv[2] << '\n';
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
