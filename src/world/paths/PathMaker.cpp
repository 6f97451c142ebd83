/*
 * Trail points are built leg by leg, and one running time decides how many of them carry a print
 * and where the traveller stands. PathTo trims the trail at its stop point and marks it dirty; the
 * next Update has Populate append the new leg, then advances m_dTAccum, capped at dTToStopPoint,
 * and spawns or removes prints to match. Prints and points share their index, so print i stands on
 * trail point i. The scale must be above 0 before that Update, or the leg is dropped.
 */
#include "world/paths/PathMaker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "data/player/MPlayer.h"
#include "engine/KeyCode.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "ui/ScreenServices.h"
#include "world/paths/PathFindMap.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float PI = std::numbers::pi_v<float>;

Vec2 Xy(Vec3 p) { return {p.x, p.y}; }
float Len2(Vec2 v) { return v.x * v.x + v.y * v.y; }

// An angle difference brought into [-pi, pi] by one turn.
float WrapOnce(float d) {
  if (d > PI) return d - 2 * PI;
  if (d < -PI) return d + 2 * PI;
  return d;
}

}  // namespace

// The scale is not among these fields: it stays 0 until code sets it.
void PathMaker::Reflect(engine::Reflector& r) {
  r.Asset("stepTemplate", stepTemplate);
  r.Field("sideOffset", sideOffset);
  r.Field("stepSize", stepSize);
  r.Field("wanderPerStep", wanderPerStep);
  r.Field("smoothIterations", smoothIterations);
  r.Field("stepRate", stepRate);
  r.Field("stopPoint", stopPoint);
  r.Field("moveSound", moveSound);
}

// Turns the short way: from 3.0 to -3.0 the difference -6 becomes about 0.28, so halfway is about
// 3.14. The result may lie slightly outside [-pi, pi].
float PathMaker::RadLerp(float rad0, float rad1, float u) { return rad0 + WrapOnce(rad1 - rad0) * u; }

// stopPoint is a fraction of the newest leg only. With 30 points, the leg starting at 10,
// stopPoint 0.5 and stepRate 2, the stop is (10 + 10) / 2 = 10.
float PathMaker::dTToStopPoint() const {
  float n = static_cast<float>(m_aryPos.size());
  float m = static_cast<float>(m_iPosMeasureStart);
  return (std::floor(stopPoint * (n - m)) + m) / std::max(stepRate, 0.000001f);
}

Vec2 PathMaker::posCur() const {
  if (m_aryPos.empty()) return start;
  // Point i - 1 is reached at t = i, as its print appears. At t = 2.25 the traveller is a quarter
  // of the way from point 1 to point 2; below 1 he waits on the first.
  float t = stepRate * std::min(m_dTAccum, dTToStopPoint());
  float fi = std::floor(t);
  int n = static_cast<int>(m_aryPos.size());
  if (fi <= 0) return Xy(m_aryPos.front());
  if (fi >= static_cast<float>(n)) return Xy(m_aryPos.back());
  int i = static_cast<int>(fi);
  Vec2 a = Xy(m_aryPos[static_cast<size_t>(i - 1)]), b = Xy(m_aryPos[static_cast<size_t>(i)]);
  return a + (b - a) * std::clamp(t - fi, 0.0f, 1.0f);
}

bool PathMaker::isIdle() const { return !m_fDirty && dTToStopPoint() <= m_dTAccum; }

// This is trail time, which Update runs rdT times as fast as the Dialog clock. A dirty trail has
// no known length yet, hence the huge value.
float PathMaker::dTLeft() const { return m_fDirty ? FLT_BIG : std::max(dTToStopPoint() - m_dTAccum, 0.0f); }

// Existing points are kept, and posCur follows them rather than start until the trail is cleared.
void PathMaker::GoTo(Vec2 pos) {
  start = end = pos;
  m_fDirty = true;
}

void PathMaker::CapCurrentPath() {
  int n = static_cast<int>(m_aryPos.size());
  if (n <= 0) {
    m_iPosMeasureStart = 0;
    return;
  }
  // Points past the stop were never to be reached. With 20 points in a first leg stopped at 0.5,
  // points 0 to 9 stay, point 10 becomes the new start, and the next leg is measured from 10.
  int cut = m_iPosMeasureStart + static_cast<int>(std::floor(stopPoint * static_cast<float>(n - m_iPosMeasureStart)));
  if (cut < n) {
    start = Xy(m_aryPos[static_cast<size_t>(std::max(cut, 0))]);
    m_aryPos.resize(static_cast<size_t>(std::max(cut, 0)));
  } else {
    start = Xy(m_aryPos.back());
  }
  m_iPosMeasureStart = std::min(cut, n);
}

void PathMaker::PathTo(Vec2 posGoal, float uStop, Arc arc) {
  CapCurrentPath();
  end = posGoal;
  // An arc never takes a map route from the outset. If no route is found here, Populate falls back
  // to the wandering line.
  if (arc == Arc::None)
    m_aryPosExtend = PathFindMap::AryposFindPath(posCur(), end);
  else
    m_aryPosExtend.reset();
  stopPoint = uStop;
  m_arc = arc;
  m_fDirty = true;
  posMin = {std::min(start.x, end.x), std::min(start.y, end.y)};
  posMax = {std::max(start.x, end.x), std::max(start.y, end.y)};
  auto widen = [this](Vec2 p) {
    posMin = {std::min(posMin.x, p.x), std::min(posMin.y, p.y)};
    posMax = {std::max(posMax.x, p.x), std::max(posMax.y, p.y)};
  };
  for (const Vec3& p : m_aryPos) widen(Xy(p));
  if (m_aryPosExtend)
    for (const Vec2& p : *m_aryPosExtend) widen(p);
}

void PathMaker::FadeCurrentHoofprints() {
  // Each mark fades by itself and destroys its object when it is gone; a print that carries no
  // mark stays until the trail is cleared.
  for (engine::Ref<engine::GameObject>& xfm : m_aryXfm)
    if (engine::GameObject* go = xfm.get()) (void)ScreenServices::Instance().FFadeAwayHoofprint(*go, -1);
}

void PathMaker::Clear() {
  m_aryPos.clear();
  for (engine::Ref<engine::GameObject>& xfm : m_aryXfm) {
    if (engine::GameObject* go = xfm.get()) {
      go->transform().SetParent(nullptr);
      engine::Destroy(go);
    }
  }
  m_aryXfm.clear();
  m_iPosMeasureStart = 0;
}

void PathMaker::GeneratePointsOnPath(const std::vector<Vec2>& route, std::vector<Vec3>& aryPos) const {
  aryPos.clear();
  for (const Vec2& p : route) aryPos.push_back({p.x, p.y, 0});
}

void PathMaker::GeneratePointsLinear(std::vector<Vec3>& aryPos) {
  aryPos.clear();
  Vec2 d = end - start;
  float L = d.Length();
  float step = scaledStepSize();
  // Points come every step, then the goal itself, leaving a last gap of half to one and a half
  // steps: a length of 95 with step 10 gives points up to 80, then 95.
  if (L - step / 2 <= 0) {
    aryPos.push_back({end.x, end.y, 0});
    return;
  }
  Vec2 dir = d * (1 / L), perp{-dir.y, dir.x};
  float half = L / 2, c = L * wanderPerStep;
  float l = 0, w = 0;
  do {
    float b = 0;
    if (m_arc != Arc::None) {
      // The bulge lies left of the way and is zero at both ends. Out peaks three quarters along,
      // In one quarter along; both reach a quarter of the length at the middle.
      float a = m_arc == Arc::Out ? std::acos(std::clamp(2 * (1 - l / L) - 1, -1.0f, 1.0f))
                                  : std::acos(std::clamp(2 * (l / L) - 1, -1.0f, 1.0f));
      float s2 = std::sin(a / 2);
      b = half * std::sin(a) * s2 * s2;
    }
    Vec2 p = start + dir * l + perp * (w + b);
    aryPos.push_back({p.x, p.y, 0});
    l += step;
    float r = static_cast<float>(m_rando->NRand(1000));
    float s = -c + 2 * c * std::clamp(r * 0.001f, 0.0f, 1.0f);
    // The wander is held under a half circle over the line. With half = 50, l = 10, c = 5 and w =
    // 28 the circle's height is 30, so v = 3 and w can grow to 30 at most. Past the goal the
    // root's argument is clamped to 0.
    float m = half - std::min(l, L - l);
    float v = c - (std::sqrt(std::max(half * half - m * m, 0.0f)) - std::abs(w));
    if (v > 0) s = w < 0 ? s + v : s - v;
    w += s;
  } while (l < L - step / 2);
  aryPos.push_back({end.x, end.y, 0});
}

void PathMaker::SmoothPath(std::vector<Vec3>& aryPos) const {
  if (smoothIterations <= 0 || aryPos.size() <= 2) return;
  float step = scaledStepSize();
  for (int pass = 0; pass < smoothIterations; ++pass) {
    // Each pass measures against the previous pass's points, not those it has just moved; both
    // ends stay fixed.
    std::vector<Vec3> next = aryPos;
    for (size_t j = 1; j + 1 < aryPos.size(); ++j) {
      Vec2 prev = Xy(aryPos[j - 1]), cur = Xy(aryPos[j]);
      float dist = (cur - prev).Length();
      if (dist <= 0) continue;
      float excess = dist - step;
      float keep = j == 1 ? step : step + excess * 0.5f;
      Vec2 p = prev + (cur - prev) * (keep / dist);
      next[j] = {p.x, p.y, aryPos[j].z};
    }
    aryPos = std::move(next);
  }
}

void PathMaker::PlaceHoofPoints(std::vector<Vec3>& aryPos) const {
  std::vector<Vec3> out;
  float step = scaledStepSize();
  float total = 0;
  for (size_t i = 1; i < aryPos.size(); ++i) total += (Xy(aryPos[i]) - Xy(aryPos[i - 1])).Length();
  // The remainder is split between both ends: a length of 95 with step 10 puts prints at 2.5, 12.5
  // and so on to 92.5. What is left of h carries over each corner.
  float h = (total - step * std::floor(total / step)) / 2;
  for (size_t i = 1; i < aryPos.size(); ++i) {
    Vec2 prev = Xy(aryPos[i - 1]), cur = Xy(aryPos[i]);
    float r = (cur - prev).Length();
    while (h < r) {
      Vec2 p = prev + (cur - prev) * std::clamp(h / r, 0.0f, 1.0f);
      out.push_back({p.x, p.y, 0});
      h += step;
    }
    h -= r;
  }
  if (out.empty() && !aryPos.empty()) {
    Vec2 mid = (Xy(aryPos.front()) + Xy(aryPos.back())) * 0.5f;
    out.push_back({mid.x, mid.y, 0});
  }
  // Each heading looks to the next print, and the last copies its neighbour's. The averaging below
  // runs backwards so that it reads the preceding heading before that one is changed.
  for (size_t i = 0; i + 1 < out.size(); ++i) out[i].z = std::atan2(out[i + 1].y - out[i].y, out[i + 1].x - out[i].x);
  if (out.size() >= 2) out.back().z = out[out.size() - 2].z;
  // Each inner print takes the mean of its heading and the one before it.
  for (size_t i = out.size() - (out.empty() ? 0 : 1); i-- > 1;)
    out[i].z = out[i - 1].z + WrapOnce(out[i].z - out[i - 1].z) / 2;
  aryPos = std::move(out);
}

void PathMaker::Populate() {
  stepSize = std::max(stepSize, 1.0f);
  if (!m_aryPosExtend && Len2(end - start) < 0.1f) return;  // nothing to build
  // A zero step would keep GeneratePointsLinear looping forever. The negated test also catches
  // NaN.
  if (!(scaledStepSize() > 0) || !std::isfinite(scaledStepSize())) {
    engine::Log::Error("PathMaker: no trail is built while its scale is not above 0");
    m_aryPosExtend.reset();
    return;
  }
  if (!m_rando) {
    m_rando = std::make_unique<Rando>();
    m_rando->Seed(static_cast<uint32_t>(gameObject().GetInstanceID()));
  }
  std::vector<Vec3> line;
  if (m_aryPosExtend) {
    GeneratePointsOnPath(*m_aryPosExtend, line);
    m_aryPosExtend.reset();
  } else {
    GeneratePointsLinear(line);
    PathFindMap::GAdjustPath(line);
    // A line still ending within 1 unit of the goal was not cut short; otherwise a route is joined
    // on from where it stopped.
    if (line.size() > 1 && Len2(Xy(line.back()) - end) <= 1) {
      SmoothPath(line);
    } else {
      Vec2 from = line.empty() ? start : Xy(line.back());
      if (std::optional<std::vector<Vec2>> route = PathFindMap::AryposFindPath(from, end))
        for (size_t i = 1; i < route->size(); ++i) line.push_back({(*route)[i].x, (*route)[i].y, 0});
      SmoothPath(line);
    }
  }
  PlaceHoofPoints(line);
  m_aryPos.insert(m_aryPos.end(), line.begin(), line.end());
}

void PathMaker::SpawnHoofprint(int iPos) {
  engine::GameObject* go = stepTemplate ? engine::Instantiate(*stepTemplate, &transform())
                                        : engine::GameObject::Create("hoofprint", &transform());
  if (!go) go = engine::GameObject::Create("hoofprint", &transform());
  m_aryXfm.push_back(go);
  const Vec3& p = m_aryPos[static_cast<size_t>(iPos)];
  float theta = p.z, off = scaledSideOffset();
  float side = iPos % 2 == 0 ? 1.0f : -1.0f;  // left of the way, then right
  go->transform().SetLocalPosition({p.x - side * std::sin(theta) * off, p.y + side * std::cos(theta) * off, 0});
  // A heading straight up the map gives no rotation.
  go->transform().SetLocalEulerAngles({0, 0, (theta - PI / 2) * 180 / PI});
  go->transform().SetLocalScale(go->transform().localScale() * scale);
}

void PathMaker::Update() {
  if (m_fDirty) {
    m_fDirty = false;
    Populate();
  }
  rdT = MPlayer::instance().horseSpeed();
  const Controls::InputProxy& dev = Controls::dev();
  if (dev.GetKeycode(engine::KeyCode::LeftShift) || dev.GetKeycode(engine::KeyCode::RightShift)) rdT = 10;
  float dTStop = dTToStopPoint();
  m_dTAccum = std::min(m_dTAccum + ClockState::Dt(ClockState::Clock::Dialog) * rdT, dTStop);
  size_t e = static_cast<size_t>(std::max(stepRate * m_dTAccum, 0.0f));
  e = std::min(e, m_aryPos.size());
  // A faded print leaves an empty reference that still holds its slot, so it is not spawned again.
  while (m_aryXfm.size() > e) {
    if (engine::GameObject* go = m_aryXfm.back().get()) engine::Destroy(go);
    m_aryXfm.pop_back();
  }
  // The frame that spawns the last print still counts as moving; the sound ends on the following
  // Update.
  if (m_aryXfm.size() == e && m_dTAccum >= dTStop) {
    if (m_sndhMove) {
      m_sndhMove->Release(true);
      m_sndhMove.reset();
    }
  } else if (!m_sndhMove && !moveSound.empty()) {
    if (SoundPlayer* player = SoundPlayer::instance()) {
      m_sndhMove = std::make_unique<SoundPlayer::SoundHandle>(player->SndhCreate(moveSound));
      m_sndhMove->SetIsUI(true);
      m_sndhMove->PlayLooped();
    }
  }
  for (size_t i = m_aryXfm.size(); i < e; ++i) SpawnHoofprint(static_cast<int>(i));
}

void PathMaker::OnDestroy() {
  if (m_sndhMove) {
    m_sndhMove->Release(true);
    m_sndhMove.reset();
  }
}
