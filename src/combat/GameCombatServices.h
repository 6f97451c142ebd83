#pragma once
// Combat's answer to CombatServices: the fight description and the running fight's grid, the
// combat state, the camera shake and the shootable shapes of elements.

#include "combat/CombatServices.h"

class GameCombatServices : public CombatServices {
 public:
  // The fight: CombatManager's description API and running grid, CombatState's registration.
  bool FHasFight() override;
  MData* ActorAtGridPosition(int32_t cell) override;
  int32_t EmptySpace(const std::string& column, const std::string& row) override;
  void InitFight(const std::string& waa) override;
  void SetWinScript(const std::string& script, const std::optional<std::string>& state) override;
  void SetLoseScript(const std::string& script, const std::optional<std::string>& state) override;
  void SetRunawayScript(const std::string& script, const std::optional<std::string>& state) override;
  void SetWinSound(const std::string& sound) override;
  void SetLoseSound(const std::string& sound) override;
  void AddCombatant(const std::string& actor, int32_t cell) override;
  void AddCombatantProperty(int32_t cell, const std::string& key, const std::string& value) override;
  void RemoveCombatantProperty(int32_t cell, const std::string& key) override;
  void RemoveCombatant(const std::string& actor) override;
  void StartFight() override;
  // The fight's own commands and the action buttons' descriptions are not built yet: the null
  // service's answers.
  bool HandleCommand(MEvalContext& ctx, MCommand& cmd) override { return Null().HandleCommand(ctx, cmd); }
  bool HandleCommandButtonDescription(MEvalContext& ctx, MCommand& cmd) override {
    return Null().HandleCommandButtonDescription(ctx, cmd);
  }
  bool HandleCommandActionButtonDescription(MEvalContext& ctx, MCommand& cmd) override {
    return Null().HandleCommandActionButtonDescription(ctx, cmd);
  }
  bool FIsCombatStateActive() override;
  void ForceSurrender() override;

  // CameraShake::instance->Shake, when a camera that shakes exists.
  void Shake(float scale, float duration, int32_t direction) override;
  std::unique_ptr<CameraShaker> NewCameraShake() override;

  // The Shootable of an object, made when missing.
  void SetShootablePoly(engine::GameObject& object, const std::vector<engine::Vec2>& points) override;
  void SetShootableTriangles(engine::GameObject& object, const std::vector<engine::Vec2>& points,
                             const std::vector<int>& indices, engine::Vec2 scale) override;
  bool FHasShootableInChildren(engine::GameObject& object) override;
  bool FShootableLocalBounds(engine::GameObject& object, engine::Vec2& posMin, engine::Vec2& posMax) override;
  void AddShootHandlerInChildren(engine::GameObject& object, std::function<void()> handler) override;
  // The object's own Shootable, never made: its shots, presence and fake shot.
  std::unique_ptr<ShotSubscription> SubscribeShoot(engine::GameObject& object,
                                                   std::function<void(const engine::Vec3&)> handler) override;
  bool FHasShootable(engine::GameObject& object) override;
  bool FFakeShoot(engine::GameObject& object) override;
  // CombatSpeechBubble::Spawn.
  void TriggerSpeechBubble(bool fThought, engine::GameObject& target, const std::string& text,
                           const engine::Vec3& offset, float timeout) override;
};
