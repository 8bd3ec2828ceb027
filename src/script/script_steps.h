// The steps of a parsed script, held in two bytes a keystroke (six for an
// idle, six and the name for a shot), so that the memory a script takes
// follows its length: never much more than two bytes a byte of its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace script {

// One step as a test or a check sees it.
struct ScriptStep {
  enum class Kind : uint8_t { Press, Release, Keystroke, CtrlBreak, Idle, Shot };
  Kind kind;
  // Press, Release: the modifier keys; Keystroke: the key.
  std::vector<platform::PcKey> keys;
  std::string file;  // Shot
  int count = 1;      // Idle: how many steps
};

class StepList {
 public:
  // Where a walk through the steps is: a unit of the list, and the step
  // within it (a keystroke with modifiers is three steps, an idle as many
  // as it counts).
  struct Position {
    size_t unit = 0;
    int part = 0;
    bool operator==(const Position&) const = default;
  };

  // A step, without allocating: what the runner does with it.
  struct Step {
    ScriptStep::Kind kind = ScriptStep::Kind::CtrlBreak;
    uint8_t modifiers = 0;  // Press, Release: a bit a modifier key (ModifierKeys)
    platform::PcKey key = platform::PcKey::Esc;  // Keystroke
    int count = 1;                               // Idle
    std::string_view file;                       // Shot
  };

  // Press and Release steps may hold only modifier keys, a Keystroke step
  // only one key that is none.
  void push_back(const ScriptStep& step);
  // Three steps: the modifiers `goingDown` pressed, the keystroke, and the
  // same modifiers released.
  void AddKeystrokeWithModifiers(platform::PcKey key, const std::vector<platform::PcKey>& goingDown);
  void clear();
  size_t size() const { return steps_; }
  bool empty() const { return steps_ == 0; }

  bool AtEnd(Position at) const { return at.unit >= units_.size(); }
  Step At(Position at) const;
  Position After(Position at) const;
  // The modifier keys that the bits of a Press or Release step stand for:
  // bit i for ModifierKey(i).
  static constexpr int kModifierCount = 6;
  static platform::PcKey ModifierKey(int bit);

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ScriptStep;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ScriptStep;
    const_iterator(const StepList* list, Position at) : list_(list), at_(at) {}
    ScriptStep operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const StepList* list_;
    Position at_;
  };
  const_iterator begin() const;
  const_iterator end() const;

 private:
  enum class Op : uint8_t { Keystroke, KeystrokeWithModifiers, Press, Release, CtrlBreak, Idle, Shot };
  void Add(Op op, uint8_t modifiers, platform::PcKey key);
  void AddNumber(uint32_t n);
  uint32_t NumberAt(size_t unit) const;
  Op OpAt(size_t unit) const;
  size_t UnitsAt(size_t unit) const;

  // A unit: the op in bits 0-2, the modifier bits in 3-8, the key in 9-15;
  // an idle's count and where a shot's file name starts in `names_` follow
  // in two more units.
  std::vector<uint16_t> units_;
  std::string names_;  // the shots' file names, each ended by a NUL
  size_t steps_ = 0;
};

}  // namespace script
