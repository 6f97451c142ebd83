// The player's turn in the demo's Gravel Boys fight, played through the platform's keyboard,
// mouse and game controller: the action bar, the AP line, the target cursor, DO IT and the skill
// and item scripts it runs; and the effects tray after eating beans in the fight.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "combat/actions/CombatActionButton.h"
#include "combat/actions/CombatActionGrid.h"
#include "combat/effects/EffectsTray.h"
#include "combat/fight/CombatManager.h"
#include "combat/fight/CombatState.h"
#include "combat/overlays/CombatActorDisplay.h"
#include "combat/shooting/Shootable.h"
#include "data/records/MActor.h"
#include "data/records/MEffect.h"
#include "data/store/ModelManager.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/ScenarioFixture.h"
#include "script/ScriptContext.h"
#include "ui/GulText.h"

namespace {

using scenario::GameScenario;
using State = CombatManager::State;

const std::string kNbsp = "\u00A0";

class PlayerTurn : public GameScenario {
 protected:
  void SetUp() override {
    engine::SdlInputTesting::AllowBackgroundControllerInput();  // a headless window never has the focus
    GameScenario::SetUp();
    ASSERT_NO_FATAL_FAILURE(NewGameWithoutTheClass());
    MPlayer& player = MPlayer::instance();
    player.SetString("class", "gunslinger");
    // What the class chooser's confirmation gives, and a pistol and beans for the fight.
    for (const char* skill : {"attack_melee", "attack_ranged", "hold", "giveup", "hex", "haymaker"})
      player.AddSkill(skill, 1);
    player.AddItem("six_shooter", 1, TFN::True);
    player.AddItem("beans", 2, TFN::False);
    WaaServices::Instance().TeleportWithPoint("cinder_flats", {300, 0, 150}, false);
    ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_flats"); }, 1500)) << Stack();
    CloseDialogs();
    Frames(5);
  }

  // The Gravel Boys stand still: only the player acts.
  void StartFight() {
    ScriptContext ctx("gravel_boys", "fight", &MPlayer::instance(), nullptr, nullptr, false);
    ASSERT_FALSE(ctx.isError);
    ctx.RunState("fight");
    for (int cell : {11, 12}) CombatManager::AddCombatantProperty(cell, "ai", "");
    ASSERT_TRUE(RunUntil([&] { return cm() && cm()->state() == State::PlayerInput && AreaReady("c_desert"); }, 2000))
        << Stack();
    Frames(2);
  }
  CombatManager* cm() const { return CombatManager::instance; }
  MActor* At(int cell) const { return cm() ? cm()->ActorAtGridPosition(cell) : nullptr; }
  std::string Selected() const {
    CombatActionButton* cab = CombatActionButton::selected();
    return cab ? cab->action_id : "";
  }
  CombatActionButton* ButtonFor(const std::string& id) const {
    for (const auto& ref : CombatActionButton::all())
      if (CombatActionButton* cab = ref.get(); cab && cab->action_id == id) return cab;
    return nullptr;
  }
  std::string ApLine() const { return cm()->totalApText ? cm()->totalApText->text() : ""; }
  std::string Caption() const { return cm()->doItButtonActionText ? cm()->doItButtonActionText->text() : ""; }
  void ClickButton(const std::string& id) {
    CombatActionButton* cab = ButtonFor(id);
    ASSERT_NE(cab, nullptr) << id;
    auto* rect = cab->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr) << id;
    ClickRect(*rect);
  }
  void ClickDoIt() {
    auto* rect = cm()->doItButton->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    ClickRect(*rect);
  }
  // The player's turn after this one: every other actor stands still.
  bool NextPlayerInput(int32_t turnBefore) {
    return RunUntil([&] { return cm()->state() == State::PlayerInput && cm()->iTurnCur() > turnBefore; }, 1200);
  }
  void Pad(const std::string& button) {
    pad->SetButton(button, true);
    Frames(2);
    pad->SetButton(button, false);
    Frames(2);
  }

  static int32_t Stacks(const std::string& effect) {
    const int32_t* n = MPlayer::instance().effects.Find(effect);
    return n ? *n : 0;
  }

  // Window pixels of a box around a window point that match a test.
  static int Count(engine::Vec2 at, int half, const std::function<bool(engine::Pixel)>& match) {
    engine::Renderer* renderer = engine::RenderPipeline::renderer();
    int n = 0;
    for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
      for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x)
        if (x >= 0 && x < scenario::kWidth && y >= 0 && y < scenario::kHeight && match(renderer->ReadPixel(x, y))) ++n;
    return n;
  }
  // The window point of a canvas point (canvas pixels, y up).
  static engine::Vec2 WindowOfCanvas(engine::Vec3 p) {
    const engine::Vec2 canvas = engine::Canvas::renderSize();
    return {p.x * scenario::kWidth / canvas.x, (canvas.y - p.y) * scenario::kHeight / canvas.y};
  }
  // The window point of an interface rectangle's corner (0 lower left, 2 upper right) or middle (-1).
  static engine::Vec2 WindowOfRect(engine::RectTransform& rect, int corner) {
    engine::Vec3 c[4];
    rect.GetWorldCorners(c);
    return WindowOfCanvas(corner < 0 ? (c[0] + c[2]) * 0.5f : c[corner]);
  }

  std::unique_ptr<engine::SdlInputTesting::VirtualController> pad;
};

TEST_F(PlayerTurn, ByKeysTheSkillIsChosenTheCursorMovedAndDoItHitsTheTarget) {
  ASSERT_NO_FATAL_FAILURE(StartFight());
  ASSERT_TRUE(cm()->actorCur() && cm()->actorCur()->isPlayer);
  EXPECT_EQ(ApLine(), "You" + kNbsp + "have 2" + kNbsp + "Action" + kNbsp + "Points.");
  // The basic attacks first, giving up last; the pistol's icon on the ranged attack.
  std::vector<std::string> order;
  for (CombatActionButton* cab : cm()->skillActionGrid->buttons()) order.push_back(cab->action_id);
  EXPECT_EQ(order, (std::vector<std::string>{"attack_melee", "attack_ranged", "hold", "hex", "haymaker", "giveup"}));
  EXPECT_TRUE(ButtonFor("haymaker")->isEnabled()) << "the haymaker wants both points";
  EXPECT_EQ(cm()->itemActionGrid->actionCount(), 1) << "the beans; the six-shooter is no combat item";
  EXPECT_FLOAT_EQ(cm()->itemsLabel->color().a, 1.0f);
  EXPECT_FLOAT_EQ(cm()->playerActionGroup->alpha, 1.0f);
  EXPECT_TRUE(cm()->playerActionGroup->interactable);
  EXPECT_EQ(Selected(), "attack_melee");
  EXPECT_EQ(Caption(), "HIT");

  Key("Right");
  EXPECT_EQ(Selected(), "attack_ranged");
  EXPECT_EQ(Caption(), "SHOOT");
  Key("Left");
  EXPECT_EQ(Selected(), "attack_melee");

  // The first fights show the help on DO IT and no cost.
  EXPECT_TRUE(cm()->doItButtonFirstThreeFights->activeSelf());
  EXPECT_FALSE(cm()->doItButtonApText->gameObject().activeSelf());

  ASSERT_EQ(cm()->gridposPlayerTarget(), 11) << "the first enemy is the first target";
  Key("Tab");  // the next cell holding an acceptable target
  EXPECT_EQ(cm()->gridposPlayerTarget(), 12);
  Key("J");  // the target cursor one column left: the middle of the row
  EXPECT_EQ(cm()->gridposPlayerTarget(), 11);
  Key("L");  // and right again: the back of the row
  EXPECT_EQ(cm()->gridposPlayerTarget(), 12);
  Key("L");
  EXPECT_EQ(cm()->gridposPlayerTarget(), 12) << "the back column is the edge";
  EXPECT_TRUE(At(12)->GetBool(CombatManager::KEY_IS_TARGET_ACTOR));
  const int32_t hp11 = At(11)->hp(), hp12 = At(12)->hp();
  Key("Return");
  ASSERT_TRUE(RunUntil([&] { return cm()->state() == State::PlayerInput && At(12)->hp() < hp12; }, 600));
  const int32_t hp12After = At(12)->hp();  // the punch lands where the cursor was
  EXPECT_EQ(At(11)->hp(), hp11);
  EXPECT_EQ(cm()->actorCur()->GetStr(CombatManager::KEY_PREVIOUS_ACTION), "attack_melee");

  // One point left: the player acts again, with the last action selected and its last target.
  EXPECT_EQ(ApLine(), "You" + kNbsp + "have 1" + kNbsp + "Action" + kNbsp + "Point.");
  EXPECT_FALSE(ButtonFor("haymaker")->isEnabled()) << "with one point left the haymaker is disabled";
  EXPECT_EQ(Selected(), "attack_melee");
  EXPECT_EQ(cm()->gridposPlayerTarget(), 12);
  const int32_t turn = cm()->iTurnCur();
  Key("Return");
  // Out of points: the turn ends and the next one starts with them restored.
  ASSERT_TRUE(NextPlayerInput(turn)) << static_cast<int>(cm()->state());
  EXPECT_LT(At(12)->hp(), hp12After);
  EXPECT_EQ(ApLine(), "You" + kNbsp + "have 2" + kNbsp + "Action" + kNbsp + "Points.");
}

TEST_F(PlayerTurn, TheApLineCountsThePointsAndShowsOnlyWhereTheyMatter) {
  ASSERT_NO_FATAL_FAILURE(StartFight());
  struct Row {
    const char* what;
    bool player;
    int32_t maxap, ap;
    bool shown;
    std::string text;
  };
  const std::string have = "You" + kNbsp + "have ";
  const Row rows[] = {
      {"points", true, 2, 3, true, have + "3" + kNbsp + "Action" + kNbsp + "Points."},
      {"one point", true, 2, 1, true, have + "1" + kNbsp + "Action" + kNbsp + "Point."},
      {"none", true, 2, 0, true, have + "no" + kNbsp + "Action" + kNbsp + "Points" + kNbsp + "left."},
      {"below none", true, 2, -2, true, have + "no" + kNbsp + "Action" + kNbsp + "Points" + kNbsp + "left."},
      {"the player with a single point at most", true, 1, 1, true, have + "1" + kNbsp + "Action" + kNbsp + "Point."},
      {"another actor with more than one", false, 2, 2, true, have + "2" + kNbsp + "Action" + kNbsp + "Points."},
      {"another actor with one at most", false, 1, 1, false, ""},
  };
  for (const Row& r : rows) {
    MActor actor("someone", StringMap{});
    actor.isPlayer = r.player;
    actor.maxap(r.maxap);
    actor.ap(r.ap);
    cm()->UpdateApLine(&actor);
    EXPECT_EQ(cm()->totalApText->gameObject().activeSelf(), r.shown) << r.what;
    if (r.shown) {
      EXPECT_EQ(ApLine(), r.text) << r.what;
    }
  }
}

TEST_F(PlayerTurn, ByPointerTheButtonTheBodyAndDoItAndTheEndTurnButton) {
  MPlayer::instance().SetInt(CombatManager::KEY_FIGHT_COUNTER, 3);  // past the first three fights
  ASSERT_NO_FATAL_FAILURE(StartFight());
  EXPECT_FALSE(cm()->doItButtonFirstThreeFights->activeSelf());
  EXPECT_TRUE(cm()->doItButtonApText->gameObject().activeSelf());
  EXPECT_EQ(cm()->doItButtonApText->text(), "(1 AP)");
  ClickButton("attack_ranged");
  EXPECT_EQ(Selected(), "attack_ranged");
  ClickButton("attack_melee");
  EXPECT_EQ(Selected(), "attack_melee");
  // A click on the body of the Gravel Boy in cell 12 targets him.
  engine::GameObject* body = cm()->ActorBody(At(12)->GetStr(MActor::ACTORID_KEY));
  ASSERT_NE(body, nullptr);
  Shootable* shape = body->GetComponentInChildren<Shootable>();
  ASSERT_NE(shape, nullptr);
  Shoot(*shape);
  EXPECT_EQ(cm()->gridposPlayerTarget(), 12);
  const int32_t hp12 = At(12)->hp();
  ClickDoIt();
  ASSERT_TRUE(RunUntil([&] { return cm()->state() == State::PlayerInput && At(12)->hp() < hp12; }, 600));

  // "Hold" ends the turn with a point still left.
  ClickButton("hold");
  EXPECT_EQ(Caption(), "END TURN");
  EXPECT_FALSE(cm()->doItButtonApText->gameObject().activeSelf()) << "a free action shows no cost";
  const int32_t turn = cm()->iTurnCur();
  ClickDoIt();
  ASSERT_TRUE(RunUntil([&] { return cm()->state() != State::PlayerInput && cm()->state() != State::PlayerAction; }, 600));
  EXPECT_FLOAT_EQ(cm()->playerActionGroup->alpha, 0.5f) << "outside the player's input the bar is dimmed";
  EXPECT_FALSE(cm()->playerActionGroup->blocksRaycasts);
  EXPECT_EQ(cm()->actorPlayer()->ap(), 1) << "the turn ended by the button, not by running out";
  ASSERT_TRUE(NextPlayerInput(turn));
}

TEST_F(PlayerTurn, ByControllerThePadChoosesTargetsAndActs) {
  pad = std::make_unique<engine::SdlInputTesting::VirtualController>();
  ASSERT_TRUE(pad->attached());
  ASSERT_NO_FATAL_FAILURE(StartFight());
  Pad("dpright");
  EXPECT_EQ(Selected(), "attack_ranged");
  Pad("dpleft");
  EXPECT_EQ(Selected(), "attack_melee");
  pad->SetAxis("rightx", 1.0f);
  Frames(2);
  pad->SetAxis("rightx", 0.0f);
  Frames(2);
  EXPECT_EQ(cm()->gridposPlayerTarget(), 12);
  const int32_t hp12 = At(12)->hp();
  Pad("a");
  ASSERT_TRUE(RunUntil([&] { return At(12)->hp() < hp12; }, 600));
  pad->Detach();
}

TEST_F(PlayerTurn, OncePerFightSkillsAndConsumablesFollowTheirRulesAndTheTrayShowsTheEffect) {
  ASSERT_NO_FATAL_FAILURE(StartFight());
  // The hex, once a fight.
  ClickButton("hex");
  EXPECT_TRUE(cm()->fAvailableDoIt());
  EXPECT_EQ(cm()->apCostDoIt(), 1);
  ClickDoIt();
  ASSERT_TRUE(RunUntil([&] { return cm()->state() == State::PlayerInput && Selected() == "hex"; }, 600));
  EXPECT_FALSE(ButtonFor("hex")->isEnabled());
  EXPECT_FALSE(cm()->fAvailableDoIt()) << "the used skill cannot be done again this fight";
  EXPECT_FALSE(cm()->doItButton->IsInteractable());

  // Beans: one can fewer on use, and the player is well fed.
  ASSERT_EQ(MPlayer::instance().CItem("beans"), 2);
  ClickButton("beans");
  EXPECT_EQ(Caption(), "EAT");
  const int32_t turn = cm()->iTurnCur();
  // A click and a key in the same frame act once.
  cm()->OnDoItButton();
  cm()->OnDoItButton();
  EXPECT_EQ(MPlayer::instance().CItem("beans"), 1);
  ASSERT_TRUE(NextPlayerInput(turn));
  EXPECT_TRUE(MPlayer::instance().effects.Contains("well_fed"));
  EXPECT_TRUE(ButtonFor("hex") && !ButtonFor("hex")->isEnabled()) << "still used in the next turn";

  EffectsTray* tray = engine::SceneGraph::instance().FindObjectOfType<EffectsTray>();
  ASSERT_NE(tray, nullptr);
  ASSERT_EQ(tray->buttons().size(), 1u);
  EffectTrayButton* etb = tray->buttons().front().get();
  EXPECT_EQ(etb->effectid, "well_fed");
  EXPECT_FALSE(tray->hidden());
  MEffect* effect = ModelManager::GetEffect("well_fed");
  Link* link = etb->GetComponentInChildren<Link>();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->href, "literal:" + effect->StrFullDescription(Stacks("well_fed")));
  EXPECT_FALSE(etb->countObject->activeSelf()) << "no number for a single stack";

  // The last can: more stacks show their number; the button of the item is gone.
  ClickButton("beans");
  ClickDoIt();
  EXPECT_EQ(MPlayer::instance().CItem("beans"), 0);
  ASSERT_TRUE(RunUntil([&] { return cm()->state() == State::PlayerInput; }, 120)) << "a point is left";
  Frames(2);
  EXPECT_EQ(ButtonFor("beans"), nullptr);
  const int32_t stacks = Stacks("well_fed");
  ASSERT_EQ(stacks, 2);
  EXPECT_TRUE(etb->countObject->activeSelf());
  EXPECT_EQ(etb->countText->text(), "2");
  EXPECT_EQ(link->href, "literal:" + effect->StrFullDescription(stacks));
}

TEST_F(PlayerTurn, APardnerUnderThePlayersHandGetsItsOwnSkillsAtLevelOne) {
  // The pardner who takes orders stands in cell 1, so it acts before the player in cell 5.
  MPlayer::instance().SetInt(MPlayer::KEY_PARDNER_LEVEL, 1);
  MPlayer::instance().SetInt(MPlayer::KEY_PARDNER_INDEX, 1);
  ASSERT_NO_FATAL_FAILURE(StartFight());
  MActor* pardner = cm()->actorCur();
  ASSERT_TRUE(pardner && !pardner->isPlayer && pardner->isPlayerControlled());
  EXPECT_EQ(pardner->GetStr("skills"), "attack_ranged,hold");
  std::vector<std::string> order;
  for (CombatActionButton* cab : cm()->skillActionGrid->buttons()) order.push_back(cab->action_id);
  EXPECT_EQ(order, (std::vector<std::string>{"attack_ranged", "hold"}));
  EXPECT_EQ(cm()->itemActionGrid->actionCount(), 0) << "the player's items are the player's";
  EXPECT_FLOAT_EQ(cm()->itemsLabel->color().a, 0.5f) << "an empty item grid dims its label";
  EXPECT_EQ(ButtonFor("attack_ranged")->level, 1);
  EXPECT_EQ(ButtonFor("attack_ranged")->apCost, 1);
  EXPECT_EQ(ButtonFor("hold")->apCost, 1) << "a pardner's skill costs 1 unless it says otherwise";
  EXPECT_EQ(ApLine(), "You" + kNbsp + "have 2" + kNbsp + "Action" + kNbsp + "Points.");

  // Unknown ids and skills without a script get no button, next time the bar is built.
  pardner->SetString("skills", "nosuchskill,muscle,hold");
  ClickButton("hold");
  ClickDoIt();
  ASSERT_TRUE(RunUntil([&] { return cm()->state() == State::PlayerInput && cm()->actorCur()->isPlayer; }, 600));
  const int32_t turn = cm()->iTurnCur();
  ClickButton("hold");
  ClickDoIt();
  ASSERT_TRUE(RunUntil([&] { return cm()->state() == State::PlayerInput && cm()->iTurnCur() > turn; }, 300));
  ASSERT_EQ(cm()->actorCur(), pardner);
  order.clear();
  for (CombatActionButton* cab : cm()->skillActionGrid->buttons()) order.push_back(cab->action_id);
  EXPECT_EQ(order, (std::vector<std::string>{"hold"}));
}

TEST_F(PlayerTurn, APictureOfThePlayersTurnShowsTheBarTheApLineAndTheTargetMarker) {
  ASSERT_NO_FATAL_FAILURE(StartFight());
  ASSERT_TRUE(RunUntil([&] { return !RenderServices::Instance().FIsFading(); }, 300));
  DrawFrame();
  engine::Renderer* renderer = engine::RenderPipeline::renderer();
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(renderer->SavePng(pictures + "/player_turn.png"));
  auto cream = [](engine::Pixel p) { return p.r > 200 && p.g > 190 && p.b > 160; };
  auto orange = [](engine::Pixel p) { return p.r > 190 && p.g > 140 && p.g < 190 && p.b < 120; };
  auto red = [](engine::Pixel p) { return p.r > 150 && p.g < 60 && p.b < 60; };
  auto barBrown = [](engine::Pixel p) { return p.r < 80 && p.g < 60 && p.b < 40; };

  // Every skill button is drawn: its cream ground shows around the line-art icon.
  for (CombatActionButton* cab : cm()->skillActionGrid->buttons()) {
    SCOPED_TRACE(cab->action_id);
    auto* rect = cab->GetComponent<engine::RectTransform>();
    const engine::Vec2 lo = WindowOfRect(*rect, 0), hi = WindowOfRect(*rect, 2);
    const int half = static_cast<int>((hi.x - lo.x) * 0.5f) - 1;
    EXPECT_GT(Count(WindowOfRect(*rect, -1), half, cream), half * half) << "a quarter of the button or more";
  }
  // The selected button wears the highlight just above its top edge; the next one does not.
  auto topEdge = [&](CombatActionButton* cab) {
    auto* rect = cab->GetComponent<engine::RectTransform>();
    return engine::Vec2{WindowOfRect(*rect, -1).x, WindowOfRect(*rect, 2).y - 1};
  };
  EXPECT_GT(Count(topEdge(cm()->skillActionGrid->buttons()[0]), 1, orange), 2);
  EXPECT_EQ(Count(topEdge(cm()->skillActionGrid->buttons()[1]), 1, orange), 0);
  // DO IT is offered, in its own red, captioned by the action.
  EXPECT_TRUE(cm()->fAvailableDoIt());
  EXPECT_FALSE(cm()->doItDisabledOverlay->gameObject().activeSelf());
  auto* doIt = cm()->doItButton->GetComponent<engine::RectTransform>();
  EXPECT_GT(Count({WindowOfRect(*doIt, 0).x + 4, WindowOfRect(*doIt, -1).y}, 2, red), 15);
  // The AP line is written in the bar's right corner; the bar is dark around it.
  auto* apRect = cm()->totalApText->GetComponent<engine::RectTransform>();
  const engine::Vec2 apLo = WindowOfRect(*apRect, 0), apHi = WindowOfRect(*apRect, 2);
  int textPixels = 0;
  for (float x = apLo.x; x < apHi.x; x += 4) textPixels += Count({x, (apLo.y + apHi.y) * 0.5f}, 2, cream);
  EXPECT_GT(textPixels, 8);
  EXPECT_GT(Count({apLo.x - 8, (apLo.y + apHi.y) * 0.5f}, 2, barBrown), 10);
  // The target marker under the targeted Gravel Boy.
  MActor* target = At(cm()->gridposPlayerTarget());
  ASSERT_NE(target, nullptr);
  engine::GameObject* body = cm()->ActorBody(target->GetStr(MActor::ACTORID_KEY));
  auto* display = body ? body->GetComponentInChildren<CombatActorDisplay>(true) : nullptr;
  ASSERT_NE(display, nullptr);
  ASSERT_TRUE(display->targetIndicator->activeInHierarchy());
  EXPECT_GT(Count(WindowPoint(display->targetIndicator->transform().position()), 12, red), 10);
}

TEST_F(PlayerTurn, TheEffectsTrayKeepsItsClosedFlagAcrossASaveAndLoad) {
  EffectsTray* tray = engine::SceneGraph::instance().FindObjectOfType<EffectsTray>();
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->hidden()) << "nothing to show";
  const float yHidden = tray->transform().localPosition().y;
  MPlayer::instance().AddEffect("dusty");
  MPlayer::instance().effects.Set("no_such_effect", 1);  // no record: no button
  Frames(30);
  ASSERT_EQ(tray->buttons().size(), 1u);
  EXPECT_EQ(tray->buttons().front()->effectid, "dusty");
  EXPECT_FALSE(tray->closed());
  EXPECT_FALSE(tray->hidden());
  EXPECT_NEAR(tray->transform().localPosition().y, yHidden - tray->hideOffset, 0.01f) << "slid into view";
  const float xOpen = tray->transform().localPosition().x;

  // The menu tray's show/hide key closes and opens this tray with it.
  Key("Tab");
  EXPECT_TRUE(tray->closed());
  Key("Tab");
  EXPECT_FALSE(tray->closed());
  tray->ToggleOpenClosed();
  Frames(30);
  EXPECT_TRUE(tray->closed());
  EXPECT_NEAR(tray->transform().localPosition().x, xOpen - static_cast<float>(tray->wButtons()), 0.01f);
  EXPECT_GT(tray->wButtons(), 0);
  EXPECT_TRUE(tray->effectCountText->gameObject().activeSelf());
  EXPECT_EQ(tray->effectCountText->text(), "1");
  ASSERT_TRUE(SavedGame::Save());

  MPlayer::instance().SetBool(EffectsTray::KEY_EFFECTS_CLOSED, false);
  ASSERT_TRUE(SavedGame::LoadFile(newGameId));
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("cinder_flats"); }, 1500)) << Stack();
  Frames(10);
  EXPECT_TRUE(MPlayer::instance().GetBool(EffectsTray::KEY_EFFECTS_CLOSED));
  tray = engine::SceneGraph::instance().FindObjectOfType<EffectsTray>();
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->closed()) << "the tray of the loaded game starts closed";

  // Losing the last effect hides it again.
  MPlayer::instance().RemoveAllEffects();
  Frames(30);
  EXPECT_TRUE(tray->hidden());
  EXPECT_TRUE(tray->buttons().empty());
}

}  // namespace
