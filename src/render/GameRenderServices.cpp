/*
 * Carries out the render requests of the rest of the program by passing them to scene components,
 * which it makes when they are missing. Calls that need a fader, the blur or the post-effect
 * handler go through EnsureScene, while blur counts and post-effect keys are static and need no
 * scene object. The remaining calls work on an object or area handed in or looked up: they add
 * particles, clutter, lights and shadows to it, or find cameras and signs in it. Most of these do
 * nothing when the thing they look for is absent.
 */
#include "render/GameRenderServices.h"

#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "render/Blur.h"
#include "render/Fader.h"
#include "render/Letterbox.h"
#include "render/PostProcessEffect.h"
#include "render/Ripple.h"
#include "render/ambient/CloudSystem.h"
#include "render/ambient/ClutterSystem.h"
#include "render/UpRender.h"
#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "render/lights/CookieLight.h"
#include "render/lights/LightSource.h"
#include "render/particles/DestroyParticleSystemWhenEnded.h"
#include "render/particles/Particle2D.h"
#include "render/shadows/MeshShadowCaster.h"
#include "render/shadows/ShadowGroup.h"
#include "render/shadows/SpriteShadowCaster.h"
#include "render/particles/SpriteParticle.h"
#include "render/signs/SignSwing.h"
#include "world/WaaServices.h"

namespace {

// A full-screen black cover on a canvas of its own, drawn at the given sorting order.
Fader* MakeCover(engine::Transform* parent, const char* name, int sortingOrder) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  auto* canvas = go->AddComponent<engine::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = sortingOrder;
  engine::GameObject* cover = engine::GameObject::Create(std::string(name) + "_cover", &go->transform());
  auto* rt = cover->AddComponent<engine::RectTransform>();
  // Anchors at both corners with no size of its own stretch the cover over its whole parent,
  // whatever the screen size.
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* image = cover->AddComponent<engine::Image>();
  image->SetColor({0, 0, 0, 1});
  // The group and the image go on before the Fader, because the Fader looks them up only once, in
  // its set-up, and would not notice them later.
  cover->AddComponent<engine::CanvasGroup>();
  return cover->AddComponent<Fader>();
}

}  // namespace

// The four objects are made together under one root, so a single missing one brings a complete new
// set. References taken from blur(), fades() or postEffects() should not be kept across a scene
// change.
UpRender& GameRenderServices::EnsureScene() {
  if (m_upRender && m_blur && m_handler && m_fadeState) return *m_upRender;
  engine::GameObject* root = engine::GameObject::Create("uprender");
  m_upRender.reset(root->AddComponent<UpRender>());
  m_blur.reset(root->AddComponent<Blur>());
  m_handler.reset(root->AddComponent<PostProcessHandler>());
  auto* fs = root->AddComponent<FadeState>();
  // The two sorting orders are the ends of the signed 16-bit range, so that the world cover sorts
  // below the interface canvases and the interface cover above them.
  fs->worldFader = MakeCover(&root->transform(), "fade_world", -32768);
  fs->uiFader = MakeCover(&root->transform(), "fade_ui", 32767);
  m_fadeState.reset(fs);
  return *m_upRender;
}

Blur& GameRenderServices::blur() {
  EnsureScene();
  return *m_blur;
}

FadeState& GameRenderServices::fades() {
  EnsureScene();
  return *m_fadeState;
}

PostProcessHandler& GameRenderServices::postEffects() {
  EnsureScene();
  return *m_handler;
}

// The count belongs to the class and not to an instance, so a push made before any Blur exists
// still holds when one is created.
void GameRenderServices::PushBlur() { Blur::Push(); }
void GameRenderServices::PopBlur() { Blur::Pop(); }

void GameRenderServices::HideUIImmediately() { fades().uiFader->HideImmediately(); }
void GameRenderServices::HideWorldImmediately() { fades().worldFader->HideImmediately(); }
void GameRenderServices::PushFadeUI() { fades().uiFader->Push(); }
void GameRenderServices::FadeUIForTicks(int ticks) { fades().uiFader->FadeForTicks(ticks); }
void GameRenderServices::PushFadeWorld() { fades().worldFader->Push(); }
void GameRenderServices::PopFadeUI() { fades().uiFader->Pop(); }
void GameRenderServices::PopFadeWorld() { fades().worldFader->Pop(); }

bool GameRenderServices::FIsFading() {
  // Called for its side effect: isFading reads through the static FadeState pointer without a null
  // check, so the faders have to exist first.
  fades();
  return FadeState::isFading();
}

bool GameRenderServices::FIsUIFaderOn() { return fades().uiFader->isOn(); }
float GameRenderServices::UIFadeTime() { return fades().uiFader->fadeTime; }
bool GameRenderServices::FIsWorldFaderOn() { return fades().worldFader->isOn(); }

void GameRenderServices::TriggerRipple(const engine::Vec3& position, const std::string& ripple) {
  Ripple::instance()->Trigger(position, ripple);
}

void GameRenderServices::SetLetterboxEdges(float xLeft, float xRight) {
  // The letterbox is not among the objects EnsureScene checks; it has its own root and is made the
  // first time edges are set.
  if (!m_letterbox) m_letterbox.reset(engine::GameObject::Create("letterbox")->AddComponent<Letterbox>());
  m_letterbox->SetEdges(xLeft, xRight);
}

void GameRenderServices::ClearPostEffects() { PostProcessHandler::ClearEffects(); }
void GameRenderServices::AddPostEffect(const std::string& key) { PostProcessHandler::AddEffect(key); }

// An unknown emitter name or a beam system adds nothing to the object. The unspawn flag is set
// before Trigger so that it already holds when the particles start.
void GameRenderServices::StartSpriteParticle(engine::GameObject& object, const std::string& emitter,
                                             bool fUnspawnOnUntrigger) {
  MParticleSystem* psys = ModelManager::GetPsys(emitter);
  if (!psys || psys->isBeam()) return;
  auto* sp = object.AddComponent<SpriteParticle>();
  sp->Init(*psys, nullptr);
  if (fUnspawnOnUntrigger) sp->unspawnOnUntrigger = true;
  sp->Trigger();
}

// An object may carry both kinds of emitter, and then both are triggered; false tells the caller
// that it had neither.
bool GameRenderServices::TriggerEmitterTimed(engine::GameObject& object, float dT) {
  bool fAny = false;
  if (auto* p2d = object.GetComponent<Particle2D>()) {
    p2d->TriggerTimed(dT);
    fAny = true;
  }
  if (auto* sp = object.GetComponent<SpriteParticle>()) {
    sp->TriggerTimed(dT);
    fAny = true;
  }
  return fAny;
}

engine::Camera* GameRenderServices::WorldCamera() {
  WaaServices& waa = WaaServices::Instance();
  engine::GameObject* area = waa.FExists() ? waa.AreaObject() : nullptr;
  return area ? area->GetComponentInChildren<engine::Camera>(true) : nullptr;
}

// The token returned is what UnsubscribeSignHit needs, so the caller has to keep it for as long as
// the handler is subscribed.
int GameRenderServices::SubscribeSignHit(std::function<void(const std::string&)> handler) {
  return SignSwing::onHit().Subscribe(std::move(handler));
}
void GameRenderServices::UnsubscribeSignHit(int token) { SignSwing::onHit().Unsubscribe(token); }

std::vector<engine::Transform*> GameRenderServices::NamedSigns(engine::GameObject& root) {
  std::vector<engine::Transform*> out;
  // A sign whose uiName is unset or empty is left out, so the result can be shorter than the
  // number of signs.
  for (SignSwing* sign : root.GetComponentsInChildren<SignSwing>(false))
    if (sign->uiName && !sign->uiName->empty()) out.push_back(&sign->transform());
  return out;
}

void GameRenderServices::InitClouds(float xMin, float xMax) {
  engine::GameObject* area = WaaServices::Instance().AreaObject();
  if (!area) return;
  if (auto* clouds = area->GetComponentInChildren<CloudSystem>()) clouds->Init(xMin, xMax);
}

void GameRenderServices::AddClutter(engine::GameObject& object, const ClutterSettings& settings) {
  // The settings are written after AddComponent returns, so whatever the component does while
  // being added sees its defaults and not these values.
  auto* clutter = object.AddComponent<ClutterSystem>();
  clutter->spriteNames = settings.spriteNames;
  clutter->count = settings.count;
  clutter->seed = settings.seed;
  clutter->hasColliders = settings.fColliders;
  clutter->hasShadows = settings.fShadows;
}

// A cookie sprite selects a CookieLight, otherwise a plain LightSource is made. Both end up in
// source, so radius, shimmer and flicker are applied in one place.
void GameRenderServices::AddElementLight(engine::Transform& parent, const ElementLight& light) {
  const bool fCookie = light.cookieSprite.has_value();
  engine::GameObject* go = engine::GameObject::Create(fCookie ? "lightcookie" : "lightsource", &parent);
  go->transform().SetPosition(light.position);
  LightSource* source = nullptr;
  if (fCookie) {
    auto* cookie = go->AddComponent<CookieLight>();
    cookie->sprite = SpriteLoader::SpriteForName(SpriteLoader::StrStripSpriteName(*light.cookieSprite), -1);
    cookie->pivot = light.cookiePivot;
    cookie->direction = light.cookieDirection;
    cookie->scale = {light.cookieScale, light.cookieScale};
    source = cookie;
  } else {
    source = go->AddComponent<LightSource>();
  }
  // A radius of zero or less means none was given and keeps the component's default.
  if (light.radius > 0) source->radius = light.radius;
  if (light.hasShimmer) source->SetShimmer(light.shimmerFrames, light.shimmer0, light.shimmer1);
  if (light.hasFlicker) source->SetFlicker(light.flickerFrames, light.flicker);
}

// Gives the element one shadow for each mesh and sprite renderer below it, gathered under a single
// rotated group. An area with no prefab name for one kind gets no shadows of that kind. Each
// renderer list is taken before its loop starts, so shadows added by that loop are not visited by
// it.
void GameRenderServices::AddElementShadows(engine::GameObject& element, const engine::Quat& rotation, float width) {
  const WaaServices::ShadowPrefabs prefabs = WaaServices::Instance().AreaShadowPrefabs();
  engine::GameObject* groupObject = engine::GameObject::Create("shadow_group", &element.transform());
  groupObject->transform().SetLocalRotation(rotation);
  auto* group = groupObject->AddComponent<ShadowGroup>();
  // Each shadow sits under the group at the element's middle, a little above the ground.
  auto place = [&](engine::GameObject& shadow) {
    // The position is local to the group, so it turns with the group's rotation: a width of 120
    // gives (60, 5, 0) before turning.
    shadow.transform().SetLocalPosition({width / 2, 5, 0});
  };
  if (!prefabs.mesh.empty())
    for (engine::MeshRenderer* mr : element.GetComponentsInChildren<engine::MeshRenderer>(true)) {
      if (mr->gameObject().GetComponent<ShadowCaster>()) continue;  // a shadow itself
      engine::GameObject* shadow = PrefabLoader::Instantiate(prefabs.mesh, &groupObject->transform());
      auto* caster = shadow ? shadow->GetComponent<MeshShadowCaster>() : nullptr;
      // The prefab is the same for every renderer, so one without the right caster would fail each
      // time: the stray instance is removed and the loop ends.
      if (!caster) {
        if (shadow) engine::Destroy(*shadow);
        break;
      }
      shadow->SetName(mr->gameObject().name() + "shadow");
      caster->sourceMesh = mr;
      place(*shadow);
      group->AddShadow(*caster);
    }
  if (!prefabs.sprite.empty())
    for (engine::SpriteRenderer* sr : element.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
      engine::GameObject* shadow = PrefabLoader::Instantiate(prefabs.sprite, &groupObject->transform());
      auto* caster = shadow ? shadow->GetComponent<SpriteShadowCaster>() : nullptr;
      // Ends the sprite loop for the same reason as the mesh loop; shadows already added stay.
      if (!caster) {
        if (shadow) engine::Destroy(*shadow);
        break;
      }
      shadow->SetName(sr->gameObject().name() + "_shadow");
      caster->sourceSprite = sr;
      place(*shadow);
      group->AddShadow(*caster);
    }
}

// Lets a running particle system play out before the object goes. With no system, or one that has
// already stopped, there is nothing to wait for and the object is destroyed at once.
void GameRenderServices::DestroyWhenParticlesEnd(engine::GameObject& object) {
  engine::Component* system = object.GetComponentInChildren<Particle2D>(true);
  if (!system) system = object.GetComponentInChildren<SpriteParticle>(true);
  // A dynamic_cast of null gives null, so the one test below also covers the case where neither
  // kind was found.
  auto* emitter = dynamic_cast<ParticleEmitter*>(system);
  if (!emitter || !emitter->isRunning()) {
    engine::Destroy(&object);
    return;
  }
  // A looping system would never end by itself.
  if (emitter->isLooping()) emitter->Untrigger();
  auto* remover = object.GetComponent<DestroyParticleSystemWhenEnded>();
  // An existing remover is reused, so calling this twice does not leave two of them on the object.
  if (!remover) remover = object.AddComponent<DestroyParticleSystemWhenEnded>();
  remover->particleSystemToDestroy.reset(system);
}
