#include "render/GameRenderServices.h"

#include "data/ModelManager.h"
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
#include "render/UpRender.h"
#include "render/particles/Particle2D.h"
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
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* image = cover->AddComponent<engine::Image>();
  image->SetColor({0, 0, 0, 1});
  cover->AddComponent<engine::CanvasGroup>();
  return cover->AddComponent<Fader>();
}

}  // namespace

UpRender& GameRenderServices::EnsureScene() {
  if (m_upRender && m_blur && m_handler && m_fadeState) return *m_upRender;
  engine::GameObject* root = engine::GameObject::Create("uprender");
  m_upRender.reset(root->AddComponent<UpRender>());
  m_blur.reset(root->AddComponent<Blur>());
  m_handler.reset(root->AddComponent<PostProcessHandler>());
  auto* fs = root->AddComponent<FadeState>();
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
  fades();
  return FadeState::isFading();
}

bool GameRenderServices::FIsUIFaderOn() { return fades().uiFader->isOn(); }
bool GameRenderServices::FIsWorldFaderOn() { return fades().worldFader->isOn(); }

void GameRenderServices::TriggerRipple(const engine::Vec3& position, const std::string& ripple) {
  Ripple::instance()->Trigger(position, ripple);
}

void GameRenderServices::SetLetterboxEdges(float xLeft, float xRight) {
  if (!m_letterbox) m_letterbox.reset(engine::GameObject::Create("letterbox")->AddComponent<Letterbox>());
  m_letterbox->SetEdges(xLeft, xRight);
}

void GameRenderServices::ClearPostEffects() { PostProcessHandler::ClearEffects(); }
void GameRenderServices::AddPostEffect(const std::string& key) { PostProcessHandler::AddEffect(key); }

void GameRenderServices::StartSpriteParticle(engine::GameObject& object, const std::string& emitter,
                                             bool fUnspawnOnUntrigger) {
  MParticleSystem* psys = ModelManager::GetPsys(emitter);
  if (!psys || psys->isBeam()) return;
  auto* sp = object.AddComponent<SpriteParticle>();
  sp->Init(*psys, nullptr);
  if (fUnspawnOnUntrigger) sp->unspawnOnUntrigger = true;
  sp->Trigger();
}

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

int GameRenderServices::SubscribeSignHit(std::function<void(const std::string&)> handler) {
  return SignSwing::onHit().Subscribe(std::move(handler));
}
void GameRenderServices::UnsubscribeSignHit(int token) { SignSwing::onHit().Unsubscribe(token); }

std::vector<engine::Transform*> GameRenderServices::NamedSigns(engine::GameObject& root) {
  std::vector<engine::Transform*> out;
  for (SignSwing* sign : root.GetComponentsInChildren<SignSwing>(false))
    if (sign->uiName && !sign->uiName->empty()) out.push_back(&sign->transform());
  return out;
}
