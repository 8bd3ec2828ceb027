// The script parser on random text: it never crashes, a rejected script
// names a line of the text and says why in a short message, and an accepted
// one is a sane list of steps that runs. The run is bounded: every idle
// shortened to at most 300 steps, at most 2,000 steps in all, and at most
// one shot, into the scratch directory.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "script/script.h"
#include "platform/pc_keys.h"
#include "support/checked_run.h"
#include "support/fail.h"

namespace {

using script::ScriptStep;
using Kind = ScriptStep::Kind;

constexpr int kMaxIdle = 300;
constexpr size_t kMaxSteps = 2000;
constexpr size_t kMaxMessage = 160;

int CountLines(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) ++n;
  return n;
}

void CheckStep(const ScriptStep& step, size_t i) {
  switch (step.kind) {
    case Kind::Keystroke:
      if (step.keys.size() != 1) fuzz::Fail("keystroke step %zu holds %zu keys", i, step.keys.size());
      if (step.keys[0] >= platform::PcKey::Count || platform::ModifierBit(step.keys[0]) != 0)
        fuzz::Fail("keystroke step %zu is of key %d", i, static_cast<int>(step.keys[0]));
      break;
    case Kind::Press:
    case Kind::Release:
      for (platform::PcKey k : step.keys)
        if (platform::ModifierBit(k) == 0) fuzz::Fail("step %zu presses or releases key %d", i, static_cast<int>(k));
      break;
    case Kind::Idle:
      if (step.count < 1 || step.count > 100'000'000) fuzz::Fail("idle step %zu counts %d", i, step.count);
      break;
    case Kind::Shot:
      if (step.file.empty()) fuzz::Fail("shot step %zu has no file", i);
      if (step.file.find('\0') != std::string::npos) fuzz::Fail("shot step %zu names a file with a NUL byte", i);
      break;
    case Kind::CtrlBreak:
      break;
    default:
      fuzz::Fail("step %zu is of kind %d", i, static_cast<int>(step.kind));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  script::Script script;
  script::ScriptError error;
  std::istringstream in(text);
  if (!script::ParseScript(in, script, error)) {
    int lines = CountLines(text);
    if (error.line < 1 || error.line > lines)
      fuzz::Fail("the parser blames line %d of a text of %d lines", error.line, lines);
    if (error.message.empty()) fuzz::Fail("the parser rejects line %d without a reason", error.line);
    // It quotes 80 characters of the line at most.
    if (error.message.size() > kMaxMessage)
      fuzz::Fail("the parser's reason for line %d is %zu characters long", error.line, error.message.size());
    return 0;
  }
  size_t i = 0;
  for (const ScriptStep& step : script.steps) CheckStep(step, i++);
  if (i != script.steps.size()) fuzz::Fail("the script counts %zu steps but holds %zu", script.steps.size(), i);

  script::Script bounded;
  bool shot = false;
  for (ScriptStep step : script.steps) {
    if (bounded.steps.size() == kMaxSteps) break;
    if (step.kind == Kind::Idle) step.count = std::min(step.count, kMaxIdle);
    if (step.kind == Kind::Shot) {
      if (shot) continue;
      shot = true;
      step.file = "shot.png";
    }
    bounded.steps.push_back(std::move(step));
  }
  fuzz::RunCheckedSteps(bounded, text, {});
  return 0;
}
