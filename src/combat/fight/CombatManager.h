#pragma once
// The director of one fight. Its static half is the fight description that scripts build
// (InitFight, AddCombatant, the labels and sounds) and that outlives the fight. The component is
// made by the combat state from "prefabs/ui/combat_manager" once the fight's area has loaded: it
// binds the area's grid cells "grid_1".."grid_18", places the described combatants as actor
// records (copies of the data's) with a body and an overlay each, answers which actor stands on
// a cell, and reports the outcome through onCompleteCombat. While it lives it is
// CombatManager::instance.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/StatusEffects.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

class CombatActionButton;
class CombatActionGrid;
class MActor;
class MCommand;
class MItem;
class MData;
class MEvalContext;

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine
class CombatSpeechBubble;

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

  // The turn states. Each combat turn visits both sides and, on each, every cell in ascending
  // order; each living actor wakes, handles its status effects, acts (again while a script asks
  // for it) and sleeps. Scripts are queued, never run from inside a state change.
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
  // The pop text over actors, the target marker and the target's description.
  engine::TemplateHandle poptextPrefab;
  engine::TemplateHandle targetIndicatorPrefab;
  engine::Ref<engine::Text> targetDescriptionText;
  // The end panel, its won and lost variants, and what it hides while it shows.
  engine::Ref<engine::GameObject> endCombat, endCombatWin, endCombatLose;
  std::vector<engine::Ref<engine::GameObject>> endCombatHide;
  // The projectile template fired when a script names none (or none that exists).
  std::string defaultProjectilePrefab;
  // Added to the depth of the goals of MOVETOTARGET, TELEPORTTOTARGET, MOVETOSPACE and
  // TELEPORTTOSPACE, so that the mover stands just in front.
  static constexpr float DEFAULT_MOVETOTARGET_Z_OFFSET = -5;

  engine::Event<CombatResult> onCompleteCombat;

  CombatManager();
  ~CombatManager() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

  // The most state changes one frame makes; a fight that would change state for ever (nobody
  // with a script, nobody to defeat) goes on in the next frame where it stopped.
  static constexpr int MAX_STATE_CHANGES_PER_FRAME = 256;
  static constexpr const char* PREFIGHT_SCRIPT = "c_prefight";
  static constexpr const char* DESCRIBE_TARGET_SCRIPT = "ui_desctarget";
  static constexpr const char* KEY_FIGHT_COUNTER = "__internal_fight_counter";
  static constexpr const char* KEY_IS_CURRENT_ACTOR = "__is_current_actor";
  static constexpr const char* KEY_IS_TARGET_ACTOR = "__is_target_actor";
  static constexpr const char* KEY_COVEREDBY = "coveredby";
  static constexpr const char* KEY_TARGET_IS_MULTIPLE = "multiple";
  static constexpr const char* KEY_DAMAGE_ELEMENT = "dialog_state.damageelement";
  static constexpr const char* KEY_DAMAGE_RANGE = "dialog_state.damagerange";
  static constexpr const char* KEY_DAMAGE_AMOUNT = "dialog_state.damageamount";
  static constexpr int32_t MAX_LEGITIMATE_SCORE = 1000;
  static constexpr int32_t UNDESIRABLE_TARGET_SCORE_OFFSET = 2000;

  using NScoreTarget = std::function<int32_t(MActor&)>;

  void StartCombat();
  void OnUpdate();
  void ForceSurrender() { m_combatresultForce = CombatResult::Lost; }
  void SetState(State state);
  State state() const { return m_state; }
  void RefreshOptions();
  CombatResult combatresult() const { return m_combatresult; }
  int32_t iTurnCur() const { return m_iTurnCur; }
  int32_t iActorCur() const { return m_iActorCur; }
  bool fPlayerSideFirst() const { return m_fPlayerSideFirst; }
  bool fShowDoItHelp() const { return m_fShowDoItHelp; }
  const std::string& strWinSound() const { return m_strWinSound; }
  const std::string& strLoseSound() const { return m_strLoseSound; }
  // The lines written to the combat log, oldest first.
  const std::vector<std::string>& logLines() const { return m_aryLogLine; }

  // ---- The turn machine ------------------------------------------------------------------------
  void UpdateState();
  // The end panel's button: leaves Done at once.
  void OnEndCombatButton();
  void UpdateEvents();
  void QueueScript(const std::string& strScript, MActor* actor, MData* dataTarget,
                   const std::optional<std::string>& strContextExtra = std::nullopt, MData* dataContextExtra = nullptr);
  void QueueScript(const std::string& strScript, std::shared_ptr<MEvalContext> ectx);
  void RunScript(const std::string& strScript, MActor* actor, MData* dataTarget,
                 const std::optional<std::string>& strContextExtra, MData* dataContextExtra);
  void RunScript(const std::string& strScript, std::shared_ptr<MEvalContext> ectx);
  std::shared_ptr<MEvalContext> EctxPrepare(MActor* actor, MData* dataTarget,
                                            std::function<bool(MEvalContext&, MCommand&)> handleCommand = nullptr);
  bool FIsEventQueueEmpty() const;
  void LogLine(const std::string& text);
  bool isPlayerSideDefeated() const;
  bool isEnemySideDefeated() const;
  MActor* actorCur() const { return ActorAtGridPosition(m_iActorCur); }
  bool isCurrentSideEnemy() const { return !isCurrentSidePlayer(); }
  bool fReadyForAction() const { return m_fReadyForAction; }

  // ---- Commands, targeting and cover -----------------------------------------------------------
  bool HandleCommand(MEvalContext& ectx, MCommand& cmd);
  int32_t ApplyDhp(MActor& actor, int32_t dHp);
  MActor* ActorCoverForActor(MActor* actor) const;
  void UpdateCover();
  MData* DataTarget(bool fTargetFriendly, const NScoreTarget& nScoreFn);
  MActor* ActorDefaultTarget(bool fTargetFriendly);
  void ClearTargets();
  void UpdateTargets();
  MData* dataTarget() const { return m_dataTarget.get(); }
  // The scoring function of a TARGET selection name; unknown names score at random.
  static NScoreTarget ScoreFnForName(const std::string& name);
  const std::string& targetDescription() const { return m_strTargetDescription; }
  // Cells showing a target marker, in ascending order; markers kept hidden for reuse.
  std::vector<int32_t> targetIndicatorCells() const;
  engine::GameObject* TargetIndicator(int32_t gridpos) const;
  size_t cTargetIndicatorsPooled() const { return m_aryGobjTargetDisplayHidden.size(); }
  // Shows the marker of a cell (made or taken from the pool at the cell's tile).
  void TargetGridpos(int32_t gridpos);
  void TargetActor(MActor& actor);
  // What a target description script says about a target, in a context of me and the target
  // whose handler only collects SAY.
  std::string StrDescribeTarget(const std::string& strScript, MActor* actorMe, MData* dataTarget);
  bool HandleCommandButtonDescription(MEvalContext& ectx, MCommand& cmd);
  // The player's target cursor moved by the interface's target keys (in PlayerInput). The
  // acceptance test of a target for the Next key belongs to the selected action; without one,
  // Next does nothing.
  void UpdateTargetCursor(const std::function<bool(MActor*)>& fIsTargetOK = nullptr);
  // The cell a cursor at a cell reaches with the four target keys (dx, dy of -1, 0 or 1).
  static int32_t GridposMoved(int32_t gridpos, int32_t dx, int32_t dy);
  // The first cell after a cell (wrapping from 18 to 1, one full cycle) whose actor the test
  // accepts; the cell itself when none is.
  int32_t GridposNextAccepted(int32_t gridpos, const std::function<bool(MActor*)>& fIsTargetOK) const;
  // One player action per stay in PlayerInput: true for the first ask, false for any later one
  // (a click and a key in the same frame) and outside PlayerInput.
  bool FTakePlayerAction();

  // Text over actors: a pop text over an actor's body (else its cell's tile), or at a point,
  // stacking with the other texts of its group; a bubble over an actor's body.
  void PopText(MActor* actor, const std::string& strText);
  void PopText(engine::Vec3 pos, const std::string& strText, int32_t nGroup);
  void Bubble(MActor* actor, const std::string& strText, float dT, engine::Vec3 dPos, bool fThought);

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
  // The actor on the cell of a placed actor's id, or none.
  MActor* PlacedActor(const std::string& actorid) const;

  // ---- The player's turn: the action bar and DO IT (combat/actions/CombatPlayerTurn.cpp) ---------
  static constexpr const char* KEY_PREVIOUS_ACTION = "__previous_action";
  static constexpr const char* KEY_PREFIX_USE_ONCE = "__combat_skill_used_once_";
  // Template fields of the bar; every one may be absent.
  engine::Ref<engine::CanvasGroup> playerActionGroup;
  engine::Ref<CombatActionGrid> skillActionGrid, itemActionGrid;
  engine::Ref<engine::Text> itemsLabel, totalApText;
  // Only the blank after the verb may break.
  std::string totalApFormat = "You\u00A0have {0}\u00A0Action\u00A0Point{1}.";
  std::string noApFormat = "You\u00A0have no\u00A0Action\u00A0Points\u00A0left.";
  engine::Ref<engine::Button> doItButton;
  engine::Ref<engine::Text> doItButtonActionText, doItButtonApText, actionDescriptionText;
  std::string doItButtonDefaultActionText = "DO IT";
  std::string doItButtonApCost = "({0} AP)";
  engine::Ref<engine::GameObject> doItButtonFirstThreeFights;
  engine::Ref<engine::Image> doItDisabledOverlay;

  void SetupActionButtons(MActor* actorCur);
  void ClearOptions();
  bool haveOptions() const;
  void OnCombatActionButton(CombatActionButton* cab);
  void UpdateCombatAction(CombatActionButton* cab);
  void SetupDoItButton(const std::optional<std::string>& strButtonText, const std::optional<std::string>& strAction,
                       int32_t apCost, bool fAvailable);
  void UpdateDoItButton();
  void OnDoItButton();
  void OnDoSkill(const std::string& strScript, MData* dataContext);
  void OnDoUseItem(const std::shared_ptr<MItem>& item);
  void SelectPreviousTarget(CombatActionButton* cab);
  // The line of the actor's action points, shown for the player and for actors with more than one.
  void UpdateApLine(MActor* actor);
  bool fAvailableDoIt() const { return m_fAvailableDoIt; }
  int32_t apCostDoIt() const { return m_apCostDoIt; }

  static void ResetStatics();

 private:
  // The turn machine's calls into the action bar: the bar's look for the state, the AP line, the
  // keys of the bar and the target cursor, and the refresh after the target display.
  void ShowActionBarForState();
  void UpdateActionBarKeys();
  void AfterTargetRefresh();
  void ReflectActionBar(engine::Reflector& r);

  static inline std::unique_ptr<CombatDescription> s_combatdesc;

  struct QueuedScript {
    std::string script;
    std::shared_ptr<MData> actor, target, extraData;  // kept alive while queued
    std::optional<std::string> extraName;
    std::shared_ptr<MEvalContext> ectx;
  };
  void ExitState(State prev, State next);
  void EnterState(State state);
  bool FTestDefeat();
  std::shared_ptr<MData> Keep(MData* data) const;
  std::vector<std::shared_ptr<MActor>>& SideFor(bool fPlayerSide) { return fPlayerSide ? m_aryActorPlayerSide : m_aryActorEnemySide; }
  bool FTargetSidePlayer(bool fTargetFriendly) const { return fTargetFriendly == isCurrentSidePlayer(); }
  void Damage(MEvalContext& ectx, MCommand& cmd, bool fSelf);
  void Target(MEvalContext& ectx, MCommand& cmd, bool fFriendly);
  void ReplaceMe(MEvalContext& ectx, MCommand& cmd);
  void LoopOverTargets(MEvalContext& ectx, MCommand& cmd);
  void PopTextCommand(MEvalContext& ectx, MCommand& cmd);
  void BubbleCommand(MEvalContext& ectx, MCommand& cmd, bool fThought);
  void AddActorProp(MEvalContext& ectx, MCommand& cmd);
  void RemoveActorProp(MEvalContext& ectx, MCommand& cmd);
  void ShowEndPanel(bool fShow);
  // Takes the target flags off every actor and every marker into the pool.
  void ClearTargetDisplay();

  State m_state = State::Nil;
  double m_tState = 0;
  int32_t m_iTurnCur = -1;
  int32_t m_iActorCur = -1;
  int32_t m_iActorSideMax = 10;
  std::optional<std::vector<StatusEffectInfo>> m_arySei;
  int32_t m_iEffectCur = -1;
  bool m_fReadyForAction = false;
  bool m_fShowDoItHelp = false;
  std::string m_strWinSound, m_strLoseSound;
  std::deque<QueuedScript> m_queueQs;
  std::vector<std::string> m_aryLogLine;
  std::shared_ptr<MData> m_dataTarget;
  // What the last TARGET chose, a multi-target record included: the display shows it until the
  // next TARGET or the next action.
  std::shared_ptr<MData> m_dataTargetShown;
  std::string m_strTargetDescription;
  std::map<int32_t, engine::Ref<engine::GameObject>> m_mpGridposGobjTargetIndicator;
  std::vector<engine::Ref<engine::GameObject>> m_aryGobjTargetDisplayHidden;
  std::optional<std::string> m_strbButtonDescription;
  bool m_fPlayerActionTaken = false;
  bool m_fBlurPushed = false;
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
  std::optional<std::string> m_strTextDoIt, m_strActionDoIt;
  int32_t m_apCostDoIt = 0;
  bool m_fAvailableDoIt = false;
};
