#include "combat/CombatServices.h"

namespace {

// No fight ever runs: descriptions are dropped and handlers take nothing.
class NullCombatServices final : public CombatServices {
 public:
  bool FHasFight() override { return false; }
  MData* ActorAtGridPosition(int32_t) override { return nullptr; }
  int32_t EmptySpace(const std::string&, const std::string&) override { return 0; }
  void InitFight(const std::string&) override {}
  void SetWinScript(const std::string&, const std::optional<std::string>&) override {}
  void SetLoseScript(const std::string&, const std::optional<std::string>&) override {}
  void SetRunawayScript(const std::string&, const std::optional<std::string>&) override {}
  void SetWinSound(const std::string&) override {}
  void SetLoseSound(const std::string&) override {}
  void AddCombatant(const std::string&, int32_t) override {}
  void AddCombatantProperty(int32_t, const std::string&, const std::string&) override {}
  void RemoveCombatantProperty(int32_t, const std::string&) override {}
  void RemoveCombatant(const std::string&) override {}
  void StartFight() override {}
  bool HandleCommand(MEvalContext&, MCommand&) override { return false; }
  bool HandleCommandButtonDescription(MEvalContext&, MCommand&) override { return true; }
  bool HandleCommandActionButtonDescription(MEvalContext&, MCommand&) override { return true; }
  bool FIsCombatStateActive() override { return false; }
  void ForceSurrender() override {}
  void Shake(float, float, int32_t) override {}
};

class StillShaker final : public CombatServices::CameraShaker {
 public:
  engine::Vec3 DposUpdateShake() const override { return {0, 0, 0}; }
};

}  // namespace

std::unique_ptr<CombatServices::CameraShaker> CombatServices::NewCameraShake() {
  return std::make_unique<StillShaker>();
}

CombatServices& CombatServices::Null() {
  static NullCombatServices s_null;
  return s_null;
}
