/*
 * Places copies once, when Start runs. It loads the named templates, then walks the rows with one
 * running distance, which it divides by the row's length to get the curve parameter for a world
 * point and tangent. Tangents are differences between two nearby curve points, so they turn zero
 * where those points coincide.
 */
#include "render/ambient/StuffSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

using engine::Vec3;

namespace {

// The unit direction from a to b; zero when the points are closer than 0.00001.
Vec3 Direction(Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  const float len = d.Length();
  return len < 0.00001f ? Vec3{} : d / len;
}

// The two curve parameters a tangent at u is measured between.
std::pair<float, float> TangentSpan(float u) {
  // Near the end the span is taken backwards, since PosLocalFromU clamps u and a span past 1 would
  // shrink: u = 0.995 gives 0.985 to 0.995.
  u = std::clamp(u, 0.0f, 1.0f);
  if (u + RowOfStuff::TANGENT_DU > 1) return {u - RowOfStuff::TANGENT_DU, u};
  return {u, u + RowOfStuff::TANGENT_DU};
}

}  // namespace

void RowOfStuff::Reflect(engine::Reflector& r) {
  r.Field("pos0", pos0);
  r.Field("pos1", pos1);
  r.Field("pos2", pos2);
}

// The polygon is at least as long as the curve, so copies on a bent row sit somewhat closer
// together on average than the step drawn.
float RowOfStuff::length() const { return (pos1 - pos0).Length() + (pos2 - pos1).Length(); }

Vec3 RowOfStuff::PosLocalFromU(float u) const {
  u = std::clamp(u, 0.0f, 1.0f);
  // Blending along both legs and then between the results gives the curve: at u = 0.5 the weights
  // of the points are 1/4, 1/2 and 1/4.
  const Vec3 a = pos0 + (pos1 - pos0) * u;
  const Vec3 b = pos1 + (pos2 - pos1) * u;
  return a + (b - a) * u;
}

Vec3 RowOfStuff::PosFromU(float u) const { return transform().TransformPoint(PosLocalFromU(u)); }

Vec3 RowOfStuff::TangentFromU(float u) const {
  auto [u0, u1] = TangentSpan(u);
  return transform().TransformDirection(Direction(PosLocalFromU(u0), PosLocalFromU(u1)));
}

void RowOfStuff::PosAndTangentFromU(float u, Vec3& pos, Vec3& tangent) const {
  pos = PosFromU(u);
  auto [u0, u1] = TangentSpan(u);
  tangent = Direction(PosFromU(u0), PosFromU(u1));
}

void StuffSpawner::Reflect(engine::Reflector& r) {
  r.Field("stuff", stuff);
  r.Field("distanceStep", distanceStep);
}

void StuffSpawner::Start() {
  std::vector<engine::TemplateHandle> templates;
  for (const std::string& name : stuff)
    if (engine::TemplateHandle tmpl = engine::Template::Load(name))
      templates.push_back(std::move(tmpl));
    else
      engine::Log::Error("Row of stuff on [" + gameObject().name() + "]: no template [" + name + "].");
  if (templates.empty()) return;
  // Templates use positive steps; a range that cannot advance places nothing rather than
  // looping for ever.
  if (distanceStep.x <= 0 && distanceStep.y <= 0) {
    engine::Log::Error("Row of stuff on [" + gameObject().name() + "] has no positive distance step; nothing placed.");
    return;
  }
  // The floor keeps the loop below advancing when the range includes 0, as the default one does.
  auto step = [this] { return std::max(engine::Random::Range(distanceStep.x, distanceStep.y), 0.001f); };
  float a = step() * 0.5f;
  for (RowOfStuff* row : gameObject().GetComponentsInChildren<RowOfStuff>()) {
    const float len = row->length();
    while (a < len) {
      Vec3 p, t;
      row->PosAndTangentFromU(a / len, p, t);
      const float s = step();
      const engine::Template& tmpl =
          *templates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(templates.size())))];
      if (engine::GameObject* item = engine::Instantiate(tmpl, &transform(), true)) {
        item->transform().SetPosition(p);
        item->transform().SetLocalEulerAngles({0, 0, std::atan2(t.y, t.x) * 57.29578f});
      }
      a += s;
    }
    // With a length of 10 and a last distance of 10.7, the next row starts at 0.7. A row shorter
    // than the distance gets no copy and just uses up its length; a row of length 0 skips the
    // loop, so a / len never divides by zero.
    a -= len;
  }
}
