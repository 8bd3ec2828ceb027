// The script runner: parsing, the step rule, screenshots, and what a
// scripted run of the editor shows over many passes.
#include "script/script.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/png_files.h"
#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "support/script_run.h"
#include "workspace/state.h"

namespace {

namespace bios = platform::bios;
namespace dac = platform::dac;
namespace video = platform::video;
using testing_support::ScratchDirectory;

// A parse failure is recorded as a test failure, but the function still returns the script, so the
// caller runs on with whatever the parser left in it.
script::Script ParseOrFail(const std::string& text) {
  std::istringstream in(text);
  script::Script script;
  script::ScriptError error;
  EXPECT_TRUE(script::ParseScript(in, script, error)) << "line " << error.line << ": " << error.message;
  return script;
}

// Several tests install a ScriptHost that is local to the test body and so is already destroyed
// when TearDown runs. TearDown therefore drops the host pointer before it resets the machine.
class StepRuleTest : public ::testing::Test {
 protected:
  void SetUp() override { app::ResetMachine(); }
  void TearDown() override {
    platform::SetHost(nullptr);
    app::ResetMachine();
  }

  // Plays the part of a program that reads the shift flags again and again
  // and takes every keystroke it finds. One entry per read: the flags, then
  // ":" and the character of a keystroke that was waiting. Ends when the
  // script does, which must be with exit code 0.
  static std::string Run(const std::string& text) {
    // Declared outside the try block so that the host outlives the throw and stays valid until
    // SetHost(nullptr) below.
    script::ScriptHost host(ParseOrFail(text));
    platform::SetHost(&host);
    std::string log;
    try {
      // The limit turns a script that never ends into a test failure instead of a hang.
      for (int reads = 0; reads < 1000; ++reads) {
        // This read is what moves the script on. With no step left it throws ProgramEnd before
        // anything is appended, so the log holds completed reads only.
        int flags = bios::ReadShiftFlags();
        if (!log.empty()) log += ' ';
        log += std::to_string(flags);
        platform::Keystroke k;
        // A keystroke without a character has ch 0 and is logged as '#', so alt+q shows as "8:#".
        if (bios::PopKeystroke(k)) log += std::string(":") + static_cast<char>(k.ch ? k.ch : '#');
      }
      ADD_FAILURE() << "the script did not end";
    } catch (const platform::runtime::ProgramEnd& end) {
      EXPECT_EQ(end.code, 0);
    }
    platform::SetHost(nullptr);
    return log;
  }
};

// With modifiers the three steps are press, keystroke, release. In the last case left shift (2)
// and ctrl (4) add up to 6, and ctrl turns the letter into character 1.
TEST_F(StepRuleTest, KeyIsOneStepAndWithModifiersThree) {
  EXPECT_EQ(Run("key q\n"), "0:q");
  EXPECT_EQ(Run("key alt+q\n"), "8 8:# 0");
  EXPECT_EQ(Run("key lshift+ctrl+a\n"), "6 6:\x01 0");
}

// The first read delivers 'a'. The next two must leave the script where it is, or 'b' would be
// buffered as well and the count would be 2. Once 'a' is popped, a single read brings 'b'.
TEST_F(StepRuleTest, NoStepIsTakenWhileAKeystrokeWaits) {
  script::ScriptHost host(ParseOrFail("key a\nkey b\n"));
  platform::SetHost(&host);
  bios::ReadShiftFlags();
  bios::ReadShiftFlags();
  bios::ReadShiftFlags();
  EXPECT_EQ(bios::BufferedKeystrokes(), 1);
  platform::Keystroke k;
  bios::PopKeystroke(k);
  EXPECT_EQ(k.ch, 'a');
  bios::ReadShiftFlags();
  ASSERT_TRUE(bios::PopKeystroke(k));
  EXPECT_EQ(k.ch, 'b');
}

// The flags are bits that add up: ctrl is 4 and right shift 1, so holding both reads 5, and
// releasing ctrl leaves 1.
TEST_F(StepRuleTest, HoldAndReleaseAreOneStepEach) {
  EXPECT_EQ(Run("hold ctrl\nhold rshift\nrelease ctrl\nrelease rshift\n"), "4 5 1 0");
}

// The keystroke still costs three steps, but its release step leaves the flag at 2, because the
// modifier was down before it began. Only the explicit release brings the flags to 0.
TEST_F(StepRuleTest, KeystrokeWithAHeldModifierKeepsItHeld) {
  EXPECT_EQ(Run("hold lshift\nkey lshift+a\nrelease lshift\n"), "2 2 2:A 2 0");
  EXPECT_EQ(Run("hold lshift\ntype A\nrelease lshift\n"), "2 2 2:A 2 0");
}

// A shifted character takes three steps and a plain one takes one, so "Ab!" makes seven entries.
// In the second log the double blank is the typed space followed by the separator between entries.
TEST_F(StepRuleTest, TypeUsesLeftShiftForCapitalsAndShiftedSigns) {
  EXPECT_EQ(Run("type Ab!\n"), "2 2:A 0 0:b 2 2:! 0");
  EXPECT_EQ(Run("type a b\n"), "0:a 0:  0:b");
}

// A count of 0 is valid and uses up no read: the key after it arrives at the very first one.
TEST_F(StepRuleTest, IdleTakesItsCountOfSteps) {
  EXPECT_EQ(Run("idle 3\nkey q\n"), "0 0 0 0:q");
  EXPECT_EQ(Run("idle 0\nkey q\n"), "0:q");
}

// One read both raises the break flag and leaves one keystroke in the buffer.
TEST_F(StepRuleTest, CtrlBreakIsOneStep) {
  script::ScriptHost host(ParseOrFail("ctrlbreak\n"));
  platform::SetHost(&host);
  bios::ReadShiftFlags();
  EXPECT_TRUE(bios::BreakPending());
  EXPECT_EQ(bios::BufferedKeystrokes(), 1);
}

// A blocking read has to drive the script by itself, as nobody else reads the flags meanwhile.
// Here one call goes through the hold, both idle steps and the key.
TEST_F(StepRuleTest, AWaitTakesStepsUntilAKeystrokeArrives) {
  script::ScriptHost host(ParseOrFail("hold alt\nidle 2\nkey x\n"));
  platform::SetHost(&host);
  platform::Keystroke k = bios::ReadKeystroke();
  EXPECT_EQ(k.scan, 45);
  // Peeking must not take a step: the script is used up by now, and a stepping read would end the
  // program here.
  EXPECT_EQ(bios::PeekShiftFlags(), 8);
  try {
    bios::ReadKeystroke();
    ADD_FAILURE() << "a keystroke out of nothing";
  } catch (const platform::runtime::ProgramEnd& end) {
    EXPECT_EQ(end.code, 0) << "no step left while waiting";
  }
}

TEST_F(StepRuleTest, ShotWritesTheFrameBufferAsAnIndexedPngWithTheDacPalette) {
  ScratchDirectory dir;
  // Neighbouring pixels differ by 4 or 5 and a pixel differs from the one a row below, so lost
  // bytes or shifted rows would show. The cast wraps the value to a byte.
  for (int i = 0; i < video::kFrameBytes; ++i) video::frameBuffer[i] = static_cast<uint8_t>(i * 31 / 7);
  // The index is set once. The DAC moves on by itself after each red, green and blue triple, so
  // 768 data writes fill all 256 entries.
  dac::Out(dac::kWriteIndexPort, 0);
  for (int i = 0; i < 768; ++i) dac::Out(dac::kDataPort, static_cast<uint8_t>(i % 64));
  script::ScriptHost host(ParseOrFail("shot screen.png\n"));
  platform::SetHost(&host);
  bios::ReadShiftFlags();

  std::string pixels, palette, error;
  int width = 0, height = 0;
  // The script names the file without a directory, so it is looked for in the scratch directory.
  // The assertion stops the test before the empty strings of a failed read are compared.
  ASSERT_TRUE(testing_support::ReadIndexedPng(dir.path() + "/screen.png", pixels, palette, width, height, error)) << error;
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(video::kFrameBytes));
  EXPECT_EQ(0, std::memcmp(pixels.data(), video::frameBuffer, video::kFrameBytes));
  ASSERT_EQ(palette.size(), 768u);
  for (int i = 0; i < 768; ++i) {
    int c = i % 64;
    // The 6-bit component is scaled to 8 bits and rounded, not truncated: 63 gives 255, and 32
    // gives 129.52, hence 130.
    ASSERT_EQ(static_cast<uint8_t>(palette[i]), std::lround(c * 255.0 / 63)) << "component " << i;
  }
}

// The failure surfaces from the flag read that takes the shot step: the program ends with code 2,
// not the 0 of a finished script, and the report names the path.
TEST_F(StepRuleTest, ShotThatCannotBeWrittenEndsTheRun) {
  script::ScriptHost host(ParseOrFail("shot /nonexistent-directory/screen.png\n"));
  platform::SetHost(&host);
  try {
    bios::ReadShiftFlags();
    ADD_FAILURE() << "the failed shot went unnoticed";
  } catch (const platform::runtime::ProgramEnd& end) {
    EXPECT_EQ(end.code, 2);
    EXPECT_NE(end.report.find("/nonexistent-directory/screen.png"), std::string::npos) << end.report;
  }
}

// --- Parsing ---

TEST(ScriptParse, BlankLinesAndCommentsAreIgnored) {
  script::Script script = ParseOrFail("\n# a comment\n   \n  key q  \r\n\tidle 5\n");
  ASSERT_EQ(script.steps.size(), 2u);
  std::vector<script::ScriptStep> steps(script.steps.begin(), script.steps.end());
  // Guards the indexing below, which would run past the end if a line had been dropped.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].kind, script::ScriptStep::Kind::Keystroke);
  EXPECT_EQ(steps[1].kind, script::ScriptStep::Kind::Idle);
  EXPECT_EQ(steps[1].count, 5);
}

// Renders a script as text, one line per step with its kind number, key names, file and count, so
// that two scripts can be compared as strings and a mismatch is readable. The brackets keep a file
// name with blanks in it apart from the other fields.
std::string Describe(const script::Script& script) {
  std::string out;
  for (const auto& step : script.steps) {
    out += std::to_string(static_cast<int>(step.kind));
    for (platform::PcKey k : step.keys) out.append(" ").append(platform::KeyName(k));
    out.append(" [").append(step.file).append("] ").append(std::to_string(step.count)).append("\n");
  }
  return out;
}

// Each pair holds a text and a plainer text that must parse to the same steps. The type case also
// spells out the expansion: '#' becomes lshift+3 and each blank a space key.
TEST(ScriptParse, AWordStartingWithHashEndsAnyDirectiveButType) {
  const std::pair<std::string, std::string> cases[] = {
      {"key a            # close the about box\n", "key a\n"},
      {"key alt+f\t#fill\n", "key alt+f\n"},
      {"hold ctrl # strip\nrelease ctrl #\n", "hold ctrl\nrelease ctrl\n"},
      {"idle 3 # wait\n", "idle 3\n"},
      {"ctrlbreak # now\n", "ctrlbreak\n"},
      {"shot a b.png # the screen\n", "shot a b.png\n"},
      // Not a word of its own: part of the name.
      {"shot a#b.png\n", "shot a#b.png\n"},
      // After type, the rest of the line is typed.
      {"type a # b\n", "key a\nkey space\nkey lshift+3\nkey space\nkey b\n"},
  };
  for (const auto& [text, same] : cases) EXPECT_EQ(Describe(ParseOrFail(text)), Describe(ParseOrFail(same))) << text;
}

// A line of any length is quoted by its first 80 characters at most.
TEST(ScriptParse, MessagesQuoteTheStartOfALongLineOnly) {
  const std::string lots(1'000'000, 'x');
  const std::string head = lots.substr(0, 80);
  // The overlong word stands in turn as directive, key, modifier, held modifier and key after a
  // modifier, since each place can produce a message of its own.
  for (const std::string& text : {lots, "key " + lots, "key " + lots + "+q", "hold " + lots, "key alt+" + lots}) {
    std::istringstream in(text);
    script::Script script;
    script::ScriptError error;
    ASSERT_FALSE(script::ParseScript(in, script, error));
    EXPECT_NE(error.message.find("'" + head), std::string::npos) << error.message;
    // The 80 quoted characters leave less than 40 for the wording around them. The failure output
    // is cut too, as an unshortened message would print a million characters.
    EXPECT_LT(error.message.size(), 120u) << error.message.substr(0, 200);
  }
}

TEST(ScriptParse, BadLinesAreRefusedNamingTheLine) {
  struct Case {
    std::string text;
    int line;
    std::string says;
  };
  const Case cases[] = {
      {"key q\nfrobnicate\n", 2, "unknown directive"},
      {"key q\n\nkey nokey\n", 3, "unknown key"},
      {"key super+q\n", 1, "unknown modifier"},
      {"key alt+\n", 1, "unknown key"},
      {"key lshift\n", 1, "unknown key"},
      {"key\n", 1, "unknown key"},
      {"hold q\n", 1, "unknown modifier"},
      {"release\n", 1, "unknown modifier"},
      {"idle -1\n", 1, "idle"},
      {"idle many\n", 1, "idle"},
      {"idle 5x\n", 1, "idle"},
      {"shot\n", 1, "shot"},
      {"ctrlbreak now\n", 1, "ctrlbreak"},
      {"type caf\xC3\xA9\n", 1, "no key types"},
      {"KEY q\n", 1, "unknown directive"},
      {std::string("key q\nshot a\0b.png\n", 19), 2, "NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    script::Script script;
    script::ScriptError error;
    EXPECT_FALSE(script::ParseScript(in, script, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
  }
}

// The refused character is quoted so that the terminal shows it: UTF-8 as
// it is, a control byte or a byte of no UTF-8 escaped, never raw.
TEST(ParseScript, ARefusedCharacterIsQuotedForTheTerminal) {
  // Doubled backslashes stand for the escape as visible text, single ones for the raw bytes. The
  // literal before "5" is split because the hex escape would otherwise take the digit in. The last
  // case is well-formed UTF-8 for a control character, and its first byte is what gets escaped.
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"type caf\xC3\xA9\n", "no key types the character '\xC3\xA9'"},
      {"type \xE2\x82\xAC" "5\n", "no key types the character '\xE2\x82\xAC'"},
      {"type caf\xC3\n", "no key types the character '\\xC3'"},
      {"type a\x1B[2J\n", "no key types the character '\\x1B'"},
      {"type a\x7F\n", "no key types the character '\\x7F'"},
      {"type \xC2\x9B\n", "no key types the character '\\xC2'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    script::Script script;
    script::ScriptError error;
    EXPECT_FALSE(script::ParseScript(in, script, error));
    // Compares from "no key" to the end of the message, so nothing may follow the closing quote.
    // If the phrase is absent, substr throws and the test fails that way.
    EXPECT_EQ(error.message.substr(error.message.find("no key")), c.says);
  }
}

// --- Reading a script from a file ---

TEST(LoadScript, AScriptIsReadWholeAcrossReadsAndItsLastLineNeedsNoNewline) {
  ScratchDirectory dir;
  std::string text;
  // Every third line has a comment and a CR LF ending. The text comes to more than 230,000 bytes,
  // so lines are likely to straddle the reads.
  for (int i = 0; i < 20'000; ++i) text += i % 3 ? "key right\n" : "idle 2 # wait\r\n";
  text += "shot end.png";
  dir.WriteFile("long.txt", text);
  script::Script script;
  std::string message;
  ASSERT_TRUE(script::LoadScript("long.txt", script, message)) << message;
  EXPECT_EQ(Describe(script), Describe(ParseOrFail(text)));
  std::vector<script::ScriptStep> steps(script.steps.begin(), script.steps.end());
  EXPECT_EQ(steps.back().file, "end.png");

  dir.WriteFile("bad.txt", text + "\nkey nokey\nkey right\n");
  // The script still holds the steps of the successful load, so the empty check below shows that a
  // failed load clears them along with the good lines before the error.
  EXPECT_FALSE(script::LoadScript("bad.txt", script, message));
  EXPECT_EQ(message, "bad.txt:20002: unknown key 'nokey'");
  EXPECT_TRUE(script.steps.empty());
}

TEST(LoadScript, WhatCannotBeReadIsRefusedInOneLine) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() + "/scripts");
  // The two cases fail at different points: a directory can be opened but not read, a missing file
  // cannot even be opened.
  const std::pair<const char*, const char*> cases[] = {
      {"scripts", "cannot read script scripts: Is a directory"},
      {"missing.txt", "cannot open script missing.txt: No such file or directory"},
  };
  for (auto [path, says] : cases) {
    script::Script script;
    // Starts with one step, so that the empty check proves the failed load cleared the script.
    script.steps.push_back({});
    std::string message;
    EXPECT_FALSE(script::LoadScript(path, script, message));
    EXPECT_EQ(message, says);
    EXPECT_TRUE(script.steps.empty());
  }
}

// --- A scripted run of the editor over many passes ---

// After the about box has taken the first step, each pass of the main loop
// reads the shift flags twice (the modifier check and the key-code read), so
// step s is taken in pass s / 2, after that pass's TickAnimation.
class ScriptedRunTest : public ::testing::Test {
 protected:
  // The machine is reset only after the test body, which lets tests look at what a run left
  // behind, such as the palette copy and the video mode.
  void TearDown() override { app::ResetMachine(); }

  struct Shot {
    std::string pixels, palette;
  };
  // A failed read is recorded but does not stop the test, so callers check the sizes before they
  // index into the result.
  Shot ReadShot(const std::string& name) {
    Shot s;
    std::string error;
    int w = 0, h = 0;
    EXPECT_TRUE(testing_support::ReadIndexedPng(dir_.path() + "/" + name, s.pixels, s.palette, w, h, error)) << error;
    return s;
  }

  // `base` (6-bit components) with each cycled range rotated `times` times,
  // as 8-bit components.
  static std::string Cycled(const uint8_t* base, int times) {
    std::array<std::array<int, 3>, 256> p;
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) p[i][c] = base[3 * i + c];
    // Both ends are inclusive. The first three ranges have 8 entries, the last has 7 and leaves
    // out entry 255.
    const int ranges[4][2] = {{224, 231}, {232, 239}, {240, 247}, {248, 254}};
    for (const auto& r : ranges) {
      int n = r[1] - r[0] + 1;
      auto copy = p;
      // Colours move up one entry per rotation and wrap: after one, 224 holds what 231 held and
      // 225 what 224 held. Reading from the copy keeps overwritten entries from being read again.
      for (int k = 0; k < n; ++k) p[r[0] + (k + times) % n] = copy[r[0] + k];
    }
    std::string out;
    for (const auto& e : p)
      for (int c : e) out += static_cast<char>(std::lround(c * 255.0 / 63));
    return out;
  }

  ScratchDirectory dir_;
};

// Enter is step 1 and the 508 idle steps are 2 to 509, so the first two shots are steps 510 and
// 511, both in pass 255, and the third is step 512 in pass 256. The longer idles lead to step 3584
// (pass 1792, 7 times 256) and step 4096 (pass 2048, 8 times 256). Changing a count shifts every
// later shot.
constexpr const char* kCycleScript =
    "key enter\n"
    "idle 508\n"
    "shot pass255a.png\n"
    "shot pass255b.png\n"
    "shot pass256.png\n"
    "idle 3071\n"
    "shot pass1792.png\n"
    "idle 511\n"
    "shot pass2048.png\n";

TEST_F(ScriptedRunTest, ShotsShowTheDefaultPaletteUntilThe256thPass) {
  auto result = testing_support::RunScript(kCycleScript);
  EXPECT_EQ(result.exitCode, 0);
  const uint8_t* defaults = dac::DefaultPalette();
  EXPECT_EQ(ReadShot("pass255a.png").palette, Cycled(defaults, 0)) << "the default palette, exactly";
  EXPECT_EQ(ReadShot("pass255b.png").palette, Cycled(defaults, 0));
  EXPECT_EQ(ReadShot("pass256.png").palette, Cycled(defaults, 1));
  // Without a visible difference between the two palettes, the checks above could not tell whether
  // a rotation took place.
  EXPECT_NE(Cycled(defaults, 1), Cycled(defaults, 0)) << "the rotation shows in the default palette";
  ASSERT_NE(workspace::PaletteCopy, nullptr);
  EXPECT_EQ(0, std::memcmp(workspace::PaletteCopy, defaults, 768)) << "the start-up copy does not cycle";
}

TEST_F(ScriptedRunTest, CycledRangesRotateEvery256PassesAndNothingElseMoves) {
  // A palette file with a different colour in every entry, so that every
  // move shows.
  uint8_t distinct[768];
  // The first component holds the low six bits of the index and the second the high six, which
  // makes every entry unique. All three stay within the DAC's 0 to 63.
  for (int i = 0; i < 256; ++i) {
    distinct[3 * i] = static_cast<uint8_t>(i & 63);
    distinct[3 * i + 1] = static_cast<uint8_t>(i >> 2);
    distinct[3 * i + 2] = static_cast<uint8_t>((i * 7) & 63);
  }
  // Has to be in place before the run starts, since the shots are expected to show these colours
  // from the beginning.
  dir_.WriteFile("mervos.pal", std::string(reinterpret_cast<char*>(distinct), 768));
  auto result = testing_support::RunScript(kCycleScript);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadShot("pass255b.png").palette, Cycled(distinct, 0));
  EXPECT_EQ(ReadShot("pass256.png").palette, Cycled(distinct, 1));
  EXPECT_EQ(ReadShot("pass1792.png").palette, Cycled(distinct, 7));
  EXPECT_EQ(ReadShot("pass2048.png").palette, Cycled(distinct, 8));

  // Seven rotations bring 248..254 back, eight the other three ranges; 255
  // and 0..223 never move.
  std::string start = Cycled(distinct, 0);
  std::string at1792 = ReadShot("pass1792.png").palette, at2048 = ReadShot("pass2048.png").palette;
  // substr throws when it starts beyond the end, so a short palette is caught here first.
  ASSERT_EQ(at2048.size(), 768u);
  EXPECT_EQ(at1792.substr(248 * 3, 7 * 3), start.substr(248 * 3, 7 * 3));
  // 24 entries are the three ranges of 8, from 224 to 247.
  EXPECT_EQ(at2048.substr(224 * 3, 24 * 3), start.substr(224 * 3, 24 * 3));
  EXPECT_EQ(at2048.substr(0, 224 * 3), start.substr(0, 224 * 3));
  EXPECT_EQ(at2048.substr(255 * 3), start.substr(255 * 3));
}

// The shots are steps 2, 202 and 204, hence passes 1, 101 and 102. The colour must change exactly
// between the last two.
TEST_F(ScriptedRunTest, CursorBoxIsColour64ForTheFirstHundredTicksThen65) {
  auto result = testing_support::RunScript(
      "key enter\n"
      "shot pass1.png\n"
      "idle 199\n"
      "shot pass101.png\n"
      "idle 1\n"
      "shot pass102.png\n");
  EXPECT_EQ(result.exitCode, 0);
  const std::pair<const char*, int> shots[] = {{"pass1.png", 64}, {"pass101.png", 64}, {"pass102.png", 65}};
  for (auto [name, colour] : shots) {
    SCOPED_TRACE(name);
    Shot s = ReadShot(name);
    ASSERT_EQ(s.pixels.size(), static_cast<size_t>(video::kFrameBytes));
    // The box fills 9 by 9 pixels; the two checks below take the corners just outside it, at 1,1
    // and 11,11.
    for (int y = 2; y <= 10; ++y)
      for (int x = 2; x <= 10; ++x) ASSERT_EQ(static_cast<uint8_t>(s.pixels[y * 320 + x]), colour) << x << "," << y;
    EXPECT_EQ(s.pixels[1 * 320 + 1], 0) << "the rim of the cell keeps the pixel's colour";
    EXPECT_EQ(s.pixels[11 * 320 + 11], 0);
  }
}

// The empty script runs out before any key has closed the about box, the second one only after the
// main loop has made some passes. Both must end cleanly.
TEST_F(ScriptedRunTest, RunEndsWithCodeZeroWhenNoStepIsLeft) {
  EXPECT_EQ(testing_support::RunScript("").exitCode, 0);
  EXPECT_EQ(testing_support::RunScript("key enter\nidle 10\n").exitCode, 0);
  EXPECT_EQ(video::GetMode(), 3) << "the exit handler restored the text mode";
}

}  // namespace
