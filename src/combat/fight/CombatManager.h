#pragma once
// The director of one fight. Its static half is the fight description that scripts build
// (InitFight, AddCombatant, the labels and sounds) and that outlives the fight. The component is
// made by the combat state from "prefabs/ui/combat_manager" once the fight's area has loaded: it
// binds the area's grid cells "grid_1".."grid_18", places the described combatants as actor
// records (copies of the data's) with a body and an overlay each, answers which actor stands on
// a cell, and reports the outcome through onCompleteCombat. While it lives it is
// CombatManager::instance.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

class MActor;
class MData;

namespace engine {
class GameObject;
}

enum class CombatResult : int32_t { Nil = 0, Won = 1, Lost = 2, RanAway = 3 };

class CombatManager : public engine::Component {
 public:
  static constexpr const char* DEFAULT_WAAID = "c_desert";
  static constexpr const char* DEFAULT_WIN_STATE = "win";
  static constexpr const char* DEFAULT_LOSE_STATE = "lose";
  static constexpr const char* DEFAULT_RUNAWAY_STATE = "runaway";
  static constexpr const char* KEY_ISPARDNER = "ispardner";
  static constexpr const char* KEY_GRID_POSITION = "combatposition";
  static constexpr int32_t PLAYER_GRIDPOS = 5;
  static constexpr int32_t FIRST_ENEMY_GRIDPOS = 10;
  static constexpr int32_t LAST_GRIDPOS = 18;

  struct CombatantProperty {
    std::string key;
    std::optional<std::string> val;  // none removes the key when the actor is placed
  };
  struct CombatantDescription {
    int32_t gridpos = 0;
    std::string strActor;
    std::optional<std::vector<CombatantProperty>> properties;
  };
  struct CombatDescription {
    std::string waaid;
    std::optional<std::string> winscript, winscriptState, losescript, losescriptState, runawayscript,
        runawayscriptState;
    std::optional<std::string> winsound, losesound;
    std::vector<CombatantDescription> combatants;
  };

  // The turn states; this manager runs ReadyToStart (the grid and placement) and the end of a
  // fight; the turns between are the turn machine's.
  enum class State : int32_t {
    Nil = 0, ReadyToStart, OnStartFight, StartDelay, PrefightScript, NextTurn, NextSide, NextActor, Wake,
    NextEffect, HandleEffect, NextAction, AI, PlayerInput, PlayerAction, Sleep, EndActor, Done, Exit
  };

  // ---- The fight description (static) ----------------------------------------------------------
  static void InitFight(const std::optional<std::string>& strWaaid);
  static void AddCombatant(const std::string& strActor, int32_t gridpos);
  static void AddCombatantProperty(int32_t gridpos, const std::string& strKey, const std::optional<std::string>& strValue);
  static void RemoveCombatantProperty(int32_t gridpos, const std::string& strKey);
  static void RemoveCombatant(const std::string& strActor);
  static void SetWinScript(const std::optional<std::string>& strScript, const std::optional<std::string>& strState);
  static void SetLoseScript(const std::optional<std::string>& strScript, const std::optional<std::string>& strState);
  static void SetRunawayScript(const std::optional<std::string>& strScript, const std::optional<std::string>& strState);
  static void SetWinSound(const std::string& strSound);
  static void SetLoseSound(const std::string& strSound);
  // Opens the state "combat" when a description exists.
  static void StartFight();
  // "pardner_<id>_<level>", none without a pardner.
  static std::optional<std::string> StrActorPardner();

  static const CombatDescription* combatdesc() { return s_combatdesc.get(); }
  static std::optional<std::string> waaid();
  static std::optional<std::string> winscript();
  static std::optional<std::string> winscriptState();
  static std::optional<std::string> losescript();
  static std::optional<std::string> losescriptState();
  static std::optional<std::string> runawayscript();

  // ---- Cells -----------------------------------------------------------------------------------
  static bool FIsValidGridpos(int32_t gridpos) { return gridpos >= 1 && gridpos <= LAST_GRIDPOS; }
  // Cell of a column (0 back, 2 front) and row (0 top) on a side.
  static int32_t GridposFor(bool fPlayerSide, int32_t col, int32_t row) {
    return fPlayerSide ? 1 + col + 3 * row : 12 - col + 3 * row;
  }
  // A random empty cell near the hints on the side whose turn it is; -1 when none, and 0 with a
  // script error when no fight runs.
  static int32_t EmptySpace(const std::string& strCol, const std::string& strRow);
  // The same search on a given side.
  int32_t EmptySpaceOnSide(bool fPlayerSide, const std::string& strCol, const std::string& strRow);

  // ---- The running fight -----------------------------------------------------------------------
  static inline CombatManager* instance = nullptr;

  // Template fields: the body root, the generic body and the overlay template; start delay and
  // default end sounds for the turn machine.
  std::string actorRootPrefab, genericActorPrefab, actorInfoPrefab;
  float startDelay = 0.5f;
  std::string defaultWinSound, defaultLoseSound;

  engine::Event<CombatResult> onCompleteCombat;

  CombatManager();
  ~CombatManager() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

  void StartCombat();
  void OnUpdate();
  void ForceSurrender() { m_combatresultForce = CombatResult::Lost; }
  void SetState(State state);
  State state() const { return m_state; }
  void RefreshOptions() {}

  void SetupGridShootables();
  void PlaceActors();
  void PlaceActorAt(int32_t gridpos, const std::string& strActor, const std::vector<CombatantProperty>& aryCp);
  void CreateActorPrefab(MActor& actor, int32_t gridpos);
  void RemoveActorAt(int32_t gridpos, const MActor* actorPrev);
  MActor* ActorAtGridPosition(int32_t gridpos) const;
  bool FIsSpaceEmpty(int32_t gridpos) const { return ActorAtGridPosition(gridpos) == nullptr; }
  void SelectGridpos(int32_t gridpos);

  bool isCurrentSidePlayer() const { return m_fPlayerSideFirst == (m_iSideCur == 0); }
  MActor* actorPlayer() const { return m_actorPlayer; }
  const std::vector<std::shared_ptr<MActor>>& aryActorPlayerSide() const { return m_aryActorPlayerSide; }
  const std::vector<std::shared_ptr<MActor>>& aryActorEnemySide() const { return m_aryActorEnemySide; }
  // The body of a placed actor by its "actorid", or none.
  engine::GameObject* ActorBody(const std::string& actorid) const;
  // The grid element bound to a cell, or none.
  engine::GameObject* GridTileObject(int32_t gridpos) const;
  int32_t gridposPlayerTarget() const { return m_gridposPlayerTarget; }
  MData* combatNamespace() const { return m_dataCombatNamespace.get(); }
  // Runs a script at once in a combat context of the actor (the actor as "actor" and "me", the
  // fight's "combat" namespace, the combat commands first).
  void RunScript(const std::string& strScript, MActor& actor);

  static void ResetStatics();

 private:
  static inline std::unique_ptr<CombatDescription> s_combatdesc;

  State m_state = State::Nil;
  bool m_fPlayerSideFirst = true;
  int32_t m_iSideCur = -1;
  int32_t m_gridposPlayerTarget = -1;
  bool m_fTargetDirty = false;
  CombatResult m_combatresult = CombatResult::Nil;
  CombatResult m_combatresultForce = CombatResult::Nil;

  std::vector<std::shared_ptr<MActor>> m_aryActorPlayerSide, m_aryActorEnemySide;
  std::map<int32_t, std::shared_ptr<MActor>> m_mpGridposActor;
  std::map<std::string, std::shared_ptr<MActor>> m_mpActoridActorData;
  std::map<std::string, engine::Ref<engine::GameObject>> m_mpActoridActorGobj;
  std::map<int32_t, engine::Ref<engine::GameObject>> m_mpGridposGridtile;
  MActor* m_actorPlayer = nullptr;
  std::shared_ptr<MData> m_dataCombatNamespace;
};
