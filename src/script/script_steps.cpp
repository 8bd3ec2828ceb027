/*
 * Packs script steps into 16-bit units and unpacks them again. `push_back` and
 * `AddKeystrokeWithModifiers` append to `units_`, and shot names go to `names_`. A reader starts
 * at a default `Position`, calls `At` for the step and `After` for the next position until
 * `AtEnd`; the iterator wraps that same walk. Number units carry no mark of their own, so a
 * position has to come from `After`, not from adding one to a unit index.
 */
#include "script/script_steps.h"

namespace script {

using platform::PcKey;
using Kind = ScriptStep::Kind;

namespace {

// The order fixes which bit stands for which key: LShift is bit 0, RAlt bit 5. Packing and
// `ModifierKey` both rely on it.
constexpr PcKey kModifierKeys[] = {PcKey::LShift, PcKey::RShift, PcKey::LCtrl, PcKey::RCtrl, PcKey::LAlt, PcKey::RAlt};
constexpr int kOpBits = 3, kModifierBits = StepList::kModifierCount;
// 16 - 3 - 6 leaves 7 bits for the key, so at most 128 key values.
static_assert(static_cast<int>(PcKey::Count) <= 1 << (16 - kOpBits - kModifierBits), "a key fits its unit");

// A key that is no modifier sets no bit, and a repeated one changes nothing.
uint8_t ModifierBits(const std::vector<PcKey>& keys) {
  uint8_t bits = 0;
  for (PcKey key : keys)
    for (int i = 0; i < kModifierBits; ++i)
      if (kModifierKeys[i] == key) bits |= static_cast<uint8_t>(1 << i);
  return bits;
}

}  // namespace

PcKey StepList::ModifierKey(int bit) { return kModifierKeys[bit]; }

void StepList::Add(Op op, uint8_t modifiers, PcKey key) {
  units_.push_back(static_cast<uint16_t>(static_cast<unsigned>(op) | modifiers << kOpBits |
                                         static_cast<unsigned>(key) << (kOpBits + kModifierBits)));
}

// Low half first, as `NumberAt` expects: 70000 is stored as 0x1170, then 0x0001.
void StepList::AddNumber(uint32_t n) {
  units_.push_back(static_cast<uint16_t>(n & 0xFFFF));
  units_.push_back(static_cast<uint16_t>(n >> 16));
}

uint32_t StepList::NumberAt(size_t unit) const { return units_[unit + 1] | static_cast<uint32_t>(units_[unit + 2]) << 16; }

StepList::Op StepList::OpAt(size_t unit) const { return static_cast<Op>(units_[unit] & ((1 << kOpBits) - 1)); }

size_t StepList::UnitsAt(size_t unit) const {
  Op op = OpAt(unit);
  return op == Op::Idle || op == Op::Shot ? 3 : 1;
}

void StepList::push_back(const ScriptStep& step) {
  switch (step.kind) {
    case Kind::Press: Add(Op::Press, ModifierBits(step.keys), PcKey::Esc); break;
    case Kind::Release: Add(Op::Release, ModifierBits(step.keys), PcKey::Esc); break;
    case Kind::Keystroke: Add(Op::Keystroke, 0, step.keys.empty() ? PcKey::Esc : step.keys.front()); break;
    case Kind::CtrlBreak: Add(Op::CtrlBreak, 0, PcKey::Esc); break;
    case Kind::Idle:
      Add(Op::Idle, 0, PcKey::Esc);
      AddNumber(static_cast<uint32_t>(step.count));
      break;
    case Kind::Shot:
      Add(Op::Shot, 0, PcKey::Esc);
      // The name's offset, so it must be taken before the name is appended.
      AddNumber(static_cast<uint32_t>(names_.size()));
      // `c_str()` ends the copy at the first NUL, so each name holds just the one that closes it.
      names_.append(step.file.c_str());
      names_.push_back('\0');
      break;
  }
  ++steps_;
}

void StepList::AddKeystrokeWithModifiers(PcKey key, const std::vector<PcKey>& goingDown) {
  Add(Op::KeystrokeWithModifiers, ModifierBits(goingDown), key);
  // One unit but three steps, even with no modifiers, so that `size()` agrees with a walk through
  // `After`.
  steps_ += 3;
}

void StepList::clear() {
  // `clear()` alone keeps the capacity; `shrink_to_fit()` asks for the memory back.
  units_.clear();
  units_.shrink_to_fit();
  names_.clear();
  names_.shrink_to_fit();
  steps_ = 0;
}

StepList::Step StepList::At(Position at) const {
  const uint16_t unit = units_[at.unit];
  Step step;
  step.modifiers = static_cast<uint8_t>(unit >> kOpBits & ((1 << kModifierBits) - 1));
  step.key = static_cast<PcKey>(unit >> (kOpBits + kModifierBits));
  switch (OpAt(at.unit)) {
    case Op::Keystroke: step.kind = Kind::Keystroke; break;
    case Op::KeystrokeWithModifiers:
      step.kind = at.part == 0 ? Kind::Press : at.part == 1 ? Kind::Keystroke : Kind::Release;
      break;
    case Op::Press: step.kind = Kind::Press; break;
    case Op::Release: step.kind = Kind::Release; break;
    case Op::CtrlBreak: step.kind = Kind::CtrlBreak; break;
    case Op::Idle:
      step.kind = Kind::Idle;
      step.count = static_cast<int>(NumberAt(at.unit));
      break;
    case Op::Shot:
      step.kind = Kind::Shot;
      // The view ends at the name's NUL and points into `names_`, so adding a shot or clearing the
      // list can leave it dangling.
      step.file = names_.c_str() + NumberAt(at.unit);
      break;
  }
  return step;
}

StepList::Position StepList::After(Position at) const {
  // An idle is one step of the list, however many steps it waits.
  if (OpAt(at.unit) == Op::KeystrokeWithModifiers && at.part < 2) return Position{at.unit, at.part + 1};
  // Part goes back to 0, so the step after the last one equals `end()`.
  return Position{at.unit + UnitsAt(at.unit), 0};
}

ScriptStep StepList::const_iterator::operator*() const {
  Step step = list_->At(at_);
  ScriptStep shown{step.kind, {}, {}, step.count};
  if (step.kind == Kind::Keystroke) shown.keys = {step.key};
  // Keys come out in bit order, not in the order they were given.
  if (step.kind == Kind::Press || step.kind == Kind::Release)
    for (int i = 0; i < kModifierCount; ++i)
      if (step.modifiers & (1 << i)) shown.keys.push_back(ModifierKey(i));
  if (step.kind == Kind::Shot) shown.file = step.file;
  return shown;
}

StepList::const_iterator& StepList::const_iterator::operator++() {
  at_ = list_->After(at_);
  return *this;
}

StepList::const_iterator StepList::begin() const { return const_iterator(this, Position{}); }
StepList::const_iterator StepList::end() const { return const_iterator(this, Position{units_.size(), 0}); }

}  // namespace script
