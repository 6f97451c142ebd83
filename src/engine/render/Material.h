#pragma once
// A material: how a renderer draws its picture beyond the tint. Only one effect exists: vibrato,
// a hand-drawn tremble that shifts and shears the picture by a small pseudo-random amount that
// changes a few times per second (the same for every renderer at a given moment and instance).
// Material files are JSON: {"vibrato": <amplitude in world units>, "rate": <changes per second>}.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace engine {

class Material {
 public:
  // The largest tremble a file may ask for: beyond these the picture would only flicker or fly off.
  static constexpr float MAX_VIBRATO_AMPLITUDE = 100;  // world units
  static constexpr float MAX_VIBRATO_RATE = 1000;      // changes per second

  std::string name;
  float vibratoAmplitude = 0;  // world units, 0 to MAX_VIBRATO_AMPLITUDE; 0 draws the picture as it is
  float vibratoRate = 8;       // changes per second, above 0 and at most MAX_VIBRATO_RATE

  // Reads a material file; none (with the reason in the log) when it is not a JSON object.
  // Unknown fields are ignored; a rate of 0 or less keeps the default; an amplitude or a rate
  // beyond its range is brought to the range's end.
  static std::shared_ptr<const Material> Parse(std::string_view text, std::string name);

  // Materials named in templates and by the game are loaded through this (the game installs it).
  using Loader = std::function<std::shared_ptr<const Material>(std::string_view name)>;
  static void SetLoader(Loader loader);
  static std::shared_ptr<const Material> Load(std::string_view name);

  // The placement of a picture drawn with this material at a time (seconds) for one renderer
  // (seed): localToWorld itself when there is no vibrato.
  Mat4 Tremble(const Mat4& localToWorld, double time, int seed) const;
};

template <>
struct AssetLoader<std::shared_ptr<const Material>> {
  static bool Load(const std::string& name, std::shared_ptr<const Material>& out) {
    out = Material::Load(name);
    return out != nullptr;
  }
};

}  // namespace engine
