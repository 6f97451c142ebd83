#pragma once
// A light placed in the world. The darkness overlay (UILighting) and the screen-space grid read
// the enabled lights from lights(), in the order they were enabled. Each late step the light
// follows its flicker sequence (one character per flickerFrequency frames, "0" off), alternates
// its shimmer value, and, when it casts shadows and the World clock runs, projects every shadow
// caster and group from its position. A light with no sub-lights (LightCount 0) is drawn as a
// soft point of `radius` pixels at a picture height of 768; cookie and disco lights describe
// their pictures through Light(i).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Rect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Texture;
}

class LightSource : public engine::Component {
 public:
  enum class LightKind { None = 0, Point = 1, Disco = 2, Cookie = 3 };

  // One sub-light's picture: rectangle in texture fractions (x, y from the top-left, width,
  // height), pivot as fractions of width and length, sizes in pixels at a height of 768,
  // direction in degrees.
  struct LightInfo {
    std::shared_ptr<engine::Texture> texture;
    engine::Rect textureRect{0, 0, 0, 0};
    LightKind kind = LightKind::None;
    engine::Vec2 pivot{0, 0};
    float alpha = 0;
    float width = 0;
    float length = 0;
    float direction = 0;
    static LightInfo None() { return {}; }
  };

  bool castShadows = false;
  float radius = 150;
  float dither = 1;
  float overlay = 0;
  float shimmer = 0;
  bool active = true;
  int flickerFrequency = 0;
  std::optional<std::string> flickerSequence;
  int shimmerFrequency = 0;
  float shimmerValue0 = 0.25f;
  float shimmerValue1 = 1;

  // The enabled lights, in the order they were enabled.
  static const std::vector<LightSource*>& lights();

  void SetFlicker(int nFreq, const std::string& strSeq);
  // The shimmer starts at a random frame of its cycle, so that lights shimmer out of phase.
  void SetShimmer(int nFreq, float gValue0, float gValue1);

  // Number of sub-lights; 0 draws the light as a point light.
  virtual int LightCount() { return 0; }
  virtual LightInfo Light(int /*index*/) { return LightInfo::None(); }

  int frameFlicker() const { return m_nFrameFlicker; }
  int frameShimmer() const { return m_nFrameShimmer; }

  // The late step: flicker, shimmer, then the shadows of a shadow-casting light.
  void Step();

  void LateUpdate() override { Step(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~LightSource() override;
  // Template fields: every public field above by its name.
  void Reflect(engine::Reflector& r) override;

 private:
  void Unlist();
  int m_nFrameFlicker = 0;
  int m_nFrameShimmer = 0;
  bool m_fListed = false;
};
