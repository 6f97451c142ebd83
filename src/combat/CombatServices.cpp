/*
 * Answers combat requests while no real service is installed: queries report that nothing is
 * there, and requests are dropped. The pure virtual calls are covered by one shared null service,
 * and the shape, shake and bubble calls have defaults in the base class, which an implementation
 * inherits unless it overrides them. Many dropped requests pass through LogUnavailableOnce, whose
 * set of reported names is shared by both groups and emptied by an engine reset.
 */
#include "combat/CombatServices.h"

#include <set>

#include "engine/Log.h"
#include "engine/core/Resets.h"

namespace {

// No fight ever runs: descriptions and shakes are dropped, each kind logged once as not available
// yet, and handlers take nothing.
class NullCombatServices final : public CombatServices {
 public:
  bool FHasFight() override { return false; }
  MData* ActorAtGridPosition(int32_t) override { return nullptr; }
  // Zero is the interface's answer outside combat; -1 would mean that a fight is running but has
  // no empty cell.
  int32_t EmptySpace(const std::string&, const std::string&) override { return 0; }
  void InitFight(const std::string&) override { LogUnavailableOnce("InitFight"); }
  void SetWinScript(const std::string&, const std::optional<std::string>&) override { LogUnavailableOnce("SetWinScript"); }
  void SetLoseScript(const std::string&, const std::optional<std::string>&) override { LogUnavailableOnce("SetLoseScript"); }
  void SetRunawayScript(const std::string&, const std::optional<std::string>&) override { LogUnavailableOnce("SetRunawayScript"); }
  void SetWinSound(const std::string&) override { LogUnavailableOnce("SetWinSound"); }
  void SetLoseSound(const std::string&) override { LogUnavailableOnce("SetLoseSound"); }
  void AddCombatant(const std::string&, int32_t) override { LogUnavailableOnce("AddCombatant"); }
  void AddCombatantProperty(int32_t, const std::string&, const std::string&) override { LogUnavailableOnce("AddCombatantProperty"); }
  void RemoveCombatantProperty(int32_t, const std::string&) override { LogUnavailableOnce("RemoveCombatantProperty"); }
  void RemoveCombatant(const std::string&) override { LogUnavailableOnce("RemoveCombatant"); }
  void StartFight() override { LogUnavailableOnce("StartFight"); }
  // GameCombatServices forwards its three handlers to this one and the two below, so changing an
  // answer here also changes the installed service.
  bool HandleCommand(MEvalContext&, MCommand&) override { return false; }
  bool HandleCommandButtonDescription(MEvalContext&, MCommand&) override { return true; }
  bool HandleCommandActionButtonDescription(MEvalContext&, MCommand&) override { return true; }
  bool FIsCombatStateActive() override { return false; }
  void ForceSurrender() override {}
  void Shake(float, float, int32_t) override { LogUnavailableOnce("Shake"); }
};

class StillShaker final : public CombatServices::CameraShaker {
 public:
  engine::Vec3 DposUpdateShake() const override { return {0, 0, 0}; }
};

std::set<std::string> s_reported;
// Registered during static initialization, after the set it clears has been constructed. Following
// a reset each operation can warn once more.
const bool s_resetReported = engine::Resets::Register([] { s_reported.clear(); });

}  // namespace

// Returns a real object, not null, so a camera can add its offset every frame without a check.
std::unique_ptr<CombatServices::CameraShaker> CombatServices::NewCameraShake() {
  return std::make_unique<StillShaker>();
}

void CombatServices::LogUnavailableOnce(const std::string& operation) {
  (void)s_resetReported;
  // insert reports true in second only for a new name. Two calls with "Shake" therefore log on the
  // first and stay silent on the second.
  if (s_reported.insert(operation).second)
    engine::Log::Warning("Combat: " + operation + " is not available yet; the request is dropped");
}

void CombatServices::SetShootablePoly(engine::GameObject&, const std::vector<engine::Vec2>&) {
  LogUnavailableOnce("SetShootablePoly");
}
void CombatServices::SetShootableTriangles(engine::GameObject&, const std::vector<engine::Vec2>&,
                                           const std::vector<int>&, engine::Vec2) {
  LogUnavailableOnce("SetShootableTriangles");
}
bool CombatServices::FHasShootableInChildren(engine::GameObject&) { return false; }
bool CombatServices::FShootableLocalBounds(engine::GameObject&, engine::Vec2&, engine::Vec2&) { return false; }
void CombatServices::AddShootHandlerInChildren(engine::GameObject&, std::function<void()>) {}
std::unique_ptr<CombatServices::ShotSubscription> CombatServices::SubscribeShoot(
    engine::GameObject&, std::function<void(const engine::Vec3&)>) {
  return nullptr;
}
bool CombatServices::FHasShootable(engine::GameObject&) { return false; }
bool CombatServices::FFakeShoot(engine::GameObject&) { return false; }
void CombatServices::TriggerSpeechBubble(bool, engine::GameObject&, const std::string&, const engine::Vec3&, float) {
  LogUnavailableOnce("TriggerSpeechBubble");
}

CombatServices& CombatServices::Null() {
  // Built on the first call and shared by all callers, which works because the class has no data
  // members.
  static NullCombatServices s_null;
  return s_null;
}
