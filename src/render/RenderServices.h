#pragma once
// What the rest of the game asks of rendering and visual effects: the blur behind menus, the
// world and interface fades, ripples, the letterbox curtains, clouds and the post-effect list.
// The render subsystem implements it and installs itself; until then the null service draws
// nothing and never fades.

#include <string>

#include "engine/core/Math.h"

namespace engine {
class Camera;
}

class RenderServices {
 public:
  virtual ~RenderServices() = default;

  // Blur::Push and Blur::Pop (the count never goes below zero).
  virtual void PushBlur() = 0;
  virtual void PopBlur() = 0;

  // FadeState: the interface fader covers world and interface, the world fader the world.
  virtual void HideUIImmediately() = 0;
  virtual void HideWorldImmediately() = 0;
  virtual void PushFadeUI() = 0;
  virtual void PushFadeWorld() = 0;
  virtual void PopFadeUI() = 0;
  virtual void PopFadeWorld() = 0;
  virtual bool FIsFading() = 0;

  // Ripple::instance->Trigger: every ring of the named ripple at a world position.
  virtual void TriggerRipple(const engine::Vec3& position, const std::string& ripple) = 0;
  // Letterbox::SetEdges and CloudSystem::Init.
  virtual void SetLetterboxEdges(float xLeft, float xRight) = 0;
  virtual void InitClouds(float xMin, float xMax) = 0;
  // PostProcessHandler::ClearEffects and AddEffect.
  virtual void ClearPostEffects() = 0;
  virtual void AddPostEffect(const std::string& key) = 0;
  // UpRender::worldCamera: the camera of the loaded area, none while no area is loaded.
  virtual engine::Camera* WorldCamera() { return nullptr; }

  static RenderServices& Instance();
  // Installs a service (none restores the null one); returns the previous one.
  static RenderServices* Set(RenderServices* services);

 private:
  static inline RenderServices* s_services = nullptr;
};
