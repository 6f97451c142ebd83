#pragma once
// What the rest of the game asks of combat: the running fight's grid, the fight description that
// scripts build, the fight's command handlers, the combat state and the camera shake.
// GameCombatServices implements it through the classes named per method (CombatManager,
// CombatState, CameraShake); until the composition root installs it, the null service answers
// "no fight".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ServiceSlot.h"

namespace engine {
class GameObject;
}

class MData;
class MEvalContext;
class MCommand;

class CombatServices : public engine::ServiceSlot<CombatServices> {
 public:
  virtual ~CombatServices() = default;

  // CombatManager::instance exists: a fight is running.
  virtual bool FHasFight() = 0;
  // CombatManager: the combat actor record on a grid cell (1 to 18), or none.
  virtual MData* ActorAtGridPosition(int32_t cell) = 0;
  // CombatManager: a random empty cell near the hints on the current side; -1 when none, 0 outside combat.
  virtual int32_t EmptySpace(const std::string& column, const std::string& row) = 0;

  // CombatManager's fight description (no effect without one, except InitFight).
  virtual void InitFight(const std::string& waa) = 0;
  virtual void SetWinScript(const std::string& script, const std::optional<std::string>& state) = 0;
  virtual void SetLoseScript(const std::string& script, const std::optional<std::string>& state) = 0;
  virtual void SetRunawayScript(const std::string& script, const std::optional<std::string>& state) = 0;
  virtual void SetWinSound(const std::string& sound) = 0;
  virtual void SetLoseSound(const std::string& sound) = 0;
  virtual void AddCombatant(const std::string& actor, int32_t cell) = 0;
  virtual void AddCombatantProperty(int32_t cell, const std::string& key, const std::string& value) = 0;
  virtual void RemoveCombatantProperty(int32_t cell, const std::string& key) = 0;
  virtual void RemoveCombatant(const std::string& actor) = 0;
  virtual void StartFight() = 0;

  // CombatManager::HandleCommand (the fight's scripts), CombatButton and CombatActionButton
  // description handlers.
  virtual bool HandleCommand(MEvalContext& ctx, MCommand& cmd) = 0;
  virtual bool HandleCommandButtonDescription(MEvalContext& ctx, MCommand& cmd) = 0;
  virtual bool HandleCommandActionButtonDescription(MEvalContext& ctx, MCommand& cmd) = 0;

  // CombatState exists on the stack and has neither ended nor been popped; CombatManager's
  // ForceSurrender.
  virtual bool FIsCombatStateActive() = 0;
  virtual void ForceSurrender() = 0;

  // CameraShake::instance->Shake; direction 0 horizontal, 1 vertical, 2 random.
  virtual void Shake(float scale, float duration, int32_t direction) = 0;

  // A camera's own shake: its owner adds DposUpdateShake to the camera's position each frame.
  class CameraShaker {
   public:
    virtual ~CameraShaker() = default;
    virtual engine::Vec3 DposUpdateShake() const = 0;
  };
  // A new CameraShake owned by the caller; it becomes the one that Shake shakes. Without combat
  // the shake never moves.
  virtual std::unique_ptr<CameraShaker> NewCameraShake();
  // Shootable, the pointer hit-test shape of the object (made on the object when missing):
  // SetShootablePoly sets an outline in the object's local plane; SetShootableTriangles the
  // points at each index scaled by scale, as triangles.
  virtual void SetShootablePoly(engine::GameObject& object, const std::vector<engine::Vec2>& points);
  virtual void SetShootableTriangles(engine::GameObject& object, const std::vector<engine::Vec2>& points,
                                     const std::vector<int>& indices, engine::Vec2 scale);
  // Whether a Shootable lies on the object or below it.
  virtual bool FHasShootableInChildren(engine::GameObject& object);
  // The bounds, in the object's own plane, of the Shootable on the object itself; false (and the
  // bounds untouched) when it has none.
  virtual bool FShootableLocalBounds(engine::GameObject& object, engine::Vec2& posMin, engine::Vec2& posMax);
  // Adds the handler to the shot callbacks of every Shootable on the object and below it.
  virtual void AddShootHandlerInChildren(engine::GameObject& object, std::function<void()> handler);
  // A subscription to the shots of one Shootable: it ends when destroyed, or with the Shootable.
  class ShotSubscription {
   public:
    virtual ~ShotSubscription() = default;
  };
  // Calls the handler with the world point of every shot of the object's own Shootable while the
  // returned subscription lives; none when the object carries no Shootable.
  virtual std::unique_ptr<ShotSubscription> SubscribeShoot(engine::GameObject& object,
                                                           std::function<void(const engine::Vec3&)> handler);
  // Whether the object itself carries a Shootable.
  virtual bool FHasShootable(engine::GameObject& object);
  // Shootable::FakeOnShoot on the object's own Shootable; false when it carries none.
  virtual bool FFakeShoot(engine::GameObject& object);
  // A new bubble from the main component's speech-bubble (or thought-bubble) template with that
  // timeout, showing the text above the object offset by the world offset
  // (CombatSpeechBubble::Trigger).
  virtual void TriggerSpeechBubble(bool fThought, engine::GameObject& target, const std::string& text,
                                   const engine::Vec3& offset, float timeout);

  // The service in force until one is installed.
  static CombatServices& Null();

 protected:
  // What a stand-in says, once per operation, about a feature that is not built yet.
  static void LogUnavailableOnce(const std::string& operation);
};
