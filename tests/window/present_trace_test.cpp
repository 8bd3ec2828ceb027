// The present trace that the whole-process benchmark reads.
#include "window/present_trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/script_run.h"

namespace {

using testing_support::ScratchDirectory;

// Writes trace lines through a PresentTrace into a scratch directory and parses them back into a
// kind, a time in nanoseconds and the remaining text. The first test opens the file by path; the
// other two go through the environment variable, which belongs to the whole process, so they unset
// it again before they end.
struct Line {
  std::string kind;
  long long ns = 0;
  std::string rest;
};

std::vector<Line> ReadTrace(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::istringstream fields(l);
    Line line;
    fields >> line.kind >> line.ns;
    // Skipping blanks first keeps "Left Shift" whole without its separator; after "present 5"
    // nothing is left to read and rest stays empty.
    std::getline(fields >> std::ws, line.rest);
    lines.push_back(line);
  }
  return lines;
}

TEST(PresentTraceTest, KeysAndPresentsAreAppendedInOrderWithTheSteadyClock) {
  ScratchDirectory scratch;
  // Were the file truncated on opening, three lines would be left instead of four.
  scratch.WriteFile("trace", "present 1 from an earlier run\n");
  long long before =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  window::PresentTrace trace;
  trace.Open((scratch.path() + "/trace").c_str());
  ASSERT_TRUE(trace.On());
  trace.Key("Right");
  trace.Present();
  trace.Key("Left Shift");
  // Each line is in the file at once, before the trace is closed: a
  // benchmark ends the program with a signal.
  std::vector<Line> lines = ReadTrace(scratch.ReadFile("trace"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rest, "from an earlier run");
  EXPECT_EQ(lines[1].kind, "key");
  EXPECT_EQ(lines[1].rest, "Right");
  EXPECT_EQ(lines[2].kind, "present");
  EXPECT_EQ(lines[2].rest, "");
  EXPECT_EQ(lines[3].kind, "key");
  EXPECT_EQ(lines[3].rest, "Left Shift");
  // Equal times pass, since neighbouring calls may get the same clock reading.
  EXPECT_GE(lines[1].ns, before);
  EXPECT_LE(lines[1].ns, lines[2].ns);
  EXPECT_LE(lines[2].ns, lines[3].ns);
}

TEST(PresentTraceTest, WithoutTheVariableOrWithItEmptyThereIsNoTrace) {
  // The cast gives both list elements one type, which the loop needs; null stands for unset.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value == nullptr)
      ::unsetenv(window::kPresentTraceVariable);
    else
      ::setenv(window::kPresentTraceVariable, value, 1);
    window::PresentTrace trace;
    trace.OpenFromEnvironment();
    EXPECT_FALSE(trace.On());
    trace.Present();  // does nothing
  }
  ::unsetenv(window::kPresentTraceVariable);
}

TEST(PresentTraceTest, AFileThatCannotBeOpenedIsReportedAndTheProgramGoesOn) {
  ScratchDirectory scratch;
  // The missing parent directory makes opening fail whatever the user's permissions.
  std::string path = scratch.path() + "/no such directory/trace";
  ::setenv(window::kPresentTraceVariable, path.c_str(), 1);
  window::PresentTrace trace;
  testing::internal::CaptureStderr();
  trace.OpenFromEnvironment();
  std::string said = testing::internal::GetCapturedStderr();
  ::unsetenv(window::kPresentTraceVariable);
  EXPECT_FALSE(trace.On());
  EXPECT_NE(said.find("cannot open the present trace " + path), std::string::npos) << said;
  // With the trace off, both calls must simply return.
  trace.Key("Right");
  trace.Present();
}

}  // namespace
