/*
 * Keeps the list of enabled lights and runs the per-frame step of a light. Enabling adds a light
 * to the list, and disabling, destroying or destruction removes it. In Step the order matters:
 * flicker decides whether the light is active, and an inactive light skips both shimmer and
 * shadows.
 */
#include "render/lights/LightSource.h"

#include <algorithm>

#include "app/ClockState.h"
#include "engine/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "render/shadows/ShadowCaster.h"
#include "render/shadows/ShadowGroup.h"

namespace {

std::vector<LightSource*>& List() {
  // A local static is built on first use, so the list does not depend on the order in which files
  // initialise their globals.
  static std::vector<LightSource*> s_lights;
  return s_lights;
}

const bool s_reset = engine::Resets::Register([] { List().clear(); });

}  // namespace

const std::vector<LightSource*>& LightSource::lights() {
  (void)s_reset;
  return List();
}

void LightSource::Reflect(engine::Reflector& r) {
  r.Field("castShadows", castShadows);
  r.Field("radius", radius);
  r.Field("dither", dither);
  r.Field("overlay", overlay);
  r.Field("shimmer", shimmer);
  r.Field("active", active);
  r.Field("flickerFrequency", flickerFrequency);
  r.Field("flickerSequence", flickerSequence);
  r.Field("shimmerFrequency", shimmerFrequency);
  r.Field("shimmerValue0", shimmerValue0);
  r.Field("shimmerValue1", shimmerValue1);
}

void LightSource::SetFlicker(int nFreq, const std::string& strSeq) {
  flickerSequence = strSeq;
  flickerFrequency = nFreq;
  m_nFrameFlicker = 0;
}

void LightSource::SetShimmer(int nFreq, float gValue0, float gValue1) {
  shimmerFrequency = nFreq;
  shimmerValue0 = gValue0;
  shimmerValue1 = gValue1;
  // The start is drawn from the shimmerValue0 half of the cycle, which is 2 * nFreq frames long.
  m_nFrameShimmer = nFreq > 0 ? engine::Random::Range(0, nFreq) : 0;
}

void LightSource::Step() {
  // 1. Flicker: one character of the sequence per flickerFrequency frames.
  if (flickerSequence && !flickerSequence->empty() && flickerFrequency > 0) {
    const int period = flickerFrequency * static_cast<int>(flickerSequence->size());
    m_nFrameFlicker = (m_nFrameFlicker + 1) % period;
    // With frequency 3 and sequence "110" the cycle has 9 frames: 0 to 5 are on, 6 to 8 off. This
    // overwrites active at each step while a sequence runs.
    active = (*flickerSequence)[static_cast<size_t>(m_nFrameFlicker / flickerFrequency)] != '0';
  }
  // Must come after the flicker, or a light switched off by its sequence would never reach the
  // character that turns it on again. The shimmer frame stands still meanwhile.
  if (!active) return;
  // 2. Shimmer: shimmerFrequency frames at each value.
  if (shimmerFrequency > 0) {
    m_nFrameShimmer = (m_nFrameShimmer + 1) % (2 * shimmerFrequency);
    shimmer = m_nFrameShimmer < shimmerFrequency ? shimmerValue0 : shimmerValue1;
  }
  // 3. Shadows, while the world moves: ungrouped casters from the last registered, then groups.
  if (!castShadows || ClockState::IsPaused(ClockState::Clock::World)) return;
  const engine::Vec3 light = transform().position();
  const std::vector<ShadowCaster*>& casters = ShadowCaster::casters();
  // The list is a live reference that Project may shorten, hence the fresh bounds check in the
  // loop. Grouped casters are left to their groups below.
  for (size_t i = casters.size(); i-- > 0;) {
    if (i >= casters.size()) continue;  // a caster left the list during the pass
    ShadowCaster* caster = casters[i];
    if (caster->groupid == ShadowGroup::GROUPID_INVALID) caster->Project(light);
  }
  const std::vector<ShadowGroup*>& groups = ShadowGroup::groups();
  for (ShadowGroup* group : groups) group->Project(light);
}

void LightSource::OnEnable() {
  // The flag prevents a second entry if the light is enabled twice in a row.
  if (!m_fListed) {
    List().push_back(this);
    m_fListed = true;
  }
}

// Safe to repeat, which matters because disabling, destroying and the destructor all come here.
// The rest of the list keeps its order, and no pointer to a dead light stays behind.
void LightSource::Unlist() {
  if (!m_fListed) return;
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_fListed = false;
}

void LightSource::OnDisable() { Unlist(); }
void LightSource::OnDestroy() { Unlist(); }
LightSource::~LightSource() { Unlist(); }
