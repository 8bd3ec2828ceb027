// fontc - compiles the readable font source (data/font6x6.txt) into the
// binary font file FONTDAT5.DAT and into a C++ source file holding the same
// bytes as screen::kBuiltinFont.
//
//   fontc SOURCE.txt OUT.dat OUT.cpp
//
// The source syntax is described at the top of data/font6x6.txt.  Parsing is
// strict: anything unexpected is reported as "SOURCE:LINE: message" on stderr
// and fontc exits with status 1 without writing either output.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCell = 6;                       // glyph is kCell x kCell pixels
constexpr int kInkLimit = 5;                   // ink only in columns/rows 0..4
// ... but for the characters that join the next cell: the box-drawing
// characters, shades and blocks, and the two halves of the integral.
bool joins_next_cell(int code) {
    return (code >= 176 && code <= 223) || code == 244 || code == 245;
}
constexpr int kGlyphBytes = kCell * kCell;     // 36
constexpr int kGlyphCount = 256;
constexpr int kFontBytes = kGlyphBytes * kGlyphCount;  // 9216

using Font = std::array<std::uint8_t, kFontBytes>;

struct ParseError {
    int line;
    std::string message;
};

bool is_comment(std::string_view s) {
    return s == "#" || s.starts_with("# ");
}

// Parses "glyph N" or "glyph N 'c'"; returns the code or sets err.
std::optional<int> parse_header(std::string_view s, std::string& err) {
    constexpr std::string_view kWord = "glyph";
    if (!s.starts_with(kWord)) {
        err = "expected a glyph header (\"glyph N\" or \"glyph N 'c'\")";
        return std::nullopt;
    }
    s.remove_prefix(kWord.size());
    if (s.empty() || s.front() != ' ') {
        err = "expected a space after \"glyph\"";
        return std::nullopt;
    }
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);

    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    if (digits == 0) {
        err = "expected a decimal character code after \"glyph\"";
        return std::nullopt;
    }
    if (digits > 1 && s[0] == '0') {
        err = "write the character code without leading zeros";
        return std::nullopt;
    }
    if (digits > 3) {
        err = "character code " + std::string(s.substr(0, digits)) + " is outside 0..255";
        return std::nullopt;
    }
    int code = 0;
    for (std::size_t i = 0; i < digits; ++i) code = code * 10 + (s[i] - '0');
    if (code > 255) {
        err = "character code " + std::to_string(code) + " is outside 0..255";
        return std::nullopt;
    }
    s.remove_prefix(digits);
    if (s.empty()) return code;

    if (s.front() != ' ') {
        err = "unexpected text after the character code";
        return std::nullopt;
    }
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.size() != 3 || s[0] != '\'' || s[2] != '\'') {
        err = "expected the character as 'c' after the code, and nothing else";
        return std::nullopt;
    }
    if (code < 32 || code > 126) {
        err = "glyph " + std::to_string(code) +
              " is not a printable ASCII character; leave out the 'c'";
        return std::nullopt;
    }
    if (static_cast<unsigned char>(s[1]) != code) {
        err = "glyph " + std::to_string(code) + " is labelled '" + std::string(1, s[1]) +
              "', which is code " + std::to_string(static_cast<unsigned char>(s[1]));
        return std::nullopt;
    }
    return code;
}

// Checks one glyph row and stores it; returns an error message or "".
std::string parse_row(std::string_view s, int code, int row, std::uint8_t* dst) {
    const int limit = joins_next_cell(code) ? kCell : kInkLimit;
    if (s.size() != kCell) {
        return "row " + std::to_string(row + 1) + " is " + std::to_string(s.size()) +
               " characters wide, expected " + std::to_string(kCell);
    }
    for (int x = 0; x < kCell; ++x) {
        const char c = s[x];
        if (c != '#' && c != '.') {
            return "row " + std::to_string(row + 1) + " has '" + std::string(1, c) +
                   "' in column " + std::to_string(x + 1) + "; only '#' and '.' are allowed";
        }
        if (c == '#' && x >= limit) {
            return "ink in the last column (row " + std::to_string(row + 1) +
                   "); it must stay blank";
        }
        if (c == '#' && row >= limit) {
            return "ink in the last row; it must stay blank";
        }
        dst[x] = c == '#' ? 1 : 0;
    }
    return {};
}

std::optional<ParseError> parse_font(std::istream& in, Font& font) {
    font.fill(0);
    std::array<int, kGlyphCount> defined_at{};  // line of each glyph's header, 0 = none

    std::string line;
    int line_no = 0;
    int code = -1;   // glyph being read, -1 when between glyphs
    int row = 0;     // rows read so far of that glyph
    bool need_gap = false;  // a glyph just ended: next must be empty or EOF

    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view s = line;

        if (code >= 0) {
            std::string err = parse_row(s, code, row, &font[code * kGlyphBytes + row * kCell]);
            if (!err.empty()) {
                return ParseError{line_no, "glyph " + std::to_string(code) + ": " + err};
            }
            if (++row == kCell) {
                code = -1;
                need_gap = true;
            }
            continue;
        }
        if (s.empty()) {
            need_gap = false;
            continue;
        }
        if (need_gap) {
            return ParseError{line_no,
                              "expected an empty line after the six rows of a glyph"};
        }
        if (is_comment(s)) continue;

        std::string err;
        std::optional<int> c = parse_header(s, err);
        if (!c) return ParseError{line_no, err};
        if (defined_at[*c] != 0) {
            return ParseError{line_no, "glyph " + std::to_string(*c) +
                                           " is already defined on line " +
                                           std::to_string(defined_at[*c])};
        }
        defined_at[*c] = line_no;
        code = *c;
        row = 0;
    }
    if (in.bad()) return ParseError{line_no, "read error"};
    if (code >= 0) {
        return ParseError{line_no, "glyph " + std::to_string(code) + " ends after " +
                                       std::to_string(row) + " of 6 rows"};
    }
    return std::nullopt;
}

std::string char_label(int code) {
    if (code < 32 || code > 126) return std::to_string(code);
    return std::to_string(code) + " '" + std::string(1, static_cast<char>(code)) + "'";
}

std::string cpp_source(const Font& font, std::string_view source_name) {
    std::ostringstream o;
    o << "// Generated by fontc from " << source_name << "; do not edit.\n"
      << "#include <cstdint>\n"
      << "namespace screen {\n"
      << "extern const std::uint8_t kBuiltinFont[" << kFontBytes << "];\n"
      << "const std::uint8_t kBuiltinFont[" << kFontBytes << "] = {\n";
    for (int c = 0; c < kGlyphCount; ++c) {
        o << "    /* " << char_label(c) << " */";
        for (int i = 0; i < kGlyphBytes; ++i) {
            if (i % kCell == 0) o << ' ';
            o << static_cast<int>(font[c * kGlyphBytes + i]) << ',';
        }
        o << '\n';
    }
    o << "};\n"
      << "}  // namespace screen\n";
    return o.str();
}

bool write_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "fontc: cannot write " << path << '\n';
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: fontc SOURCE.txt OUT.dat OUT.cpp\n";
        return 1;
    }
    const std::string source = argv[1];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << "fontc: cannot open " << source << '\n';
        return 1;
    }

    Font font;
    if (std::optional<ParseError> e = parse_font(in, font)) {
        std::cerr << source << ':' << e->line << ": " << e->message << '\n';
        return 1;
    }

    const std::string_view dat(reinterpret_cast<const char*>(font.data()), font.size());
    std::string name = source;
    if (std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    if (!write_file(argv[2], dat) || !write_file(argv[3], cpp_source(font, name))) {
        return 1;
    }
    return 0;
}
