#pragma once
// The render subsystem's answer to RenderServices: the real blur count, the world and interface
// faders, ripples, the letterbox and the keyed post effects. The scene objects that carry them
// (the frame composition, the blur, the post-effect handler, the two fader covers) are made on
// first use and made again when a scene change took them away.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "render/RenderServices.h"

class Blur;
class FadeState;
class Fader;
class Letterbox;
class PostProcessHandler;
class UpRender;

class GameRenderServices : public RenderServices {
 public:
  void PushBlur() override;
  void PopBlur() override;
  void HideUIImmediately() override;
  void HideWorldImmediately() override;
  void PushFadeUI() override;
  void FadeUIForTicks(int ticks) override;
  void PushFadeWorld() override;
  void PopFadeUI() override;
  void PopFadeWorld() override;
  bool FIsFading() override;
  // The interface or the world cover is settled fully on.
  bool FIsUIFaderOn() override;
  float UIFadeTime() override;
  bool FIsWorldFaderOn() override;
  void TriggerRipple(const engine::Vec3& position, const std::string& ripple) override;
  void SetLetterboxEdges(float xLeft, float xRight) override;
  void InitClouds(float xMin, float xMax) override;
  void AddClutter(engine::GameObject& object, const ClutterSettings& settings) override;
  void ClearPostEffects() override;
  void AddPostEffect(const std::string& key) override;
  void StartSpriteParticle(engine::GameObject& object, const std::string& emitter, bool fUnspawnOnUntrigger) override;
  bool TriggerEmitterTimed(engine::GameObject& object, float dT) override;
  std::unique_ptr<AddonEffects> AddonEffectsOf(engine::GameObject& object) override;
  bool FAddEmitterFromRecord(engine::GameObject& object, const std::string& emitter) override;
  void DestroyWhenParticlesEnd(engine::GameObject& object) override;
  // The camera under the loaded area's object; none while no area exists.
  engine::Camera* WorldCamera() override;
  int SubscribeSignHit(std::function<void(const std::string&)> handler) override;
  void UnsubscribeSignHit(int token) override;
  std::vector<engine::Transform*> NamedSigns(engine::GameObject& root) override;
  void AddElementLight(engine::Transform& parent, const ElementLight& light) override;
  void AddElementShadows(engine::GameObject& element, const engine::Quat& rotation, float width) override;

  // Makes the scene objects when missing; returns the frame composition.
  UpRender& EnsureScene();
  Blur& blur();
  FadeState& fades();
  PostProcessHandler& postEffects();

 private:
  engine::Ref<UpRender> m_upRender;
  engine::Ref<Blur> m_blur;
  engine::Ref<PostProcessHandler> m_handler;
  engine::Ref<FadeState> m_fadeState;
  engine::Ref<Letterbox> m_letterbox;
};
