#pragma once
// The step marks of the travel map's trail. A mark lives from the trail maker's instantiation
// until its fade-away ends, when it destroys its own object; the fade-away starts when a new
// trail begins (every kind) or by itself after a delay (dark marks). Crazy marks start turned and
// may spin; pale marks breathe, dimming and brightening by turns. Everything runs on the Dialog
// clock, which keeps going while the map has the world paused. A mark without an image neither
// fades nor destroys itself.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Transform;
}  // namespace engine

class Hoofprint : public engine::Component {
 public:
  float fadeAwayTime = 2;

  // Starts the fade-away over dT seconds (fadeAwayTime when dT is negative); a second call does
  // nothing.
  virtual void FadeAway(float dT);
  bool fadingAway() const { return m_fFadingAway; }
  // The first image on the object or below, found on first use and kept.
  engine::Image* image();
  // The fade-away colour now.
  virtual engine::Color ColFade();

  void Update() override;
  void Reflect(engine::Reflector& r) override;

 protected:
  // The base step: the fade-away colour on the image, and the object destroyed at alpha 0.
  void StepFadeAway();

  engine::Ref<engine::Image> m_image;
  bool m_fImageLooked = false;
  double m_tStartFadeAway = -1;
  float m_dTFade = 0;
  engine::Color m_colBaseFadeAway;
  bool m_fFadingAway = false;
};

class HoofprintCrazy : public Hoofprint {
 public:
  engine::Ref<engine::Transform> hoofprintTransform;
  engine::Vec2 startAngleRange{0, 0};
  float spinProbability = 0;
  engine::Vec2 spinRateRange{0, 0};

  // The local rotation about z of hoofprintTransform, other angles kept.
  void SetAngle(float deg);
  bool spinning() const { return m_fSpin; }
  float spinRate() const { return m_wSpin; }

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool m_fSpin = false;
  float m_wSpin = 0;
};

class HoofprintDark : public Hoofprint {
 public:
  float fadeDelayMin = 1;
  float fadeDelayMax = 1.5f;

  double tTriggerFade() const { return m_tTriggerFade; }

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  double m_tTriggerFade = -1;
};

class HoofprintPale : public Hoofprint {
 public:
  float fadeDelayMin = 1;
  float fadeDelayMax = 1.5f;
  float fadeTime = 0.5f;
  float fadeDelta = 0.1f;

  // The breathing colour now (advancing the phase when the current one has ended).
  engine::Color ColFade() override;

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Color ColBreathe();

  double m_tStartFade = 0;
  bool m_fFadeOut = true;
  engine::Color m_colBase;
};
