// The overlay over a combatant: markers, the health bar and the status icons, read from its
// record every frame.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/FixturePacks.h"
#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "combat/CombatComponents.h"
#include "combat/overlays/CombatActorDisplay.h"
#include "combat/overlays/HPBar.h"
#include "combat/overlays/StatusIndicator.h"
#include "combat/overlays/StatusIndicators.h"
#include "data/records/MActor.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "data/records/StatusEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextMesh.h"

namespace {

// Each test gets packs opened and data files loaded before it builds an overlay with MakeOverlay,
// binds a record through actor() and advances frames with Step. The display reads the bound record
// through a pointer, so a test can change the record after binding and see the result on the next
// Step.
class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FixturePacks::Open(std::string(GULCH_RUNTIME_DIR) + "/resources", std::string(GULCH_RUNTIME_DIR) + "/packs"));
    // A fatal assertion here returns from SetUp at the first file that does not load, and the test
    // body is then skipped.
    for (const char* file : {"static_data", "data", "house"})
      ASSERT_TRUE(ModelLoader::FTryLoadFile(std::string(GULCH_CONTENT_DIR) + "/resources/game/" + file + ".json", false));
    ModelManager::Instance().IncrementLoadCount();
    engine::RegisterRenderComponents();
    RegisterCombatComponents();
    SpriteLoader::InstallSpriteAssets();
  }
  void TearDown() override { FixturePacks::Close(); }
  // Runs one frame of fixed length, so results do not depend on the wall clock. Late updates come
  // after all updates, and destroyed objects are flushed last, so expectations read the settled
  // scene.
  void Step() {
    engine::Time::BeginFrame(1.0 / 60);
    engine::SceneGraph& sg = engine::SceneGraph::instance();
    sg.RunUpdate();
    sg.RunLateUpdate();
    sg.FlushDestroyed();
  }
  // The demo's overlay template on a body.
  CombatActorDisplay* MakeOverlay() {
    // The body is the overlay's parent, which lets a test turn the body through the display's
    // parent transform. A null result means the prefab or its component is absent, so callers
    // assert on it first.
    engine::GameObject* body = engine::GameObject::Create("body");
    engine::GameObject* info = PrefabLoader::Instantiate("prefabs/ui/combat_actor_info", &body->transform());
    return info ? info->GetComponent<CombatActorDisplay>() : nullptr;
  }
  // Values go in as strings, even the numeric ones. The caller must keep the returned record alive
  // for as long as a display is bound to it.
  static MActor Record(std::initializer_list<std::pair<const char*, const char*>> keys) {
    MActor a("test", StringMap{});
    for (const auto& [k, v] : keys) a.SetString(k, v);
    return a;
  }
};

TEST_F(Overlays, TheBarShowsForTheLivingAndScalesToTheirHealth) {
  CombatActorDisplay* display = MakeOverlay();
  ASSERT_NE(display, nullptr);
  HPBar* bar = display->HPBar.get();
  ASSERT_NE(bar, nullptr);
  // Taken before any record is bound, as the reference length: 7 of 10 must give a fill scale of
  // 0.7 * full.
  const float full = bar->scaleFull().x;
  ASSERT_GT(full, 0);
  struct Row {
    const char* what;
    const char *animate, *maxhp, *hp;
    bool fShown;
    float fraction;
  };
  // Health is clamped below but not above: -3 of 10 gives 0, while 15 of 10 gives 1.5. The -1 in
  // the hidden rows is a filler that is not compared.
  const Row rows[] = {
      {"7 of 10", "1", "10", "7", true, 0.7f},
      {"below 0 is empty", "1", "10", "-3", true, 0.0f},
      {"maxhp 1, hp 1 is full", "1", "1", "1", true, 1.0f},
      {"above maxhp draws longer", "1", "10", "15", true, 1.5f},
      {"maxhp 0 shows no bar", "1", "0", "5", false, -1},
      {"a prop that is not animate", "0", "10", "10", false, -1},
  };
  for (const Row& r : rows) {
    MActor actor = Record({{"animate", r.animate}, {"maxhp", r.maxhp}, {"hp", r.hp}});
    display->actor(&actor);
    Step();
    EXPECT_EQ(bar->gameObject().activeSelf(), r.fShown) << r.what;
    if (r.fShown) {
      EXPECT_NEAR(bar->fillTransform->localScale().x, r.fraction * full, 1e-4) << r.what;
    }
    // The record dies at the end of this pass, so the display must let go of it before then.
    display->actor(nullptr);
  }
}

TEST_F(Overlays, MarkersFollowTheRecordAndStayUpright) {
  CombatActorDisplay* display = MakeOverlay();
  ASSERT_NE(display, nullptr);
  MActor actor = Record({{"animate", "1"}, {"maxhp", "5"}, {"hp", "5"}});
  display->actor(&actor);
  EXPECT_FALSE(display->currentIndicator->activeSelf());
  EXPECT_FALSE(display->targetIndicator->activeSelf());
  actor.SetBool("__is_current_actor", true);
  Step();
  EXPECT_TRUE(display->currentIndicator->activeSelf());
  EXPECT_FALSE(display->targetIndicator->activeSelf());
  actor.SetBool("__is_target_actor", true);
  // The body tumbles; the markers do not.
  display->transform().parent()->SetLocalRotation(engine::Quat::Euler(0, 180, 40));
  Step();
  EXPECT_TRUE(display->targetIndicator->activeSelf());
  const engine::Quat q = display->currentIndicator->transform().rotation();
  // w is the cosine of half the rotation angle, so its square is 1 only when there is no rotation.
  // Squaring also accepts -q, which is the same rotation as q.
  EXPECT_NEAR(q.w * q.w, 1.0f, 1e-4) << "upright";
  // No Step follows: unbinding has to hide the marker at once.
  display->actor(nullptr);
  EXPECT_FALSE(display->currentIndicator->activeSelf()) << "no record, no marker";
}

TEST_F(Overlays, StatusIconsComeAndGoInRowsOfTwo) {
  const std::vector<StatusEffectInfo> effects = StatusEffects::effects();
  // Guards the indexes 0 to 2 used below, since the effects come from loaded data.
  ASSERT_GE(effects.size(), 3u);
  CombatActorDisplay* display = MakeOverlay();
  ASSERT_NE(display, nullptr);
  StatusIndicators* icons = display->statusIndicators.get();
  ASSERT_NE(icons, nullptr);
  MActor actor = Record({{"animate", "1"}, {"maxhp", "5"}, {"hp", "5"}});
  display->actor(&actor);
  actor.SetInt(effects[0].id, 2);
  actor.SetInt(effects[1].id, 1);
  actor.SetInt(effects[2].id, 4);
  Step();
  ASSERT_EQ(icons->icons().size(), 3u);
  // Both lambdas look the icon up afresh on each call, because the list changes size during the
  // test.
  auto pos = [&](size_t i) { return icons->icons()[i].xfm->localPosition(); };
  auto text = [&](size_t i) { return icons->icons()[i].text->text(); };
  EXPECT_EQ(text(0), "2");
  EXPECT_EQ(text(1), "1");
  EXPECT_EQ(text(2), "4");
  EXPECT_LT(pos(0).x, 0);
  EXPECT_GT(pos(1).x, 0);
  EXPECT_NEAR(pos(0).y, pos(1).y, 1e-3) << "the first row";
  EXPECT_NEAR(pos(2).x, 0, 1e-3) << "a last unpaired icon is centred";
  EXPECT_GT(pos(2).y, pos(0).y) << "rows grow upward";
  // A count change updates the text only.
  engine::Transform* second = icons->icons()[1].xfm.get();
  actor.SetInt(effects[1].id, 3);
  Step();
  EXPECT_EQ(icons->icons()[1].xfm.get(), second);
  EXPECT_EQ(text(1), "3");
  // The first effect ends: the other two share the first row.
  actor.SetInt(effects[0].id, 0);
  Step();
  ASSERT_EQ(icons->icons().size(), 2u);
  EXPECT_EQ(icons->icons()[0].effectid, effects[1].id);
  EXPECT_NEAR(pos(0).y, pos(1).y, 1e-3);
  EXPECT_LT(pos(0).x, 0);
}

TEST_F(Overlays, AStandaloneIndicatorTakesAnEffectAndAValue) {
  engine::GameObject* go = engine::GameObject::Create("indicator");
  auto* ind = go->AddComponent<StatusIndicator>();
  auto* rend = go->AddComponent<engine::SpriteRenderer>();
  engine::GameObject* t = engine::GameObject::Create("value", &go->transform());
  auto* text = t->AddComponent<engine::TextMesh>();
  // The references are wired by hand here, as no prefab supplies them.
  ind->iconRenderer = rend;
  ind->valueText = text;
  const std::string id = StatusEffects::effects().front().id;
  ind->statusEffect(id);
  ASSERT_NE(rend->sprite, nullptr);
  // Clearing the sprite makes a reload visible: if the second call did any work, the sprite would
  // be set again.
  rend->sprite = nullptr;
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ind->statusEffect(upper);
  EXPECT_EQ(rend->sprite, nullptr) << "the same id in another case does nothing";
  ind->statusValue(5);
  EXPECT_EQ(text->text(), "5");
}

}  // namespace
