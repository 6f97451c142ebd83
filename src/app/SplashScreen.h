#pragma once
// The splash picture shown during start-up: its show flag asks it to fade in or out, and its fade
// value moves toward 1 or 0 each frame at fadeRate per second of real time. The fade sets the
// alpha of every sprite under the object. The picture is a built-in resource read directly, so
// that showing it needs nothing of the asset packs, which load later. While the splash is fully
// hidden the objects under it (its camera) are switched off, so nothing of it draws over the game.

#include <optional>
#include <string>

#include "engine/core/Component.h"

class SplashScreen : public engine::Component {
 public:
  bool show = false;
  float fadeRate = 4.0f;  // fade value per second
  float fade = 0.0f;      // 0 hidden, 1 fully shown
  std::optional<std::string> picture;  // built-in resource shown on a sprite of this object
  float pixelsPerUnit = 100.0f;

  bool isFullyOn() const { return show && fade > 0.999999f; }
  bool isFullyOff() const { return !show && fade < 0.000001f; }

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Apply();
};
