// Names on the stand-in PC are bytes of code page 437, the host's are UTF-8:
// a host name lists in the code page, loads and saves under its own bytes,
// and a name the program makes becomes UTF-8 on the host.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <string>
#include <vector>

#include <deque>
#include <functional>

#include "app/program.h"
#include "host/key_input.h"
#include "platform/bios_keyboard.h"
#include "platform/code_page_437.h"
#include "platform/dos_names.h"
#include "platform/runtime.h"
#include "support/callback_host.h"
#include "support/file_checks.h"
#include "support/script_run.h"

namespace {

using namespace testing_support;
namespace cp437 = platform::cp437;

// glibc's own table of the code page, as the oracle.
std::string SystemCp437ToUtf8(uint8_t byte) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* from = in;
  char* to = out;
  size_t inLeft = 1, outLeft = sizeof out;
  size_t done = iconv(convert, &from, &inLeft, &to, &outLeft);
  iconv_close(convert);
  return done == static_cast<size_t>(-1) ? std::string() : std::string(out, sizeof out - outLeft);
}

TEST(CodePage437, EveryByteAbove127IsTheSystemsCharacterAndComesBack) {
  if (SystemCp437ToUtf8(0x82).empty()) GTEST_SKIP() << "the C library has no CP437 converter";
  for (int byte = 128; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string utf8 = cp437::ToUtf8(std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(utf8, SystemCp437ToUtf8(static_cast<uint8_t>(byte)));
    bool exact = false;
    EXPECT_EQ(cp437::FromUtf8(utf8, exact), std::string(1, static_cast<char>(byte)));
    EXPECT_TRUE(exact);
  }
}

TEST(CodePage437, WhatTheCodePageLacksBecomesTheStandIn) {
  const struct {
    std::string utf8, bytes;
    bool exact;
  } cases[] = {
      {"caf\xC3\xA9.dat", "caf\x82.dat", true},
      {"Stra\xC3\x9F" "e", "Stra\xE1" "e", true},
      {"a\xE2\x82\xAC.dat", "a?.dat", false},  // the euro sign
      {"caf\xE9.dat", "caf?.dat", false},      // a Latin-1 byte, no UTF-8
      {"\xF0\x9F\x98\x80", "?", false},        // beyond the first plane
      {"", "", true},
  };
  for (const auto& c : cases) {
    bool exact = !c.exact;
    EXPECT_EQ(cp437::FromUtf8(c.utf8, exact), c.bytes) << c.utf8;
    EXPECT_EQ(exact, c.exact) << c.utf8;
  }
}

// A name from the host keeps its bytes beside the text the program shows; a
// name of the program's text is that text in UTF-8. Two names are the same
// only when both agree.
TEST(FileNames, AHostNameKeepsItsBytesAndATypedOneIsItsTextInUtf8) {
  using platform::dos::FileName;
  const struct {
    const char* host;
    const char* shown;
    bool sameAsTyped;  // the name typed as it is shown leads to the same file
  } cases[] = {
      {"caf\xC3\xA9.dat", "caf\x82.dat", true},
      {"plain.dat", "plain.dat", true},
      {"\xE2\x82\xACuro.dat", "?uro.dat", false},
      {"caf\xE9.dat", "caf?.dat", false},
      {"?.dat", "?.dat", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const FileName listed = FileName::OfHost(c.host);
    const FileName typed(std::string{c.shown});
    EXPECT_EQ(listed.text(), c.shown);
    EXPECT_EQ(listed.host(), c.host);
    EXPECT_EQ(typed.host(), cp437::ToUtf8(c.shown));
    EXPECT_EQ(listed == typed, c.sameAsTyped);
  }
}

// Loads the only bank listed, plots colour 15 at (0, 0) and saves it over
// the name picked from the list.
constexpr const char* kLoadPlotSave =
    "key enter\nkey alt+l\nkey enter\nkey y\nkey ins\nkey alt+s\nkey enter\nkey enter\nkey y\n";

struct HostName {
  const char* label;
  const char* host;
  const char* listed;  // as the program shows it, in code page 437
};

class HostNames : public ::testing::TestWithParam<HostName> {};

TEST_P(HostNames, ListLoadAndSaveUnderTheirOwnBytes) {
  const HostName& c = GetParam();
  ScratchDirectory dir;
  dir.WriteFile(c.host, std::string(256, '\x07'));
  RunScript("key enter\nkey alt+l\nkey enter\n");
  EXPECT_TRUE(ShowsOneLineBox(std::string("LOAD SPRITE FILE '") + c.listed + "' - ARE YOU SURE?"));
  RunScript(kLoadPlotSave);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{c.host});
  EXPECT_EQ(dir.ReadFile(c.host), '\x0f' + std::string(255, '\x07'));
}

INSTANTIATE_TEST_SUITE_P(
    CodePage437, HostNames,
    ::testing::Values(HostName{"a_letter_it_has", "caf\xC3\xA9.dat", "caf\x82.dat"},
                      HostName{"a_capital_it_has", "\xC3\x9C" "bung.dat", "\x9A" "bung.dat"},
                      HostName{"a_character_it_lacks", "a\xE2\x82\xAC.dat", "a?.dat"},  // the euro sign
                      HostName{"a_byte_that_is_no_utf8", "caf\xE9.dat", "caf?.dat"}),
    [](const ::testing::TestParamInfo<HostName>& info) { return std::string(info.param.label); });

// Two names that list alike: the one picked is the one loaded.
TEST(HostNames, OfTwoThatListAlikeThePickedOneLoads) {
  ScratchDirectory dir;
  dir.WriteFile("\xE2\x82\xAC.dat", std::string(256, '\x03'));  // the euro sign
  dir.WriteFile("\xE2\x84\xA2.dat", std::string(256, '\x05'));  // the trade mark sign
  RunScript("key enter\nkey alt+l\nkey down\nkey enter\n");
  EXPECT_TRUE(ShowsOneLineBox("LOAD SPRITE FILE '?.dat' - ARE YOU SURE?"));
  RunScript("key enter\nkey alt+l\nkey down\nkey enter\nkey y\n");
  EXPECT_EQ(BankBytes(0, 256), std::string(256, '\x05'));
  RunScript("key enter\nkey alt+l\nkey enter\nkey y\n");
  EXPECT_EQ(BankBytes(0, 256), std::string(256, '\x03'));
}

// Three host names that the code page cannot show exactly, each with its own
// bytes in the bank.
struct Lookalike {
  const char* label;
  const char* host;
  const char* typed;  // at Alt+S, what the list shows before ".dat"
};

const Lookalike kLookalikes[] = {
    {"a_character_it_lacks", "\xE2\x82\xACuro.dat", "?uro"},  // the euro sign
    {"a_byte_that_is_no_utf8", "caf\xE9.dat", "caf?"},        // Latin-1
    {"a_character_of_another_script", "\xE6\x9C\xAC.dat", "?"},
};

void PrintTo(const Lookalike& l, std::ostream* os) { *os << l.label; }

void WriteLookalikes(const ScratchDirectory& dir) {
  uint8_t seed = 1;
  for (const Lookalike& l : kLookalikes) dir.WriteFile(l.host, BankPattern(256, seed++));
}

class TypedNames : public ::testing::TestWithParam<Lookalike> {};

// After a listing that showed the host's names, a name typed as one of them
// looks is a name of its own: the question shows it as typed, and Y makes
// that file, leaving the file it looks like alone.
TEST_P(TypedNames, ATypedNameIsTheNameTypedThoughAListedOneLooksTheSame) {
  const Lookalike& c = GetParam();
  ScratchDirectory dir;
  WriteLookalikes(dir);
  const std::string typed = c.typed;
  const std::string keys = "key enter\nkey alt+l\nkey esc\nkey ins\nkey alt+s\ntype " + typed + "\nkey enter\n";
  RunScript(keys);
  EXPECT_TRUE(ShowsOneLineBox("SAVE SPRITE FILE '" + typed + ".dat' - ARE YOU SURE?"));
  RunScript(keys + "key y\n");
  std::vector<std::string> names = {typed + ".dat"};
  for (const Lookalike& l : kLookalikes) names.push_back(l.host);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(DirectoryNames(), names);
  EXPECT_EQ(dir.ReadFile(typed + ".dat"), '\x0f' + std::string(255, '\0'));
  uint8_t seed = 1;
  for (const Lookalike& l : kLookalikes) EXPECT_TRUE(dir.ReadFile(l.host) == BankPattern(256, seed++)) << l.label;
}

INSTANTIATE_TEST_SUITE_P(CodePage437, TypedNames, ::testing::ValuesIn(kLookalikes),
                         [](const ::testing::TestParamInfo<Lookalike>& info) { return std::string(info.param.label); });

// With "?uro.dat" beside "\u20ACuro.dat" both list as "?uro.dat": each entry
// picked is its own file, for the load and for the save over it.
TEST(HostNames, OfALookalikeAndTheHostNameEachPickedEntryIsItsOwnFile) {
  ScratchDirectory dir;
  WriteLookalikes(dir);
  dir.WriteFile("?uro.dat", BankPattern(256, 9));
  // Listed in the host's byte order: ?uro.dat, caf\xE9.dat, \u20ACuro.dat, \u672C.dat.
  RunScript("key enter\nkey alt+l\nkey down\nkey down\nkey enter\n");
  EXPECT_TRUE(ShowsOneLineBox("LOAD SPRITE FILE '?uro.dat' - ARE YOU SURE?"));
  RunScript("key enter\nkey alt+l\nkey down\nkey down\nkey enter\nkey y\n");
  EXPECT_TRUE(BankBytes(0, 256) == BankPattern(256, 1));
  RunScript("key enter\nkey alt+l\nkey enter\nkey y\n");
  EXPECT_TRUE(BankBytes(0, 256) == BankPattern(256, 9));
  // The load of the one, the save picked as the other: the other is written.
  RunScript("key enter\nkey alt+l\nkey enter\nkey y\nkey alt+s\nkey enter\nkey down\nkey down\nkey enter\nkey y\n");
  EXPECT_TRUE(dir.ReadFile(kLookalikes[0].host) == BankPattern(256, 9));
  EXPECT_TRUE(dir.ReadFile("?uro.dat") == BankPattern(256, 9));
  EXPECT_TRUE(dir.ReadFile(kLookalikes[1].host) == BankPattern(256, 2));
  EXPECT_EQ(DirectoryNames().size(), 4u);
}

// A bank named on the command line is a host name too.
TEST(HostNames, ABankGivenByItsHostNameLoadsAndSavesUnderIt) {
  ScratchDirectory dir;
  dir.WriteFile("caf\xE9.dat", std::string(256, '\x07'));
  app::RunOptions options;
  options.bankFile = "caf\xE9.dat";
  RunScript("key enter\nkey ins\nkey alt+s\nkey enter\nkey enter\nkey y\n", options);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"caf\xE9.dat"});
  EXPECT_EQ(dir.ReadFile("caf\xE9.dat"), '\x0f' + std::string(255, '\x07'));
}

// A person at a keyboard whose driver types é on the key of 2 (as a French
// one does) and š (which the code page lacks, so it types nothing) on the
// key of 3, through the key input every front end shares: each step when
// the program has taken the keystrokes before it.
TEST(HostNames, ATypedAccentedLetterSavesAUtf8Name) {
  ScratchDirectory dir;
  using platform::PcKey;
  host::KeyInput keys;
  auto type = [&keys](PcKey key, int character) {
    return [&keys, key, character] {
      keys.KeyDown(key, false);
      keys.Text(character);
      keys.KeyUp(key);
    };
  };
  std::deque<std::function<void()>> steps = {
      type(PcKey::Enter, 13), [&keys] { keys.KeyDown(PcKey::LAlt, false); keys.KeyDown(PcKey::S, false); },
      [&keys] { keys.KeyUp(PcKey::S); keys.KeyUp(PcKey::LAlt); },
      type(PcKey::C, 'c'), type(PcKey::A, 'a'), type(PcKey::F, 'f'), type(PcKey::D2, 0xE9), type(PcKey::D3, 0x161),
      type(PcKey::Enter, 13), type(PcKey::Y, 'y')};
  auto next = [&] {
    if (platform::bios::BufferedKeystrokes() > 0) return;
    if (steps.empty()) platform::runtime::EndProgram(0);
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
  };
  CallbackHost host;
  host.onShiftRead = next;
  for (size_t i = 0; i <= steps.size(); ++i) host.actions.push_back(next);  // the waits for a keystroke
  app::ResetMachine();
  EXPECT_EQ(app::RunProgram(host, {}), 0);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"caf\xC3\xA9.dat"});
}

}  // namespace
