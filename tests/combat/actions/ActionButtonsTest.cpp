// The action buttons of a player's turn without a running fight: moving the selection between
// buttons of two grids by their positions, the favourite skills put first and last, and what a
// description script makes of a button for a target.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "combat/CombatComponents.h"
#include "combat/actions/CombatActionButton.h"
#include "combat/actions/CombatActionGrid.h"
#include "combat/fight/CombatManager.h"
#include "data/player/MPlayer.h"
#include "data/records/MActor.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "script/ScriptLanguage.h"
#include "script/ScriptServices.h"

namespace {

// Drives button selection, navigation, sorting and script results through hand-built grids, with
// game data and a script language in place but no fight started. SetUp loads the records that
// skill lookups need. Each test then builds a grid before its buttons, because a button is
// parented to the grid's action parent, and reads the outcome from the selected button, the grid's
// order or the button's own state. The selection, the list of buttons and the player outlive a
// single table row, so the rows reset what they depend on before each check.
class ActionButtons : public ::testing::Test {
 protected:
  ScriptLanguage language;
  // Must stay below language: members are built in order of declaration and destroyed in reverse,
  // so the language exists for as long as the scope holds its address.
  engine::ServiceScope<ScriptServices> scriptScope{&language};

  void SetUp() override {
    // A fatal failure here leaves SetUp at once and the test body is then not run, so no test
    // works on half-loaded records.
    for (const char* file : {"static_data", "data", "house"})
      ASSERT_TRUE(ModelLoader::FTryLoadFile(std::string(GULCH_CONTENT_DIR) + "/resources/game/" + file + ".json", false));
    // Raised once after the last file, so the three files count as one load.
    ModelManager::Instance().IncrementLoadCount();
  }
  void TearDown() override { engine::SceneGraph::instance().FlushDestroyed(); }

  // A grid whose action parent is its child "row".
  CombatActionGrid* MakeGrid(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    engine::GameObject* row = engine::GameObject::Create("row", &go->transform());
    auto* grid = go->AddComponent<CombatActionGrid>();
    // Has to be set before any button is made: MakeButton takes this transform as the new button's
    // parent.
    grid->actionParent = &row->transform();
    return grid;
  }
  // A button under the grid at a position, with a highlight and a disabled overlay.
  CombatActionButton* MakeButton(CombatActionGrid& grid, const std::string& id, float x, float y) {
    engine::GameObject* go = engine::GameObject::Create(id, grid.actionParent.get());
    // Neither the grids nor their rows are moved after creation, so the local positions of buttons
    // in two grids can be compared as if they lay in one plane.
    go->transform().SetLocalPosition({x, y, 0});
    engine::GameObject* highlight = engine::GameObject::Create("highlight", &go->transform());
    engine::GameObject* disabled = engine::GameObject::Create("disabled", &go->transform());
    disabled->SetActive(false);
    auto* cab = go->AddComponent<CombatActionButton>();
    cab->selectionHighlight = highlight->AddComponent<engine::Image>();
    cab->disabledOverlay = disabled->AddComponent<engine::Image>();
    // Starts off, so a highlight found active later was switched on by a selection.
    highlight->SetActive(false);
    cab->action_id = id;
    return cab;
  }
  // Follows the grid's own order rather than positions, so a sort shows up even when all the
  // buttons lie at the same point.
  static std::vector<std::string> Order(const CombatActionGrid& grid) {
    std::vector<std::string> out;
    for (CombatActionButton* cab : grid.buttons()) out.push_back(cab->action_id);
    return out;
  }
};

// Two grids side by side, rows of unequal length:
//   skills: a(0,0) b(60,0) c(120,0)      items: f(200,0)
//           d(30,-60) e(90,-60)                 g(200,-60)
//           h(61,-0.5) sits just right of b, half a unit lower
TEST_F(ActionButtons, NavigationFollowsTheButtonsPositionsAcrossGrids) {
  CombatActionGrid* skills = MakeGrid("skills");
  CombatActionGrid* items = MakeGrid("items");
  std::map<std::string, CombatActionButton*> at;
  // The order of this list is also the child order, which settles ties: b has to be made before c
  // for the "up from e" row.
  for (auto [id, x, y] : std::vector<std::tuple<const char*, float, float>>{
           {"a", 0, 0}, {"b", 60, 0}, {"c", 120, 0}, {"d", 30, -60}, {"e", 90, -60}})
    at[id] = MakeButton(*skills, id, x, y);
  at["f"] = MakeButton(*items, "f", 200, 0);
  at["g"] = MakeButton(*items, "g", 200, -60);

  struct Row {
    const char* what;
    const char* from;
    NavDirection dir;
    const char* to;
  };
  // The offsets behind the answers: down from c, e is 30 to the side, g 80 and d 90, so e wins. Up
  // from e, b and c are both 30 to the side. Right from d, b is only 30 ahead but 60 off the line,
  // while e is 60 ahead and exactly on it. Right from f finds nothing, since g has the same x and
  // is not ahead.
  const Row rows[] = {
      {"right along a row", "a", NavDirection::Right, "b"},
      {"right from the last skill reaches the item grid", "c", NavDirection::Right, "f"},
      {"right from the rightmost button keeps it", "f", NavDirection::Right, "f"},
      {"down into a shorter row takes the nearest in line", "a", NavDirection::Down, "d"},
      {"down from the row's end takes the button below-left", "c", NavDirection::Down, "e"},
      {"up with two equally near buttons takes the first in child order", "e", NavDirection::Up, "b"},
      {"right in the lower row goes along it before up", "d", NavDirection::Right, "e"},
      {"left from the lower row's first goes to the row above", "d", NavDirection::Left, "a"},
      {"up from the top row keeps it", "a", NavDirection::Up, "a"},
      {"left from an item goes back to the skills", "g", NavDirection::Left, "e"},
      {"none does nothing", "b", NavDirection::None, "b"},
  };
  for (const Row& r : rows) {
    // Selecting afresh keeps a row independent of where the one before it ended.
    CombatActionButton::SetSelected(at[r.from]);
    CombatActionGrid::TryNavigate(r.dir);
    ASSERT_NE(CombatActionButton::selected(), nullptr) << r.what;
    EXPECT_EQ(CombatActionButton::selected()->action_id, r.to) << r.what;
  }

  // Within a unit sideways the nearer ahead wins; beyond it, the one more in line.
  CombatActionButton* h = MakeButton(*skills, "h", 61, -0.5f);
  // h joins only after the table because it is 29 to the side of e where b is 30, and would take
  // the "up from e" row. Here h is 61 ahead and b 60; half a unit sideways does not count against
  // h, so distance alone decides.
  CombatActionButton::SetSelected(at["a"]);
  CombatActionGrid::TryNavigate(NavDirection::Right);
  EXPECT_EQ(CombatActionButton::selected(), at["b"]) << "b is nearer and h only half a unit off the line";
  // Now h is 59 ahead against b's 60, but 1.5 off the line, so b wins with its offset of 0.
  h->transform().SetLocalPosition({59, -1.5f, 0});
  CombatActionButton::SetSelected(at["a"]);
  CombatActionGrid::TryNavigate(NavDirection::Right);
  EXPECT_EQ(CombatActionButton::selected(), at["b"]) << "h is nearer but more than a unit off the line";
  // Only the sideways offset changes from the case before, which pins the result on the one-unit
  // limit.
  h->transform().SetLocalPosition({59, -0.5f, 0});
  CombatActionButton::SetSelected(at["a"]);
  CombatActionGrid::TryNavigate(NavDirection::Right);
  EXPECT_EQ(CombatActionButton::selected(), h) << "h is nearer and within a unit of the line";
}

// Both buttons share one counter, so it counts changes of selection whichever button gains it:
// none to b, b to b, then b to a gives 1, 1, 2.
TEST_F(ActionButtons, SelectionMovesTheHighlightAndCallsTheSelectHandlerOncePerChange) {
  CombatActionGrid* skills = MakeGrid("skills");
  CombatActionButton* a = MakeButton(*skills, "a", 0, 0);
  CombatActionButton* b = MakeButton(*skills, "b", 60, 0);
  int calls = 0;
  for (CombatActionButton* cab : {a, b}) cab->actionSelect = [&calls](CombatActionButton*) { ++calls; };
  // Without a selection, navigation starts from the first grid's first button.
  CombatActionGrid::TryNavigate(NavDirection::Right);
  EXPECT_EQ(CombatActionButton::selected(), b);
  // One call, not two: a is just the starting point and is not itself selected on the way to b.
  EXPECT_EQ(calls, 1);
  CombatActionButton::SetSelected(b);
  EXPECT_EQ(calls, 1) << "selecting the selected button again calls nothing";
  CombatActionButton::SetSelected(a);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(a->selectionHighlight->gameObject().activeSelf());
  EXPECT_FALSE(b->selectionHighlight->gameObject().activeSelf());
  // A destroyed selection reads as none.
  engine::Destroy(&a->gameObject());
  // Destruction is deferred, so the flush is needed before the selection and the list are checked.
  engine::SceneGraph::instance().FlushDestroyed();
  EXPECT_EQ(CombatActionButton::selected(), nullptr);
  EXPECT_EQ(CombatActionButton::all().size(), 1u);
}

TEST_F(ActionButtons, FavouriteSkillsGoFirstAndLastByThePlayersLists) {
  // For first and last, nullopt leaves the player's key absent so that the default list applies,
  // while a string is stored as the player's own list.
  struct Row {
    const char* what;
    std::optional<std::string> first, last;
    std::vector<std::string> expect;
  };
  const std::vector<std::string> added = {"hex", "giveup", "attack_ranged", "hold", "attack_melee"};
  // In the last row only the comma splits the lists, so " giveup" keeps its space and matches no
  // button. hold and hex go first, attack_melee goes last, and giveup and attack_ranged stay
  // between them in the order they were added.
  const Row rows[] = {
      {"the defaults", std::nullopt, std::nullopt, {"attack_melee", "attack_ranged", "hex", "hold", "giveup"}},
      {"an empty last list moves nothing to the end", std::nullopt, std::string(""),
       {"attack_melee", "attack_ranged", "hex", "giveup", "hold"}},
      {"both lists empty leave the order", std::string(""), std::string(""), added},
      {"the player's own lists, untrimmed", std::string("hold,hex"), std::string("attack_melee, giveup"),
       {"hold", "hex", "giveup", "attack_ranged", "attack_melee"}},
  };
  for (const Row& r : rows) {
    MPlayer& player = MPlayer::instance();
    // The player is a shared instance that still holds the previous row's lists; without the
    // removal a nullopt row would not see the defaults.
    player.RemoveKey(CombatActionGrid::KEY_FIRST_COMBAT_SKILLS);
    player.RemoveKey(CombatActionGrid::KEY_LAST_COMBAT_SKILLS);
    if (r.first) player.SetString(CombatActionGrid::KEY_FIRST_COMBAT_SKILLS, *r.first);
    if (r.last) player.SetString(CombatActionGrid::KEY_LAST_COMBAT_SKILLS, *r.last);
    CombatActionGrid* grid = MakeGrid("skills");
    for (const std::string& id : added) MakeButton(*grid, id, 0, 0);
    grid->AutoSortCombatSkills();
    EXPECT_EQ(Order(*grid), r.expect) << r.what;
    grid->Clear();
    // Checked with no flush in between: a cleared grid has to count as empty at once.
    EXPECT_EQ(grid->actionCount(), 0) << r.what;
    EXPECT_EQ(grid->firstButton(), nullptr) << r.what;
  }
}

// The demo's skills: "attack_melee" has no description script, "attack_ranged" says a line and
// forbids a corpse, "haymaker" disables itself for good when the actor has under 2 points.
TEST_F(ActionButtons, DescriptionScriptsWriteTheTextAndForbidTheAction) {
  engine::GameObject* host = engine::GameObject::Create("manager");
  host->AddComponent<CombatManager>();
  CombatActionGrid* grid = MakeGrid("skills");
  MActor me("player", StringMap{});
  me.SetString("name", "Tess");
  me.SetInt("ap", 2);
  MActor boy("gravel_boy", StringMap{});
  boy.SetString("name", "Gravel Boy");
  // Same id and name as the living boy, so a different answer for this target comes from the
  // corpse flag alone.
  MActor corpse("gravel_boy", StringMap{});
  corpse.SetString("name", "Gravel Boy");
  corpse.SetInt("corpse", 1);

  auto button = [&](const char* id) {
    CombatActionButton* cab = MakeButton(*grid, id, 0, 0);
    cab->skill = ModelManager::GetSkill(id);
    cab->level = 1;
    return cab;
  };
  CombatActionButton* melee = button("attack_melee");
  CombatActionButton* ranged = button("attack_ranged");
  CombatActionButton* haymaker = button("haymaker");
  // Stops here if a record is missing, since the checks below mean nothing for a button without
  // its skill.
  ASSERT_TRUE(melee->skill && ranged->skill && haymaker->skill);

  CombatActionButton::UpdateAllStates(&me, &boy);
  EXPECT_EQ(melee->description.value_or(""), "Hit @target.name@ with whatever is in your hand.")
      << "without a script the record's text stands, substituted only where it is shown";
  EXPECT_EQ(melee->buttonText.value_or(""), "HIT");
  EXPECT_TRUE(melee->isAllowed());
  EXPECT_TRUE(melee->FIsTargetOK(&me, &corpse)) << "no script: every target";
  EXPECT_EQ(ranged->description.value_or(""), "Take a shot at Gravel Boy.");
  EXPECT_TRUE(ranged->isAllowed());
  EXPECT_TRUE(haymaker->isAllowed());

  // Updates this one button for a new target; the text is rebuilt, with the script's reason added
  // on a line of its own.
  ranged->UpdateState(&me, &corpse);
  EXPECT_EQ(ranged->description.value_or(""), "Take a shot at Gravel Boy.\nNo sense wasting lead on the dead.")
      << "the first disabling reason follows the text";
  EXPECT_FALSE(ranged->isAllowed());
  EXPECT_TRUE(ranged->isEnabled()) << "forbidden for this target only";
  EXPECT_FALSE(ranged->FIsTargetOK(&me, &corpse));
  // Asks about the living boy while the button still describes the corpse, so the unchanged text
  // below shows that the check writes nothing back.
  EXPECT_TRUE(ranged->FIsTargetOK(&me, &boy));
  EXPECT_EQ(ranged->description.value_or(""), "Take a shot at Gravel Boy.\nNo sense wasting lead on the dead.")
      << "a target check leaves the description";
  // Being forbidden lasts only until the next update: with an acceptable target the button is
  // allowed again.
  ranged->UpdateState(&me, &boy);
  EXPECT_TRUE(ranged->isAllowed());

  me.SetInt("ap", 1);
  // One point is below the script's limit of 2. Restoring the points afterwards rules out the
  // actor's state as the reason the button stays disabled.
  haymaker->UpdateState(&me, &boy);
  EXPECT_FALSE(haymaker->isEnabled());
  EXPECT_TRUE(haymaker->fDisabledByScript());
  me.SetInt("ap", 2);
  haymaker->UpdateState(&me, &corpse);
  EXPECT_FALSE(haymaker->isEnabled()) << "a super-disabled button stays disabled for the rest of its life";

  // A force-disabled button never rejects a target.
  ranged->forceDisabled = true;
  EXPECT_TRUE(ranged->FIsTargetOK(&me, &corpse));
  // This target was allowed before the flag was set, so the flag alone accounts for the button
  // being disabled.
  ranged->UpdateState(&me, &boy);
  EXPECT_FALSE(ranged->isEnabled());
  CombatActionButton::ClearAll();
  EXPECT_TRUE(CombatActionButton::all().empty());
}

}  // namespace
