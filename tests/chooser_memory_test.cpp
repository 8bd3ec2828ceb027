// The file chooser's memory: one 13-byte entry per listed bank in the PC's
// heap, where running out ends the program with run-time error 203; the
// whole names beside it cost the heap nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/heap_use.h"
#include "support/script_run.h"

namespace {

using namespace testing_support;

struct ChooserMemoryCase {
  const char* what;
  int files;
  size_t nameChars;  // before ".dat"
  int roomFor;       // entries of 13 bytes the heap has left in the main loop
  int exitCode;
};

void PrintTo(const ChooserMemoryCase& c, std::ostream* os) { *os << c.what; }

class ChooserMemory : public ::testing::TestWithParam<ChooserMemoryCase> {};

TEST_P(ChooserMemory, TheTableOfNamesComesFromTheHeapAtThirteenBytesAName) {
  const ChooserMemoryCase& c = GetParam();
  ScratchDirectory dir;
  for (int i = 0; i < c.files; ++i) {
    std::string number = std::to_string(i);
    dir.WriteFile(std::string(c.nameChars - number.size(), 'n') + number + ".dat", std::string(256, '\1'));
  }
  app::RunOptions options;
  options.heapLimit = HeapInUseInTheMainLoop() + static_cast<size_t>(c.roomFor) * 13;
  ::testing::internal::CaptureStderr();
  RunResult run = RunScript("key enter\nkey alt+l\nidle 2\n", options);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(err, c.exitCode == 203 ? "Runtime error 203: heap overflow\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ChooserMemory,
    ::testing::Values(ChooserMemoryCase{"room for every entry", 12, 8, 12, 0},
                      ChooserMemoryCase{"room for one entry less", 12, 8, 11, 203},
                      ChooserMemoryCase{"long names in the same room", 12, 251, 12, 0},
                      ChooserMemoryCase{"long names with one entry less", 12, 251, 11, 203},
                      ChooserMemoryCase{"no bank and no room", 0, 8, 0, 0}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

}  // namespace
