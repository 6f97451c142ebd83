/*
 * Passes combat requests from the rest of the game to the classes that do the work, holding no
 * state of its own. Fight calls go to CombatManager and CombatState, shape calls to the Shootable
 * on the given object, and shake and bubble calls to CameraShake and CombatSpeechBubble. Shakes
 * and shot subscriptions are returned as objects the caller owns, and destroying a subscription
 * removes its handler.
 */
#include "combat/GameCombatServices.h"

#include "combat/fight/CombatManager.h"
#include "combat/fight/CombatState.h"
#include "data/records/MActor.h"

#include <cstdint>
#include <memory>

#include "combat/bubbles/CombatSpeechBubble.h"
#include "combat/camera/CameraShake.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace {

// A camera shake held by a camera outside combat (the follow camera of the areas).
class OwnedShake final : public CombatServices::CameraShaker {
 public:
  engine::Vec3 DposUpdateShake() const override { return m_shake.DposUpdateShake(); }

 private:
  // Held by value, so the shake ends with the wrapper its camera owns.
  CameraShake m_shake;
};

}  // namespace

// Without a current CameraShake the request is dropped. The direction is cast straight to
// ShakeStyle, so the interface's numbers 0, 1 and 2 must keep matching that enum.
void GameCombatServices::Shake(float scale, float duration, int32_t direction) {
  if (CameraShake* shake = CameraShake::instance)
    shake->Shake(scale, duration, static_cast<CameraShake::ShakeStyle>(direction));
}

std::unique_ptr<CombatServices::CameraShaker> GameCombatServices::NewCameraShake() {
  return std::make_unique<OwnedShake>();
}

namespace {

// One handler on a Shootable's onShoot; a Shootable destroyed first takes its handlers with it.
class ShootableSubscription final : public CombatServices::ShotSubscription {
 public:
  // Subscribes while constructing, so the handler is live as soon as the object exists; the token
  // is kept for the destructor.
  ShootableSubscription(Shootable& shootable, std::function<void(const engine::Vec3&)> handler)
      : m_shootable(&shootable), m_token(shootable.onShoot.Subscribe(std::move(handler))) {}
  ~ShootableSubscription() override {
    // The reference reads null once the Shootable is destroyed, so the event is touched only while
    // it still exists. The token removes this handler and leaves the others.
    if (Shootable* s = m_shootable.get()) s->onShoot.Unsubscribe(m_token);
  }

 private:
  engine::Ref<Shootable> m_shootable;
  int m_token;
};

// Reuses an existing component, so setting a shape twice changes one Shootable and does not stack
// a second on the object.
Shootable& ShootableOf(engine::GameObject& object) {
  if (auto* s = object.GetComponent<Shootable>()) return *s;
  return *object.AddComponent<Shootable>();
}

}  // namespace

void GameCombatServices::SetShootablePoly(engine::GameObject& object, const std::vector<engine::Vec2>& points) {
  // The points are copied into a shared vector, so the caller may change or free its own
  // afterwards.
  ShootableOf(object).SetPoly(std::make_shared<std::vector<engine::Vec2>>(points));
}

void GameCombatServices::SetShootableTriangles(engine::GameObject& object, const std::vector<engine::Vec2>& points,
                                               const std::vector<int>& indices, engine::Vec2 scale) {
  std::vector<uint16_t> idx;
  idx.reserve(indices.size());
  // Indices are narrowed to 16 bits. Anything outside 0 to 65535 becomes 65535, so -1 and 70000
  // both end there; a plain cast would wrap 70000 to 4464, which could be a valid but unrelated
  // point.
  for (int i : indices) idx.push_back(i >= 0 && i <= 0xFFFF ? static_cast<uint16_t>(i) : uint16_t{0xFFFF});
  ShootableOf(object).SetTriangles(points, idx, {scale.x, scale.y, 1});
}

bool GameCombatServices::FHasShootableInChildren(engine::GameObject& object) {
  return object.GetComponentInChildren<Shootable>(true) != nullptr;
}

bool GameCombatServices::FShootableLocalBounds(engine::GameObject& object, engine::Vec2& posMin, engine::Vec2& posMax) {
  Shootable* shape = object.GetComponent<Shootable>();
  if (!shape) return false;
  posMin = shape->posMin();
  posMax = shape->posMax();
  return true;
}

void GameCombatServices::AddShootHandlerInChildren(engine::GameObject& object, std::function<void()> handler) {
  // Reaches only the Shootables present at this moment; one added later needs another call. Each
  // gets its own copy of the handler, and the tokens are not kept, so this service offers no way
  // to remove them.
  for (Shootable* s : object.GetComponentsInChildren<Shootable>(true))
    s->onShoot.Subscribe([handler](const engine::Vec3&) { handler(); });
}

std::unique_ptr<CombatServices::ShotSubscription> GameCombatServices::SubscribeShoot(
    engine::GameObject& object, std::function<void(const engine::Vec3&)> handler) {
  Shootable* s = object.GetComponent<Shootable>();
  // Unlike the shape setters this adds no Shootable, so callers must be ready for a null
  // subscription.
  if (!s) return nullptr;
  return std::make_unique<ShootableSubscription>(*s, std::move(handler));
}

bool GameCombatServices::FHasShootable(engine::GameObject& object) { return object.GetComponent<Shootable>() != nullptr; }

bool GameCombatServices::FFakeShoot(engine::GameObject& object) {
  Shootable* s = object.GetComponent<Shootable>();
  if (!s) return false;
  s->FakeOnShoot();
  return true;
}

bool GameCombatServices::FHasFight() { return CombatManager::instance != nullptr; }
MData* GameCombatServices::ActorAtGridPosition(int32_t cell) {
  return CombatManager::instance ? CombatManager::instance->ActorAtGridPosition(cell) : nullptr;
}
int32_t GameCombatServices::EmptySpace(const std::string& column, const std::string& row) {
  // There is no check for a running fight here, so the 0 promised outside combat has to come from
  // CombatManager itself.
  return CombatManager::EmptySpace(column, row);
}
// This and the other description calls are static and need no CombatManager instance, so scripts
// can describe a fight before it runs. InitFight has to come first, since the others have no
// effect without a description.
void GameCombatServices::InitFight(const std::string& waa) { CombatManager::InitFight(waa); }
void GameCombatServices::SetWinScript(const std::string& script, const std::optional<std::string>& state) {
  CombatManager::SetWinScript(script, state);
}
void GameCombatServices::SetLoseScript(const std::string& script, const std::optional<std::string>& state) {
  CombatManager::SetLoseScript(script, state);
}
void GameCombatServices::SetRunawayScript(const std::string& script, const std::optional<std::string>& state) {
  CombatManager::SetRunawayScript(script, state);
}
void GameCombatServices::SetWinSound(const std::string& sound) { CombatManager::SetWinSound(sound); }
void GameCombatServices::SetLoseSound(const std::string& sound) { CombatManager::SetLoseSound(sound); }
void GameCombatServices::AddCombatant(const std::string& actor, int32_t cell) { CombatManager::AddCombatant(actor, cell); }
void GameCombatServices::AddCombatantProperty(int32_t cell, const std::string& key, const std::string& value) {
  CombatManager::AddCombatantProperty(cell, key, value);
}
void GameCombatServices::RemoveCombatantProperty(int32_t cell, const std::string& key) {
  CombatManager::RemoveCombatantProperty(cell, key);
}
void GameCombatServices::RemoveCombatant(const std::string& actor) { CombatManager::RemoveCombatant(actor); }
void GameCombatServices::StartFight() { CombatManager::StartFight(); }
bool GameCombatServices::FIsCombatStateActive() { return CombatState::isActive(); }
void GameCombatServices::ForceSurrender() { CombatState::ForceSurrender(); }

void GameCombatServices::TriggerSpeechBubble(bool fThought, engine::GameObject& target, const std::string& text,
                                             const engine::Vec3& offset, float timeout) {
  CombatSpeechBubble::Spawn(fThought, target.transform(), text, offset, timeout);
}
