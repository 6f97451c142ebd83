#pragma once
// What the rest of the game asks of rendering and visual effects: the blur behind menus, the
// world and interface fades, ripples, the letterbox curtains, clouds, clutter and the post-effect
// list. GameRenderServices implements it through Blur, FadeState, Ripple, Letterbox, CloudSystem,
// ClutterSystem and PostProcessHandler (named per method); until the composition root installs it,
// the null service draws nothing and fades at once: its interface cover is on while a fade or hide of the
// interface has been asked for and not taken back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ServiceSlot.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine

class RenderServices : public engine::ServiceSlot<RenderServices> {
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
  // FadeState.FadeUIForTicks: the interface cover stays on for that many more frames. Null: nothing.
  virtual void FadeUIForTicks(int ticks) { (void)ticks; }
  virtual bool FIsFading() = 0;
  // FadeState: the interface fader's cover is settled fully on.
  virtual bool FIsUIFaderOn() = 0;
  // FadeState: the world fader's cover is settled fully on.
  virtual bool FIsWorldFaderOn() = 0;
  // The interface fader's fadeTime in seconds (0 for the null service, which fades at once).
  virtual float UIFadeTime() { return 0; }

  // Ripple::instance->Trigger: every ring of the named ripple at a world position.
  virtual void TriggerRipple(const engine::Vec3& position, const std::string& ripple) = 0;
  // Letterbox::SetEdges, and CloudSystem::Init on the first cloud system under the area object.
  virtual void SetLetterboxEdges(float xLeft, float xRight) = 0;
  virtual void InitClouds(float xMin, float xMax) = 0;
  // The settings of an area's clutter (ClutterSystem).
  struct ClutterSettings {
    // The most pieces one clutter system tries to place.
    static constexpr int32_t MAX_COUNT = 2000;
    std::vector<std::string> spriteNames;
    int32_t count = 0;
    uint32_t seed = 0;
    bool fColliders = false;
    bool fShadows = false;
  };
  // A clutter system on the object with those settings; it scatters its sprites when it starts.
  virtual void AddClutter(engine::GameObject& object, const ClutterSettings& settings) {
    (void)object;
    (void)settings;
  }
  // PostProcessHandler::ClearEffects and AddEffect.
  virtual void ClearPostEffects() = 0;
  virtual void AddPostEffect(const std::string& key) = 0;
  // The sprite particle emitter or Particle2D on the object emits for dT seconds; false when the
  // object has none.
  virtual bool TriggerEmitterTimed(engine::GameObject& object, float dT);

  // UpRender::worldCamera: the camera of the loaded area, none while no area is loaded.
  virtual engine::Camera* WorldCamera() = 0;
  // SignSwing::onHit: the uiName of every shot sign (a token for Unsubscribe; 0 without signs).
  virtual int SubscribeSignHit(std::function<void(const std::string&)> handler) = 0;
  virtual void UnsubscribeSignHit(int token) = 0;
  // The signs (SignSwing) on the object and below it, active ones only, that carry a non-empty
  // uiName: their transforms in hierarchy order. None without signs.
  virtual std::vector<engine::Transform*> NamedSigns(engine::GameObject& root);

  // A light of an area element: a point light (LightSource), or a cookie light (CookieLight)
  // when a cookie sprite is named, with its shimmer and flicker (LightSource::SetShimmer and
  // SetFlicker).
  struct ElementLight {
    engine::Vec3 position;  // world position
    float radius = -1;      // above 0 replaces the light's own
    std::optional<std::string> cookieSprite;
    engine::Vec2 cookiePivot{0, 0};
    float cookieDirection = 0;  // degrees
    float cookieScale = 1;
    // The shimmer and the flicker apply only when the element names them.
    bool hasShimmer = false;
    int32_t shimmerFrames = 3;
    float shimmer0 = 0.2f, shimmer1 = 1;
    bool hasFlicker = false;
    int32_t flickerFrames = 60;
    std::string flicker = "01";
  };
  // Makes the light on a new object ("lightsource" or "lightcookie") under the parent.
  virtual void AddElementLight(engine::Transform& parent, const ElementLight& light);
  // ShadowGroup over an area element: a new "shadow_group" under the element with the visual's
  // rotation, holding a shadow caster for every mesh, skinned-mesh and sprite renderer under
  // the element (the area object's shadow templates), placed at (width / 2, 5, 0).
  virtual void AddElementShadows(engine::GameObject& element, const engine::Quat& rotation, float width);
  // SpriteParticle on the object, configured from the emitter record (SpriteParticle::Init) and
  // triggered; with fUnspawnOnUntrigger the emitter removes its object once it has ended.
  virtual void StartSpriteParticle(engine::GameObject& object, const std::string& emitter, bool fUnspawnOnUntrigger);

  // The effects riding on an add-on object of a projectile: the first engine particle system
  // (Particle2D), sprite emitter (SpriteParticle) and beam (BeamEmitter2) on the object or below
  // it, held weakly (one that is gone counts as none).
  class AddonEffects {
   public:
    virtual ~AddonEffects() = default;
    virtual bool FHasParticleSystem() const = 0;
    virtual bool FHasSpriteEmitter() const = 0;
    virtual bool FHasBeam() const = 0;
    // The sprite emitter simulates in its own space (false without one).
    virtual bool FIsLocal() const = 0;
    // The particle system is alive, or the sprite emitter or the beam runs.
    virtual bool FIsActive() const = 0;
    // Stops the particle system (with its children) and untriggers the sprite emitter; a beam
    // runs on.
    virtual void Stop() = 0;
    // The beam's object leaves its parent, stands at from and draws from from to to (world
    // points), triggered. Nothing without a beam.
    virtual void FireBeam(const engine::Vec3& from, const engine::Vec3& to) = 0;
    // The beam's front has reached its end; true when the beam is gone, false without one.
    virtual bool FBeamHitEnd() const = 0;
  };
  // The add-on effects found on the object now. The null service finds none.
  virtual std::unique_ptr<AddonEffects> AddonEffectsOf(engine::GameObject& object);
  // Removes an object that carries a particle system (DestroyParticleSystemWhenEnded): at once when
  // its system (the first Particle2D or SpriteParticle on it or below it) is stopped or missing;
  // a running one is first stopped when it loops and the object goes once the system has ended.
  // The null service destroys the object at once.
  virtual void DestroyWhenParticlesEnd(engine::GameObject& object);
  // Adds to the object the emitter of the emitter record: a beam (BeamEmitter2::Init) when the
  // record is a beam, else a sprite emitter (SpriteParticle::Init), each triggered when it
  // starts. False, with nothing added, when no record has that name.
  virtual bool FAddEmitterFromRecord(engine::GameObject& object, const std::string& emitter);

  // The service in force until one is installed.
  static RenderServices& Null();

 protected:
  // What a stand-in says, once per operation, about a feature that is not built yet.
  static void LogUnavailableOnce(const std::string& operation);
};
