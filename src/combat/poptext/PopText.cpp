/*
 * Runs a popup from Trigger to its own destruction. Trigger fixes the world point, stack offset
 * and launch speed, then LateUpdate ages, fades and bounces the text and Place projects it to the
 * screen. A static map from group number to live popups is shared by all instances: Trigger counts
 * the group before joining it, and expiry or OnDestroy leaves it.
 */
#include "combat/poptext/PopText.h"

#include <algorithm>

#include "app/ClockState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "render/RenderServices.h"
#include "ui/ScreenServices.h"

namespace {

const bool s_resetRegistered = engine::Resets::Register(&PopText::ResetStatics);

using Clock = ClockState::Clock;

bool FSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

size_t SkipSpace(const std::string& s, size_t i) {
  while (i < s.size() && FSpace(s[i])) ++i;
  return i;
}

// Here i may equal the length, which simply fails to match, but must not exceed it, because
// compare throws past the end.
bool FWordAt(const std::string& s, size_t i, std::string_view word) { return s.compare(i, word.size(), word) == 0; }

// One match of  <\s*color[^>]*>([^<]*)</\s*color\s*>  starting at s[start] ('<'): the end of
// the match and the content's bounds, or false. Each piece has exactly one way to match, so a
// single forward pass decides.
bool FMatchColorPair(const std::string& s, size_t start, size_t& end, size_t& contentBegin, size_t& contentEnd) {
  size_t i = SkipSpace(s, start + 1);
  if (!FWordAt(s, i, "color")) return false;
  i = s.find('>', i + 5);
  if (i == std::string::npos) return false;
  contentBegin = ++i;
  i = s.find('<', i);
  if (i == std::string::npos) return false;
  contentEnd = i;
  // The content ended at the first '<'; unless that opens a closing tag, the pair holds a nested
  // tag and is refused for now.
  if (i + 1 >= s.size() || s[i + 1] != '/') return false;
  i = SkipSpace(s, i + 2);
  if (!FWordAt(s, i, "color")) return false;
  i = SkipSpace(s, i + 5);
  if (i >= s.size() || s[i] != '>') return false;
  end = i + 1;
  return true;
}

}  // namespace

std::string PopText::StrStripRichText(const std::string& text) {
  (void)s_resetRegistered;
  std::string s = text;
  for (;;) {
    bool fFound = false;
    // Each replacement restarts the scan from the front, since removing an inner pair can make an
    // outer one match. "<color=a>x<color=b>y</color></color>" first becomes "<color=a>xy</color>",
    // then "xy". The string shrinks each time, so the loop ends.
    for (size_t at = s.find('<'); at != std::string::npos; at = s.find('<', at + 1)) {
      size_t end = 0, b = 0, e = 0;
      if (!FMatchColorPair(s, at, end, b, e)) continue;
      s = s.substr(0, at) + s.substr(b, e - b) + s.substr(end);
      fFound = true;
      break;
    }
    if (!fFound) return s;
  }
}

int32_t PopText::CPoptextCur(int32_t group) {
  auto it = s_mpNgroupAryPoptext.find(group);
  if (it == s_mpNgroupAryPoptext.end()) return 0;
  std::vector<engine::Ref<PopText>>& list = it->second;
  // Walks backwards so that an erase does not shift entries still to be visited.
  for (size_t i = list.size(); i-- > 0;) {
    PopText* p = list[i].get();
    if (!p || p->isMarkedForDestroy() || !p->isActiveAndEnabled()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return static_cast<int32_t>(list.size());
}

void PopText::RememberPoptext(int32_t group, PopText* poptext) {
  // Negative groups are not stored, so CPoptextCur returns 0 for them and such texts do not stack.
  if (group < 0 || !poptext) return;
  s_mpNgroupAryPoptext[group].emplace_back(poptext);
}

void PopText::ForgetPoptext(int32_t group, PopText* poptext) {
  auto it = s_mpNgroupAryPoptext.find(group);
  if (it == s_mpNgroupAryPoptext.end()) return;
  // Empty references are dropped along the way. Calling this again for a text already forgotten
  // does nothing, which happens when LateUpdate expires it and OnDestroy follows.
  std::erase_if(it->second, [&](const engine::Ref<PopText>& r) { return r.get() == poptext || !r.get(); });
}

void PopText::ResetStatics() { s_mpNgroupAryPoptext.clear(); }

std::string PopText::text() const {
  engine::Text* fg = foreground.get();
  return fg ? fg->text() : std::string();
}

void PopText::text(const std::string& value) {
  if (engine::Text* fg = foreground.get()) fg->SetText(value);
  if (engine::Text* sh = shadow.get()) sh->SetText(StrStripRichText(value));
}

void PopText::Trigger(engine::Vec3 point, const std::string& value, int32_t group) {
  transform().SetParent(ScreenServices::Instance().UIRoot(), false);
  m_tTrigger = ClockState::T(Clock::World);
  m_posTrigger = point;
  float height = 0;
  if (engine::Text* fg = foreground.get())
    if (auto* rt = fg->gameObject().GetComponent<engine::RectTransform>()) height = rt->rect().height;
  // Must be counted before RememberPoptext, or the text would count itself. With two live texts
  // and a height of 20 the offset is 40; it stays fixed even when lower texts vanish.
  m_dYIndex = height * static_cast<float>(CPoptextCur(group));
  text(value);
  m_dY = 0;
  m_cBounce = 0;
  // Gravity and launch speed are chosen so that the first bounce lasts bounceTime. With 0.25 s and
  // 30, gravity is 1920 and speed 240: the text is back at 0 after 2 * 240 / 1920 = 0.25 s, having
  // peaked near 15. A bounceTime of 0 leaves both at 0, so the text does not move.
  m_dVy = bounceTime > 0 ? bounceHeight / (0.25f * bounceTime * bounceTime) : 0;
  m_vY = 0.5f * bounceTime * m_dVy;
  m_nGroup = group;
  m_fTriggered = true;
  RememberPoptext(group, this);
  Place();
}

void PopText::LateUpdate() {
  if (!m_fTriggered) return;
  const double age = ClockState::T(Clock::World) - m_tTrigger;
  if (age >= lifeTime) {
    // Leaves the group at once, so a text triggered later this frame does not stack above this
    // one.
    ForgetPoptext(m_nGroup, this);
    m_fTriggered = false;
    engine::Destroy(gameObject());
    return;
  }
  // Stays 1 until 80% of the life, is 0.5 at 90% and reaches 0 at the end.
  const float alpha = std::min(1.0f, 1.0f - 5.0f * (static_cast<float>(age / lifeTime) - 0.8f));
  // Only a change of alpha touches the texts (a new colour rebuilds their glyphs).
  for (engine::Text* t : {foreground.get(), shadow.get()})
    if (t && t->color().a != alpha) {
      engine::Color c = t->color();
      c.a = alpha;
      t->SetColor(c);
    }
  if (m_cBounce < bounceCount) {
    const float dt = ClockState::Dt(Clock::World);
    m_vY -= dt * m_dVy;
    m_dY += dt * m_vY;
    // Going below the start height counts as a landing. The last one rests the text at 0; earlier
    // ones mirror the overshoot and speed upwards, scaled by bounceDecay, so falling at 240 with
    // 0.5 becomes rising at 120.
    if (m_dY < 0) {
      ++m_cBounce;
      if (m_cBounce >= bounceCount) {
        m_dY = m_vY = m_dVy = 0;
      } else {
        m_vY = -m_vY * bounceDecay;
        m_dY = -m_dY * bounceDecay;
      }
    }
  }
  Place();
}

void PopText::Place() {
  // Without a world camera (no area shown) the text stays where it is.
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  if (!camera) return;
  engine::Vec3 s = camera->WorldToScreenPoint(m_posTrigger);
  // Projected anew on each call, so the text keeps to its world point when the camera moves;
  // bounce and stack offsets are added after projection, in screen units.
  transform().SetPosition({s.x, s.y + m_dY + m_dYIndex, 0});
}

void PopText::OnDestroy() { ForgetPoptext(m_nGroup, this); }

void PopText::Reflect(engine::Reflector& r) {
  r.Ref("foreground", foreground);
  r.Ref("shadow", shadow);
  r.Field("bounceTime", bounceTime);
  r.Field("bounceHeight", bounceHeight);
  r.Field("bounceDecay", bounceDecay);
  r.Field("bounceCount", bounceCount);
  r.Field("lifeTime", lifeTime);
}
