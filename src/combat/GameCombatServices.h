#pragma once
// Combat's answer to CombatServices for the parts of combat that exist: the camera shake and the
// shootable shapes of elements. The
// fight itself is not built here, so every fight question keeps the null service's answer
// ("no fight").

#include "combat/CombatServices.h"

class GameCombatServices : public CombatServices {
 public:
  bool FHasFight() override { return Null().FHasFight(); }
  MData* ActorAtGridPosition(int32_t cell) override { return Null().ActorAtGridPosition(cell); }
  int32_t EmptySpace(const std::string& column, const std::string& row) override {
    return Null().EmptySpace(column, row);
  }
  void InitFight(const std::string& waa) override { Null().InitFight(waa); }
  void SetWinScript(const std::string& script, const std::optional<std::string>& state) override {
    Null().SetWinScript(script, state);
  }
  void SetLoseScript(const std::string& script, const std::optional<std::string>& state) override {
    Null().SetLoseScript(script, state);
  }
  void SetRunawayScript(const std::string& script, const std::optional<std::string>& state) override {
    Null().SetRunawayScript(script, state);
  }
  void SetWinSound(const std::string& sound) override { Null().SetWinSound(sound); }
  void SetLoseSound(const std::string& sound) override { Null().SetLoseSound(sound); }
  void AddCombatant(const std::string& actor, int32_t cell) override { Null().AddCombatant(actor, cell); }
  void AddCombatantProperty(int32_t cell, const std::string& key, const std::string& value) override {
    Null().AddCombatantProperty(cell, key, value);
  }
  void RemoveCombatantProperty(int32_t cell, const std::string& key) override {
    Null().RemoveCombatantProperty(cell, key);
  }
  void RemoveCombatant(const std::string& actor) override { Null().RemoveCombatant(actor); }
  void StartFight() override { Null().StartFight(); }
  bool HandleCommand(MEvalContext& ctx, MCommand& cmd) override { return Null().HandleCommand(ctx, cmd); }
  bool HandleCommandButtonDescription(MEvalContext& ctx, MCommand& cmd) override {
    return Null().HandleCommandButtonDescription(ctx, cmd);
  }
  bool HandleCommandActionButtonDescription(MEvalContext& ctx, MCommand& cmd) override {
    return Null().HandleCommandActionButtonDescription(ctx, cmd);
  }
  bool FIsCombatStateActive() override { return Null().FIsCombatStateActive(); }
  void ForceSurrender() override { Null().ForceSurrender(); }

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
};
