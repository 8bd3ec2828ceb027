// Export's formats, each read back by another program than ours: Pillow
// and ImageMagick for the animated GIF and APNG (every frame against the
// editor's own colour cycle), Python's json for the atlas, Tiled's
// renderer for the tileset, the C compiler for the header. The tests skip
// themselves where a program is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/header_export.h"
#include "platform/dac.h"
#include "support/binary_test.h"
#include "support/png_files.h"
#include "workspace/animation.h"
#include "workspace/state.h"

namespace {

using namespace testing_support;
using platform::dac::Expand6To8;

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kIdentify = "/usr/bin/identify";
constexpr const char* kRasterizer = "/usr/bin/tmxrasterizer";
constexpr const char* kCc = "/usr/bin/cc";

bool HasPillow() { return std::system((std::string(kPython) + " -c 'import PIL' 2>/dev/null").c_str()) == 0; }

// `sprites` sprites of indices drawn from all 256.
std::string RandomBank(int sprites, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bank(static_cast<size_t>(sprites) * 256, '\0');
  for (char& b : bank) b = static_cast<char>(random() % 256);
  return bank;
}

// The display's palette after each number of steps of the editor's cycle,
// from its start: the editor's animation tick run as its loops run it, on
// the standard palette.
class EditorCycle {
 public:
  const uint8_t* After(int steps) {
    if (palettes_.empty()) {
      workspace::ResetState();
      platform::dac::LoadDefaultPalette();
      palettes_.emplace_back(platform::dac::Entries(), platform::dac::Entries() + 768);
    }
    while (static_cast<int>(palettes_.size()) <= steps) {
      for (int i = 0; i < workspace::kTicksPerCycleStep; ++i) workspace::TickAnimation();
      palettes_.emplace_back(platform::dac::Entries(), platform::dac::Entries() + 768);
    }
    return palettes_[steps].data();
  }

 private:
  std::vector<std::vector<uint8_t>> palettes_;
};

// What Pillow reads of an animation: each frame as it shows (red, green,
// blue, alpha of every pixel), its duration, and the loop count.
struct PillowAnimation {
  int width = 0, height = 0, loop = -1;
  std::vector<double> durations;
  std::vector<std::string> frames;
};

constexpr const char* kPillowFrames =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1])\n"
    "out = open(sys.argv[2], 'wb')\n"
    "info = open(sys.argv[3], 'w')\n"
    "info.write('%d %d %d %d\\n' % (im.n_frames, im.size[0], im.size[1], im.info.get('loop', -1)))\n"
    "for k in range(im.n_frames):\n"
    "    im.seek(k)\n"
    "    info.write('%s\\n' % im.info.get('duration'))\n"
    "    out.write(im.convert('RGBA').tobytes())\n";

class ExportFormats : public BinaryTest {
 protected:
  // Runs a shell command in the scratch directory, its output to the file
  // `output` (else to tools.log, as its errors); its exit status.
  int Shell(const std::string& command, const std::string& output = "") {
    const std::string out = output.empty() ? " >>tools.log" : " >" + output;
    return std::system(("cd '" + dir_.path() + "' && " + command + out + " 2>>tools.log").c_str());
  }

  void Export(std::vector<std::string> args) {
    args.insert(args.begin(), {"export", "bank.dat"});
    args.push_back("--force");
    Outcome o = Run(args);
    ASSERT_EQ(o.exitCode, 0) << o.err;
  }

  PillowAnimation ReadWithPillow(const std::string& file) {
    PillowAnimation a;
    dir_.WriteFile("frames.py", kPillowFrames);
    EXPECT_EQ(Shell(std::string(kPython) + " frames.py " + file + " frames.rgba frames.txt"), 0) << dir_.ReadFile("tools.log");
    std::istringstream info(dir_.ReadFile("frames.txt"));
    int count = 0;
    info >> count >> a.width >> a.height >> a.loop;
    const std::string rgba = dir_.ReadFile("frames.rgba");
    const size_t frameBytes = size_t{4} * a.width * a.height;
    EXPECT_EQ(rgba.size(), frameBytes * count);
    for (int k = 0; k < count && rgba.size() >= (k + 1) * frameBytes; ++k) {
      double d = 0;
      info >> d;
      a.durations.push_back(d);
      a.frames.push_back(rgba.substr(k * frameBytes, frameBytes));
    }
    return a;
  }

  // Every pixel of `rgba` (width x height) as the colour, in the palette
  // after `steps` steps of the editor's cycle, of the index `indexAt` gives
  // it; see-through (any colour) where that is `transparent`. Counts the
  // pixels that differ, naming the first.
  template <class IndexAt>
  int Differences(const std::string& rgba, int width, int height, int steps, IndexAt indexAt, int transparent,
                  const std::string& what) {
    const uint8_t* palette = cycle_.After(steps);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t index = indexAt(x, y);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(rgba.data()) + 4 * (static_cast<size_t>(y) * width + x);
        const bool right = index == transparent
                               ? p[3] == 0
                               : p[3] == 255 && p[0] == Expand6To8(palette[3 * index]) &&
                                     p[1] == Expand6To8(palette[3 * index + 1]) &&
                                     p[2] == Expand6To8(palette[3 * index + 2]);
        if (!right && wrong++ == 0)
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " of index " << int{index} << " shows "
                        << int{p[0]} << "," << int{p[1]} << "," << int{p[2]} << "," << int{p[3]} << " after "
                        << steps << " steps";
      }
    return wrong;
  }

  EditorCycle cycle_;
};

// --- The format by the name or by --format ---

TEST_F(ExportFormats, TheExtensionOrFormatPicksTheFormatAndAnUnknownOneIsRefused) {
  dir_.WriteFile("b.dat", RandomBank(3, 1));
  struct Case {
    std::vector<std::string> args;
    const char* file;
    std::string starts;  // the file's first bytes
  };
  const std::string png = "\x89PNG\r\n\x1a\n";
  const Case cases[] = {
      {{"-o", "b.gif"}, "b.gif", "GIF89a"},
      {{"-o", "B.GIF"}, "B.GIF", "GIF89a"},
      {{"-o", "b.apng"}, "b.apng", png},
      {{"-o", "b.png"}, "b.png", png},
      {{"-o", "b.png", "--format", "gif"}, "b.png", "GIF89a"},
      {{"-o", "b.json"}, "b.json", "{\"frames\": ["},
      {{"-o", "b.tsx"}, "b.tsx", "<?xml"},
      {{"-o", "b.h"}, "b.h", "/* b.h: 3 sprites"},
      {{"-o", "out/", "--format", "h"}, "out/b.h", "/* b.h: 3 sprites"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = {"export", "b.dat"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome o = Run(args);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(dir_.ReadFile(c.file).substr(0, c.starts.size()), c.starts);
    std::filesystem::remove_all(dir_.path() + "/out");
    std::filesystem::remove(dir_.path() + "/" + c.file);
    std::filesystem::remove(dir_.path() + "/b.png");
  }

  struct Refused {
    std::vector<std::string> args;
    const char* says;
  };
  const std::string known = "png, gif, apng, aseprite, ase, json, tsx, h";
  const Refused refused[] = {
      {{"-o", "b.bmp"}, "cannot tell the format of b.bmp by its extension: it must be one of "},
      {{"-o", "sheet"}, "cannot tell the format of sheet by its extension"},
      {{"-o", "b.png", "--format", "bmp"}, "no format is called bmp; the formats are "},
      {{"-o", "b.png", "--frames"}, "--frames is for the animated formats, gif and apng"},
      {{"-o", "b.gif", "--fps", "10"}, "--fps is the rate of --frames"},
      {{"-o", "b.tsx", "--fps", "10"}, "--fps is for gif and apng with --frames, aseprite and json"},
      {{"-o", "b.aseprite", "--scale", "2"}, "--scale is not for aseprite: its frames are the sprites, 16x16"},
  };
  for (const Refused& r : refused) {
    std::vector<std::string> args = {"export", "b.dat"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    SCOPED_TRACE(r.says);
    Outcome o = Run(args);
    EXPECT_EQ(o.exitCode, 2) << o.err;
    const std::string firstLine = o.err.substr(0, o.err.find('\n'));
    EXPECT_NE(firstLine.find(r.says), std::string::npos) << o.err;
    if (std::string(r.says).ends_with("of ") || std::string(r.says).ends_with("are ")) {
      EXPECT_NE(firstLine.find(known), std::string::npos) << o.err;
    }
    EXPECT_EQ(o.err.substr(firstLine.size()), "\nTry 'sprite16 export --help'.\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 3) << "something was written";
  }
}

// A format of two files: both checked before either is written, both
// replaced with --force, and the first removed again when the second
// cannot be written.
TEST_F(ExportFormats, AnAtlasAndItsSheetAreCheckedTogetherAndNeitherIsLeftHalfWritten) {
  dir_.WriteFile("b.dat", RandomBank(2, 2));
  dir_.WriteFile("b.png", "old");
  Outcome o = Run({"export", "b.dat", "-o", "b.json"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "sprite16 export: b.png exists (the sheet that b.json names, written beside it); --force replaces it\n");
  EXPECT_FALSE(Exists("b.json"));
  EXPECT_EQ(dir_.ReadFile("b.png"), "old");

  o = Run({"export", "b.dat", "-o", "b.json", "--force"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(ReadPngFacts(dir_.path() + "/b.png").width, 256u);

  // The sheet beside would be the bank itself.
  dir_.WriteFile("c.png", RandomBank(1, 3));
  o = Run({"export", "c.png", "-o", "c.tsx", "--force"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("c.png is read by this command"), std::string::npos) << o.err;
  EXPECT_FALSE(Exists("c.tsx"));

  // A name the atlas cannot give: JSON and XML text are UTF-8.
  o = Run({"export", "b.dat", "-o", "\xff.json"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "sprite16 export: b.dat: the sheet's name \xef\xbf\xbd.png is not UTF-8, which a JSON atlas cannot give\n");
  EXPECT_FALSE(Exists("\xff.json"));

  // A directory of the sheet's name is refused before anything is written.
  std::filesystem::create_directory(dir_.path() + "/d.png");
  o = Run({"export", "b.dat", "-o", "d.json", "--force"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("d.png"), std::string::npos) << o.err;
  EXPECT_FALSE(Exists("d.json"));

  // The sheet cannot be written (its name is a link into a directory that
  // is not there): the atlas made a moment before is removed again.
  ASSERT_EQ(::symlink("missing/e.png", (dir_.path() + "/e.png").c_str()), 0);
  o = Run({"export", "b.dat", "-o", "e.json", "--force"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("cannot write e.png"), std::string::npos) << o.err;
  EXPECT_FALSE(Exists("e.json"));
}

// --- GIF and APNG: the editor's colour cycle ---

class AnimationTest : public ExportFormats {
 protected:
  void SetUp() override {
    if (!HasPillow()) GTEST_SKIP() << "Pillow is not installed for " << kPython << " (python3-pil)";
  }
};

// The sheet, one frame a step: frame k shows each pixel in the colour the
// editor shows for its index after k steps of its cycle.
TEST_F(AnimationTest, TheSheetsFramesAreTheEditorsCycleStepByStep) {
  struct Case {
    const char* what;
    std::string bank;
    size_t frames;
    std::vector<std::string> options;
    int transparent;
  };
  // Two sprites whose only cycling pixels are of 224..231, in sprite 1.
  std::string eight = RandomBank(2, 4);
  for (char& b : eight) b = static_cast<char>(static_cast<uint8_t>(b) % 224);
  eight[256 + 40] = static_cast<char>(224);
  eight[256 + 200] = static_cast<char>(230);
  std::string still(256, '\x05');
  const Case cases[] = {
      {"every range, 20 sprites", RandomBank(20, 5), 56, {}, -1},
      {"every range, scaled, see-through 3", RandomBank(5, 6), 56, {"--scale", "3", "--transparent", "3"}, 3},
      {"only 224..231", eight, 8, {"--columns", "1"}, -1},
      {"no cycling colour", still, 1, {}, -1},
  };
  for (const Case& c : cases) {
    dir_.WriteFile("bank.dat", c.bank);
    const int sprites = static_cast<int>(c.bank.size() / 256);
    for (const char* file : {"b.gif", "b.apng"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + file);
      std::vector<std::string> args = {"-o", file};
      args.insert(args.end(), c.options.begin(), c.options.end());
      Export(args);
      const PillowAnimation a = ReadWithPillow(file);
      ASSERT_EQ(a.frames.size(), c.frames);
      if (c.frames > 1) {
        EXPECT_EQ(a.loop, 0) << "loops for ever";
      }
      int scale = 1, columns = 16;
      for (size_t i = 0; i + 1 < c.options.size(); ++i) {
        if (c.options[i] == "--scale") scale = std::stoi(c.options[i + 1]);
        if (c.options[i] == "--columns") columns = std::stoi(c.options[i + 1]);
      }
      EXPECT_EQ(a.width, columns * 16 * scale);
      auto indexAt = [&](int x, int y) -> uint8_t {
        const int cell = y / (16 * scale) * columns + x / (16 * scale);
        if (cell >= sprites) return 0;
        return static_cast<uint8_t>(c.bank[cell * 256 + (y / scale % 16) * 16 + x / scale % 16]);
      };
      for (size_t k = 0; k < a.frames.size(); ++k)
        ASSERT_EQ(Differences(a.frames[k], a.width, a.height, static_cast<int>(k), indexAt, c.transparent,
                              "frame " + std::to_string(k)),
                  0);
      // A step is 256 passes at 2000 a second: 128 ms.
      if (std::string(file) == "b.apng") {
        for (double d : a.durations) EXPECT_DOUBLE_EQ(d, 128.0);
      }
    }
  }
}

// ImageMagick's count and delays: whole hundredths (12 or 13) that keep
// each frame's start within half a hundredth of k * 12.8.
TEST_F(AnimationTest, TheGifsDelaysKeepTheStepTimeOf128Milliseconds) {
  if (access(kIdentify, X_OK) != 0) GTEST_SKIP() << "ImageMagick's identify is not installed (" << kIdentify << ")";
  dir_.WriteFile("bank.dat", RandomBank(4, 7));
  Export({"-o", "b.gif"});
  ASSERT_EQ(Shell(std::string(kIdentify) + " -format '%T %W %H\\n' b.gif", "delays.txt"), 0);
  std::istringstream lines(dir_.ReadFile("delays.txt"));
  int delay = 0, w = 0, h = 0, frames = 0, total = 0;
  while (lines >> delay >> w >> h) {
    EXPECT_TRUE(delay == 12 || delay == 13) << delay;
    total += delay;
    ++frames;
    EXPECT_LE(std::abs(total * 10 - frames * 128), 5) << "frame " << frames;
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 16);
  }
  EXPECT_EQ(frames, 56);
}

// --frames: sprite j % N in frame j, with the colours of the cycle's step
// at its start time, j / fps.
TEST_F(AnimationTest, FramesShowTheSpritesInTurnAtTheirRateWithTheCycleOnTop) {
  std::string bank = RandomBank(3, 8);
  // Sprite 1 see-through where sprite 0 is not, and the other way round:
  // each frame replaces the one before, see-through pixels too.
  for (int p = 0; p < 256; ++p) {
    if (p % 3 == 0) bank[p] = 9;
    if (p % 3 == 1) bank[256 + p] = 9;
  }
  for (char& b : bank)  // no entry of 248..254: the cycle of 8 alone
    if (static_cast<uint8_t>(b) >= 248 && static_cast<uint8_t>(b) < 255) b = 100;
  dir_.WriteFile("bank.dat", bank);
  const int fps = 10;
  for (const char* file : {"f.gif", "f.apng"}) {
    SCOPED_TRACE(file);
    Export({"-o", file, "--frames", "--fps", std::to_string(fps), "--scale", "2", "--transparent", "9"});
    const PillowAnimation a = ReadWithPillow(file);
    // 3 sprites and a cycle of 8 steps of 128 ms come round together after
    // lcm(3, 256) frames of 100 ms: 76.8 s, 600 steps.
    ASSERT_EQ(a.frames.size(), 768u);
    EXPECT_EQ(a.width, 32);
    for (size_t j = 0; j < a.frames.size(); ++j) {
      const int sprite = static_cast<int>(j % 3);
      const int steps = static_cast<int>(j * 2000 / (256 * fps));
      auto indexAt = [&](int x, int y) { return static_cast<uint8_t>(bank[sprite * 256 + y / 2 * 16 + x / 2]); };
      ASSERT_EQ(Differences(a.frames[j], a.width, a.height, steps, indexAt, 9, "frame " + std::to_string(j)), 0);
      EXPECT_DOUBLE_EQ(a.durations[j], 100.0);
    }
  }
}

// When the sprites and the cycle come round together only after more than
// 1024 frames, the sprites go round as often as covers one cycle, and a
// line says where the cycle starts again.
TEST_F(AnimationTest, ALoopTooLongForTheCycleIsCutAfterOneCycleAndSaysSo) {
  dir_.WriteFile("bank.dat", RandomBank(20, 14));
  Outcome o = Run({"export", "bank.dat", "-o", "f.gif", "--frames"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // 20 frames of 125 ms against 56 steps of 128 ms: 35,840 frames to meet;
  // three times the sprites (7.5 s) cover the cycle's 7.168 s.
  EXPECT_EQ(o.err, "sprite16 export: bank.dat: the sprites and the colour cycle come round together only after 35840 "
                   "frames; the animation holds 60 (7.50 s), and the cycle starts again with it\n");
  EXPECT_EQ(ReadWithPillow("f.gif").frames.size(), 60u);
}

TEST_F(ExportFormats, AnAnimationsSeeThroughColourMustNotCycle) {
  dir_.WriteFile("b.dat", RandomBank(1, 9));
  for (const char* file : {"b.gif", "b.apng"}) {
    Outcome o = Run({"export", "b.dat", "-o", file, "--transparent", "230"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "sprite16 export: b.dat: colour 230 cycles, and an animation's see-through colour must not "
                     "(--transparent 0..223 or 255)\n");
    EXPECT_FALSE(Exists(file));
  }
}

// The APNG's first frame is the sheet, with its note: import reads it
// back as the bank, as readers without APNG show it.
TEST_F(ExportFormats, TheApngsFirstFrameImportsAsTheBank) {
  const std::string bank = RandomBank(17, 10);
  dir_.WriteFile("bank.dat", bank);
  Export({"-o", "b.apng", "--columns", "5"});
  Outcome o = Run({"import", "b.apng", "-o", "back.dat"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(dir_.ReadFile("back.dat") == bank);
}

// --- The atlas, the tileset, the header ---

constexpr const char* kAtlasCheck =
    "import json, sys\n"
    "from PIL import Image\n"
    "atlas = json.load(open(sys.argv[1]))\n"
    "sheet = Image.open(atlas['meta']['image'])\n"
    "assert sheet.mode == 'P' and list(sheet.size) == [atlas['meta']['size']['w'], atlas['meta']['size']['h']]\n"
    "out = open(sys.argv[2], 'wb')\n"
    "for f in atlas['frames']:\n"
    "    r = f['frame']\n"
    "    assert f['rotated'] is False and f['trimmed'] is False\n"
    "    assert f['sourceSize'] == {'w': r['w'], 'h': r['h']}\n"
    "    assert f['spriteSourceSize'] == {'x': 0, 'y': 0, 'w': r['w'], 'h': r['h']}\n"
    "    s = int(atlas['meta']['scale'])\n"
    "    cell = sheet.crop((r['x'], r['y'], r['x'] + r['w'], r['y'] + r['h']))\n"
    "    out.write(bytes(cell.resize((r['w'] // s, r['h'] // s), Image.NEAREST).getdata()))\n"
    "print(atlas['meta']['format'], atlas['meta']['app'], len(atlas['frames']), atlas['frames'][0]['filename'],\n"
    "      atlas['frames'][-1]['filename'], atlas['frames'][0]['duration'])\n";

TEST_F(ExportFormats, EachFrameOfTheJsonAtlasHoldsItsSpriteOnTheSheet) {
  if (!HasPillow()) GTEST_SKIP() << "Pillow is not installed for " << kPython << " (python3-pil)";
  struct Case {
    int sprites;
    std::vector<std::string> options;
    const char* says;
  };
  const Case cases[] = {
      {20, {}, "I8 sprite16 20 bank 0 bank 19 125\n"},
      {254, {"--scale", "2", "--columns", "7", "--fps", "12"}, "I8 sprite16 254 bank 0 bank 253 83\n"},
      {1, {}, "I8 sprite16 1 bank 0 bank 0 125\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprites);
    const std::string bank = RandomBank(c.sprites, 11);
    dir_.WriteFile("bank.dat", bank);
    std::vector<std::string> args = {"-o", "atlas.json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Export(args);
    dir_.WriteFile("check.py", kAtlasCheck);
    ASSERT_EQ(Shell(std::string(kPython) + " check.py atlas.json cells.bin", "says.txt"), 0) << dir_.ReadFile("tools.log");
    EXPECT_EQ(dir_.ReadFile("says.txt"), c.says);
    EXPECT_TRUE(dir_.ReadFile("cells.bin") == bank) << "a frame's rectangle holds another sprite";
  }
}

TEST_F(ExportFormats, TiledDrawsTheTilesetAsTheSheet) {
  if (!HasPillow()) GTEST_SKIP() << "Pillow is not installed for " << kPython << " (python3-pil)";
  if (access(kRasterizer, X_OK) != 0) GTEST_SKIP() << "Tiled's tmxrasterizer is not installed (tiled)";
  const int sprites = 20, scale = 2;
  dir_.WriteFile("bank.dat", RandomBank(sprites, 12));
  Export({"-o", "tiles.tsx", "--scale", std::to_string(scale), "--transparent", "7"});
  // A map of the tiles in the sheet's places.
  std::string csv;
  for (int cell = 0; cell < 32; ++cell)
    csv += std::to_string(cell < sprites ? cell + 1 : 0) + (cell + 1 < 32 ? "," : "\n");
  const std::string side = std::to_string(16 * scale);
  dir_.WriteFile("map.tmx",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"16\" "
                 "height=\"2\" tilewidth=\"" + side + "\" tileheight=\"" + side + "\" infinite=\"0\">\n"
                 " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n"
                 " <layer id=\"1\" name=\"sprites\" width=\"16\" height=\"2\">\n"
                 "  <data encoding=\"csv\">\n" + csv + "</data>\n </layer>\n</map>\n");
  ASSERT_EQ(Shell("QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=. " + std::string(kRasterizer) + " map.tmx drawn.png"), 0)
      << dir_.ReadFile("tools.log");
  // Tiled's picture and the sheet, pixel by pixel over the sprites' cells,
  // every see-through pixel as one.
  dir_.WriteFile("compare.py",
                 "import sys\n"
                 "from PIL import Image\n"
                 "a = Image.open('drawn.png').convert('RGBA')\n"
                 "b = Image.open('tiles.png').convert('RGBA')\n"
                 "assert a.size == b.size, (a.size, b.size)\n"
                 "seen = lambda p: (0, 0, 0, 0) if p[3] == 0 else p\n"
                 "s = " + side + "\n"
                 "wrong = [(x, y) for y in range(b.size[1]) for x in range(b.size[0])\n"
                 "         if (y // s) * 16 + x // s < " + std::to_string(sprites) + "\n"
                 "         and seen(a.getpixel((x, y))) != seen(b.getpixel((x, y)))]\n"
                 "clear = sum(1 for p in b.getdata() if p[3] == 0)\n"
                 "print(len(wrong), wrong[:3], clear > 0)\n");
  ASSERT_EQ(Shell(std::string(kPython) + " compare.py", "says.txt"), 0) << dir_.ReadFile("tools.log");
  EXPECT_EQ(dir_.ReadFile("says.txt"), "0 [] True\n");
  const std::string tsx = dir_.ReadFile("tiles.tsx");
  EXPECT_NE(tsx.find("tilewidth=\"32\" tileheight=\"32\" tilecount=\"20\" columns=\"16\""), std::string::npos) << tsx;
  EXPECT_NE(tsx.find("<image source=\"tiles.png\" trans=\"aaaaaa\" width=\"512\" height=\"64\"/>"), std::string::npos)
      << tsx;
}

TEST(CIdentifier, AFileNameBecomesAnIdentifierThatNoRuleOfCReserves) {
  const std::pair<const char*, const char*> cases[] = {
      {"sprites.h", "sprites"},       {"dir/my-bank.h", "my_bank"}, {"2 player.h", "bank_2_player"},
      {"int.h", "int"},               {"_x_.h", "x"},               {"__.h", "bank"},
      {"caf\xc3\xa9 bar.h", "caf_bar"}, {"a..b.h", "a_b"},            {"UPPER.h", "UPPER"},
  };
  for (const auto& [file, id] : cases) EXPECT_EQ(commands::CIdentifierOfFile(file), id) << file;
}

TEST_F(ExportFormats, TheHeaderCompilesIncludedTwiceAndHoldsTheBankAndThePalette) {
  if (access(kCc, X_OK) != 0) GTEST_SKIP() << "no C compiler (" << kCc << ")";
  for (int sprites : {1, 254}) {
    SCOPED_TRACE(sprites);
    const std::string bank = RandomBank(sprites, 13);
    dir_.WriteFile("bank.dat", bank);
    Export({"-o", "2-int.h", "--transparent", "4"});
    dir_.WriteFile("main.c",
                   "#include <stdio.h>\n"
                   "#include \"2-int.h\"\n"
                   "#include \"2-int.h\"\n"
                   "int main(void) {\n"
                   "  fwrite(bank_2_int_sprites, 1, sizeof bank_2_int_sprites, stdout);\n"
                   "  fwrite(bank_2_int_palette, 1, sizeof bank_2_int_palette, stdout);\n"
                   "  fwrite(bank_2_int_palette_vga, 1, sizeof bank_2_int_palette_vga, stdout);\n"
                   "  return BANK_2_INT_SPRITE_COUNT == sizeof bank_2_int_sprites / 256 && BANK_2_INT_TRANSPARENT == 4 ? 0 : 1;\n"
                   "}\n");
    ASSERT_EQ(Shell(std::string(kCc) + " -std=c99 -Wall -Wextra -Werror -pedantic main.c -o main"), 0)
        << dir_.ReadFile("tools.log");
    ASSERT_EQ(Shell("./main", "bytes.bin"), 0);
    const std::string bytes = dir_.ReadFile("bytes.bin");
    ASSERT_EQ(bytes.size(), bank.size() + 2 * 768);
    EXPECT_TRUE(bytes.substr(0, bank.size()) == bank);
    const uint8_t* vga = platform::dac::DefaultPalette();
    for (int i = 0; i < 768; ++i) {
      EXPECT_EQ(static_cast<uint8_t>(bytes[bank.size() + i]), Expand6To8(vga[i])) << i;
      EXPECT_EQ(static_cast<uint8_t>(bytes[bank.size() + 768 + i]), vga[i]) << i;
    }
  }
  // A bank's name that would end the header's comment.
  std::filesystem::create_directory(dir_.path() + "/x*");
  dir_.WriteFile("x*/b.dat", RandomBank(2, 15));
  Outcome o = Run({"export", "x*/b.dat", "-o", "b.h"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  dir_.WriteFile("b.c", "#include \"b.h\"\nint main(void) { return b_sprites[1][15][15] + B_SPRITE_COUNT - 2; }\n");
  EXPECT_EQ(Shell(std::string(kCc) + " -std=c99 -Wall -Wextra -Werror -pedantic -c b.c -o b.o"), 0)
      << dir_.ReadFile("tools.log");
}

}  // namespace
