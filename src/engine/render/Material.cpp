/*
 * Reads a material's vibrato settings from JSON and uses them to shake a matrix. Load goes through
 * whatever loader was installed and gives null without one. Tremble keeps no state: its offsets
 * come from hashing the time step and the seed, so equal inputs give equal shakes.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/JsonText.h"
#include "engine/Log.h"

namespace engine {

namespace {

Material::Loader& CurrentLoader() {
  static Material::Loader loader;
  return loader;
}

// A value in [-1, 1] from three integers.
float Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  // The low 16 bits map evenly onto the range: 0 gives -1 and 65535 gives 65535 / 32767.5 - 1 = 1.
  return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}

}  // namespace

std::shared_ptr<const Material> Material::Parse(std::string_view text, std::string name) {
  nlohmann::json j;
  JsonText::Problem problem;
  if (!JsonText::Parse(text, j, problem)) {
    Log::Error("Material [" + name + "] is not valid JSON " + problem.Describe());
    return nullptr;
  }
  if (!j.is_object()) {
    Log::Error("Material [" + name + "]: " + JsonText::NOT_AN_OBJECT);
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  // A negative amplitude becomes 0, which turns the shake off, while a missing or non-numeric one
  // keeps the field's default. A rate that is not above 0 also keeps its default.
  if (auto it = j.find("vibrato"); it != j.end() && it->is_number())
    m->vibratoAmplitude = static_cast<float>(std::clamp(it->get<double>(), 0.0, double{MAX_VIBRATO_AMPLITUDE}));
  if (auto it = j.find("rate"); it != j.end() && it->is_number() && it->get<double>() > 0)
    m->vibratoRate = static_cast<float>(std::min(it->get<double>(), double{MAX_VIBRATO_RATE}));
  return m;
}

void Material::SetLoader(Loader loader) { CurrentLoader() = std::move(loader); }

std::shared_ptr<const Material> Material::Load(std::string_view name) {
  auto& loader = CurrentLoader();
  return loader ? loader(name) : nullptr;
}

Mat4 Material::Tremble(const Mat4& localToWorld, double time, int seed) const {
  // Written as a negation so that NaN returns the matrix unchanged too.
  if (!(vibratoAmplitude > 0)) return localToWorld;
  // Fields set in code are held to the file's ranges too; the tick count wraps at 32 bits.
  float amplitude = std::min(vibratoAmplitude, MAX_VIBRATO_AMPLITUDE);
  double rate = vibratoRate > 0 ? std::min(double{vibratoRate}, double{MAX_VIBRATO_RATE}) : 0.0;
  // The shake holds still within a step and jumps at the next: at rate 10, times from 0.5 up to
  // 0.6 share tick 5. A rate of 0 stays on tick 0, a fixed offset.
  double ticks = std::floor(time * rate);
  // Brings the count into 32-bit range before the cast, which is undefined for values outside it;
  // a tick of -1 wraps to 4294967295.
  ticks = std::isfinite(ticks) ? std::fmod(ticks, 4294967296.0) : 0.0;
  if (ticks < 0) ticks += 4294967296.0;
  auto tick = static_cast<uint32_t>(ticks);
  auto s = static_cast<uint32_t>(seed);
  Mat4 shake;
  shake.at(0, 3) = Hash(tick, s, 1) * amplitude;
  shake.at(1, 3) = Hash(tick, s, 2) * amplitude;
  shake.at(0, 1) = Hash(tick, s, 3) * 0.03f;  // a slight shear bends the strokes
  // Multiplying on the right shakes in local space, so the object's own scale and rotation apply
  // to the offsets as well.
  return localToWorld * shake;
}

}  // namespace engine
