/*
 * Keeps, for each layer, the declared states and the indices of the current state and of the one
 * being faded to, which tests move by hand. AddState has to come first, since Find sees only
 * declared states and matches them by hash. Play and CrossFade log a line before they change the
 * layer, even for an unknown state, while the setters and FinishFade change it without logging.
 * The state queries answer from the same indices. Evaluate only logs, so a normalised time stays
 * put until another method sets it.
 */
#include "engine/anim/FakeAnimator.h"

#include <charconv>

namespace engine {

namespace {
// Without a precision, to_chars writes the shortest text that reads back as the same float,
// whatever the locale: 0.1f becomes "0.1" and 1.0f becomes "1".
std::string Num(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}
}  // namespace

void FakeAnimator::AddState(const std::string& name, int layer, float length) {
  if (layer < 0) return;
  // Declaring a state on layer 2 first also creates layers 0 and 1, which stay without states and
  // with cur at -1.
  if (static_cast<int>(m_layers.size()) <= layer) m_layers.resize(static_cast<size_t>(layer) + 1);
  Layer& l = m_layers[static_cast<size_t>(layer)];
  l.states.push_back({name, StringToHash(name), length});
  if (l.cur < 0) l.cur = 0;
}

// The first match wins when a name was declared twice. A result of 0 or more also proves the layer
// index valid, so callers index m_layers without checking again.
int FakeAnimator::Find(int layer, int32_t hash) const {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return -1;
  const auto& states = m_layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

// A fade in progress is left running; only the current state and its time change.
void FakeAnimator::SetCurrentState(std::string_view name, float normalizedTime, int layer) {
  int s = Find(layer, StringToHash(name));
  if (s < 0) return;
  Layer& l = m_layers[static_cast<size_t>(layer)];
  l.cur = s;
  l.curTime = normalizedTime;
}

void FakeAnimator::SetNextState(std::string_view name, float normalizedTime, int layer) {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return;
  Layer& l = m_layers[static_cast<size_t>(layer)];
  // An undeclared name also gives -1, so it ends the fade just as an empty name does.
  l.next = name.empty() ? -1 : Find(layer, StringToHash(name));
  l.nextTime = normalizedTime;
}

void FakeAnimator::FinishFade(int layer) {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return;
  Layer& l = m_layers[static_cast<size_t>(layer)];
  if (l.next < 0) return;
  l.cur = l.next;
  l.curTime = l.nextTime;
  l.next = -1;
}

void FakeAnimator::Evaluate(float dt) { calls.push_back("Evaluate " + Num(dt)); }

void FakeAnimator::Play(int32_t stateHash, int layer, float normalizedTime) {
  int l = layer < 0 ? 0 : layer;
  int s = Find(l, stateHash);
  std::string name = s >= 0 ? m_layers[static_cast<size_t>(l)].states[static_cast<size_t>(s)].name : "?";
  calls.push_back("Play " + name + " " + (normalizedTime >= 0 ? Num(normalizedTime) : std::string("-")));
  if (s < 0) return;
  Layer& ly = m_layers[static_cast<size_t>(l)];
  // The default time, minus infinity, means none was given. With state 0 current at 0.4, playing
  // it again keeps 0.4, playing state 1 starts at 0, and an explicit 0.7 is used for either. This
  // compares with the old cur, so it must run before cur is set.
  if (normalizedTime >= 0 || s != ly.cur) ly.curTime = normalizedTime >= 0 ? normalizedTime : 0;
  ly.cur = s;
  ly.next = -1;
}

void FakeAnimator::CrossFade(int32_t stateHash, float duration, int layer, float normalizedOffset) {
  int l = layer < 0 ? 0 : layer;
  int s = Find(l, stateHash);
  std::string name = s >= 0 ? m_layers[static_cast<size_t>(l)].states[static_cast<size_t>(s)].name : "?";
  calls.push_back("CrossFade " + name + " " + Num(duration));
  if (s < 0) return;
  Layer& ly = m_layers[static_cast<size_t>(l)];
  float offset = normalizedOffset > 0 ? normalizedOffset : 0;
  // Without a duration the switch is immediate, as in Play; otherwise the current state stays and
  // any earlier fade target is replaced.
  if (duration <= 0) {
    ly.cur = s;
    ly.curTime = offset;
    ly.next = -1;
  } else {
    ly.next = s;
    ly.nextTime = offset;
  }
}

AnimatorStateInfo FakeAnimator::InfoOf(int layer, int state, float time) const {
  AnimatorStateInfo info;
  if (layer < 0 || layer >= static_cast<int>(m_layers.size()) || state < 0) return info;
  const State& s = m_layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  info.shortNameHash = s.hash;
  info.fullPathHash = s.hash;
  info.normalizedTime = time;
  info.length = s.length;
  return info;
}

AnimatorStateInfo FakeAnimator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
  const Layer& l = m_layers[static_cast<size_t>(layer)];
  return InfoOf(layer, l.cur, l.curTime);
}

AnimatorStateInfo FakeAnimator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
  const Layer& l = m_layers[static_cast<size_t>(layer)];
  return InfoOf(layer, l.next, l.nextTime);
}

bool FakeAnimator::IsInTransition(int layer) const {
  return layer >= 0 && layer < static_cast<int>(m_layers.size()) && m_layers[static_cast<size_t>(layer)].next >= 0;
}

bool FakeAnimator::HasState(int layer, int32_t stateHash) const { return Find(layer, stateHash) >= 0; }

void FakeAnimator::Rebind() {
  calls.push_back("Rebind");
  // The list is copied because ClearParameters empties the original before the parameters are
  // added again.
  auto declared = parameters();
  ClearParameters();
  for (const auto& p : declared) AddParameter(p);
  for (auto& l : m_layers) {
    l.cur = l.states.empty() ? -1 : 0;
    l.curTime = 0;
    l.next = -1;
  }
}

}  // namespace engine
