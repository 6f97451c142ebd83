// The character creator's shooting gallery: what each hit id does, the names drawn from their
// buckets and typed at the prompt, the Meat and its notification rail, the camera slide; the
// target rail's geometry and spawning with the demo's target templates; and the wanted poster.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/FixturePacks.h"
#include "combat/CombatComponents.h"
#include "combat/GameCreatorServices.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "ui/title/PlayerWantedPoster.h"
#include "combat/creator/ShootingGalleryTargetRail.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/Shootable.h"
#include "data/store/ModelManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderReflect.h"
#include "support/FakeDialogServices.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Runs the gallery and its target rail frame by frame with a small set of names and a fixed random
// seed, so that results can be bounded or named. A fixture builds the gallery, camera, rail and
// two buttons under one area; a test then calls OnHitShootable, or FakeOnShoot on a shape, and
// reads the outcome from the getters. Hit ids act at once, while movement and spawning need
// frames. Gallery() has to be called before the fixture's pointers are used. A frame is 1/64 s,
// which a double holds exactly.
constexpr double DT = 0.015625;

// Remembers the prompt that was asked for and answers it on request.
class PromptDialog final : public FakeDialogServices {
 public:
  std::string style, strDefault, text;
  std::function<void(const std::string&)> answer;
  // Keeps the callback without calling it, so the test decides when the player has finished
  // typing. Until a prompt is pushed, answer stays empty, and calling an empty std::function would
  // throw.
  void PushPrompt(const std::string& s, const std::string& d, const std::string& t,
                  std::function<void(const std::string&)> onFilled) override {
    style = s;
    strDefault = d;
    text = t;
    answer = std::move(onFilled);
  }
};

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The boys' and girls' names do not overlap, so a draw from the wrong bucket shows. The coyote
    // buckets hold one name apiece, which lets a test ask for exactly "Sage".
    ModelManager::Instance().Parse(R"({"buckets": {
        "last": ["Cobb", "Flint", "Tate"], "boy": ["Abe", "Hank"], "girl": ["Belle", "Mae"],
        "coyoteboy": ["Yip"], "coyotegirl": ["Sage"]}})",
                                   false);
    engine::RegisterRenderComponents();
    RegisterCombatComponents();
    ASSERT_TRUE(FixturePacks::Open(GULCH_RUNTIME_DIR "/resources", GULCH_RUNTIME_DIR "/packs"));
    // The draws of names and Meat come out the same on each run. The seed is set before the first
    // frame, so nothing that runs in a frame draws ahead of it.
    engine::Random::InitState(3);
    ClockState::instance();
    Frame();
  }
  void TearDown() override {
    // SetUp fills managers that are shared by the process and outlive the fixture, so they are
    // reset here before the next test fills them again.
    engine::Resets::RunAll();
  }
  void Frame() { driver.Step(DT); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // A gallery in an area of its own with a camera, a notification rail and two named buttons.
  CharacterCreatorShootingGallery& Gallery() {
    // The area is created switched off and activated only at the end, so that the names, prompts
    // and targets below are in place before the gallery and the rail first run.
    area = GameObject::Create("area", nullptr, false);
    cameraObject = GameObject::Create("camera", &area->transform());
    // The slide test depends on this position: x goes from 256 to 1024 and back, and y has to stay
    // at 200.
    cameraObject->transform().SetPosition({256, 200, -600});
    cameraObject->AddComponent<engine::Camera>();
    auto* g = GameObject::Create("gallery", &area->transform())->AddComponent<CharacterCreatorShootingGallery>();
    // A row holds the animal, the girls' bucket and the boys' bucket. After "female" and "coyote"
    // the name comes from %coyotegirl%; the first row serves while no animal is chosen.
    g->animalNames = {{"", "%girl%", "%boy%"}, {"coyote", "%coyotegirl%", "%coyoteboy%"}};
    g->lastNameBucket = "%last%";
    g->firstNamePrompt = "First?";
    g->lastNamePrompt = "Last?";
    rail = GameObject::Create("rail", &area->transform())->AddComponent<ShootingGalleryTargetRail>();
    rail->targets = {{"prefabs/gallery_duck", "duck"}};
    g->railRewardNotification = rail;
    g->rewardNotificationTargets = {{"prefabs/gallery_notice", "bullseye"}, {"prefabs/gallery_notice", "bullseye"}};
    for (const char* id : {"male", "play"}) {
      GameObject* b = GameObject::Create(id, &area->transform());
      b->AddComponent<Shootable>();
      b->AddComponent<NamedShootable>()->id = id;
    }
    // Records the outcomes in order: "play" adds true and "back" adds false. A second report of
    // the same hit would show as an extra entry.
    g->onFinished.Subscribe([this](bool f) { finished.push_back(f); });
    area->SetActive(true);
    // One frame is enough for the rail to hold a target, which the tests rely on when they read
    // liveTargets() right after this call.
    Frame();
    return *g;
  }

  engine::FrameDriver driver;
  // These pointers stay null until Gallery() runs. The scene owns the objects; the fixture never
  // deletes them.
  GameObject* area = nullptr;
  GameObject* cameraObject = nullptr;
  ShootingGalleryTargetRail* rail = nullptr;
  std::vector<bool> finished;
};

TEST_F(GalleryTest, EveryHitIdDoesWhatItSays) {
  CharacterCreatorShootingGallery& g = Gallery();
  const std::set<std::string> boys{"Abe", "Hank"}, girls{"Belle", "Mae"}, lasts{"Cobb", "Flint", "Tate"};
  // A new gallery draws its Meat from 500 up to 1249, the same range that the "dice" case checks
  // again after the reward has changed.
  EXPECT_GE(g.meatReward(), 500);
  EXPECT_LT(g.meatReward(), 1250);
  EXPECT_TRUE(lasts.count(g.lastName()));

  // The cases share one gallery and run in order, so some lean on earlier ones: "coyote" expects
  // the girl's name because "female" came before it, and "male" can only show that it clears the
  // animal because "coyote" had set one.
  struct Case {
    const char* id;
    std::function<void(CharacterCreatorShootingGallery&, int meatBefore)> check;
  } cases[] = {
      {"female",
       [&](auto& g, int) {
         EXPECT_TRUE(g.isCowgirl());
         EXPECT_TRUE(girls.count(g.firstName())) << g.firstName();
       }},
      {"coyote",
       [&](auto& g, int) {
         EXPECT_EQ(g.animal(), "coyote");
         EXPECT_EQ(g.firstName(), "Sage");
         EXPECT_EQ(g.fullName(), "Sage " + g.lastName());
       }},
      {"male",  // resets the animal set
       [&](auto& g, int) {
         EXPECT_FALSE(g.isCowgirl());
         EXPECT_EQ(g.animal(), std::nullopt);
         EXPECT_TRUE(boys.count(g.firstName())) << g.firstName();
       }},
      {"duck",
       [](auto& g, int before) {
         EXPECT_GE(g.meatReward() - before, 1);
         EXPECT_LE(g.meatReward() - before, 14);
       }},
      {"bullseye",
       [](auto& g, int before) {
         EXPECT_GE(g.meatReward() - before, 10);
         EXPECT_LE(g.meatReward() - before, 29);
       }},
      {"-300", [](auto& g, int before) { EXPECT_EQ(g.meatReward(), before - 300); }},
      {"25", [](auto& g, int before) { EXPECT_EQ(g.meatReward(), before + 25); }},
      {"nonsense", [](auto& g, int before) { EXPECT_EQ(g.meatReward(), before); }},
      {"dice",
       [](auto& g, int) {
         EXPECT_GE(g.meatReward(), 500);
         EXPECT_LT(g.meatReward(), 1250);
       }},
      {"play", [this](auto&, int) { EXPECT_EQ(finished, std::vector<bool>{true}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Read anew for each case, since the cases before it have already moved the Meat and the
    // checks compare the difference.
    const int before = g.meatReward();
    g.OnHitShootable(c.id);
    c.check(g, before);
  }
  EXPECT_FALSE(g.isActivated());
  // "play" has left the gallery inactive, so it is activated again to give "back" something to
  // leave.
  g.Activate();
  g.OnHitShootable("back");
  EXPECT_FALSE(g.isActivated());
  EXPECT_EQ(finished, (std::vector<bool>{true, false}));
}

TEST_F(GalleryTest, NamedShapesUnderTheAreaReachTheGalleryOnceEach) {
  CharacterCreatorShootingGallery& g = Gallery();
  g.OnHitShootable("female");
  // Goes through the shape itself instead of OnHitShootable, so it proves that the gallery listens
  // to the buttons under its area. "female" came first, otherwise the change to a cowboy could not
  // be seen.
  GameObject::Find("area/male")->GetComponent<Shootable>()->FakeOnShoot();
  EXPECT_FALSE(g.isCowgirl());
  // A rail's own target is reported through its rail only: 14 Meat at most, not twice.
  ASSERT_FALSE(rail->liveTargets().empty());
  const int before = g.meatReward();
  auto* target = rail->liveTargets().back().xfm->gameObject().GetComponent<Shootable>();
  ASSERT_NE(target, nullptr);
  // The rail and its targets also sit under the gallery's area. A duck is worth 1 to 14 Meat, so a
  // gain above 14 could come only from the same hit being counted twice.
  target->FakeOnShoot();
  EXPECT_GE(g.meatReward() - before, 1);
  EXPECT_LE(g.meatReward() - before, 14);
}

TEST_F(GalleryTest, TypedNamesStayForTheirGenderAndSetUntilNamesAreDrawnAgain) {
  PromptDialog dialog;
  // Puts the fake in place of the dialog service while the scope lives. It is declared after the
  // dialog and so ends first, leaving no service that points at a destroyed object.
  engine::ServiceScope<DialogServices> scope(&dialog);
  CharacterCreatorShootingGallery& g = Gallery();
  g.OnHitShootable("male");
  const std::string drawn = g.firstName();
  g.OnHitShootable("firstname");
  EXPECT_EQ(dialog.style, "prompt_charactername");
  EXPECT_EQ(dialog.strDefault, drawn);
  EXPECT_EQ(dialog.text, "First?");
  // Checked before the call below, because the callback is there only if the gallery really pushed
  // a prompt.
  ASSERT_TRUE(dialog.answer);
  dialog.answer("Zeke");
  EXPECT_EQ(g.fullName(), "Zeke " + g.lastName());
  g.OnHitShootable("lastname");
  EXPECT_EQ(dialog.text, "Last?");
  dialog.answer("Quarry");
  EXPECT_EQ(g.fullName(), "Zeke Quarry");
  // The other gender shows its own drawn names; the typed ones come back with the gender.
  g.OnHitShootable("female");
  EXPECT_NE(g.firstName(), "Zeke");
  g.OnHitShootable("male");  // a gender hit draws new names over the typed ones
  // "Zeke" and "Quarry" are in none of the buckets, so a name that differs from them must have
  // been drawn.
  EXPECT_NE(g.firstName(), "Zeke");
  EXPECT_NE(g.lastName(), "Quarry");
}

TEST_F(GalleryTest, TheNotificationTargetsRideTheRailFrom2000Meat) {
  CharacterCreatorShootingGallery& g = Gallery();
  EXPECT_TRUE(rail->specialTargetSequence.empty());
  // Turns the random start into exactly 2000 Meat: with 740 the id is "1260". The start is below
  // 1250, so the number is always positive.
  g.OnHitShootable(std::to_string(2000 - g.meatReward()));
  EXPECT_EQ(rail->specialTargetSequence, g.rewardNotificationTargets);
  // The next target placed is the first notification target.
  ASSERT_FALSE(rail->liveTargets().empty());
  const engine::Transform* current = rail->liveTargets().back().xfm.get();
  // Waits at most 400 frames, or 6.25 s, for a new target to become the last in the list.
  // Transforms are compared by address, since the ducks share one name and id.
  for (int i = 0; i < 400 && rail->liveTargets().back().xfm.get() == current; ++i) Frame();
  ASSERT_NE(rail->liveTargets().back().xfm.get(), current);
  EXPECT_EQ(rail->liveTargets().back().xfm->gameObject().GetComponent<NamedShootable>()->id, "bullseye");
  EXPECT_EQ(rail->liveTargets().back().xfm->gameObject().name(), "gallery_notice");
  // One Meat less gives 1999, just under the threshold, and the waiting sequence has to be emptied
  // again.
  g.OnHitShootable("-1");
  EXPECT_TRUE(rail->specialTargetSequence.empty());
}

TEST_F(GalleryTest, TheCameraSlidesToTheGalleryAndBack) {
  CharacterCreatorShootingGallery& g = Gallery();
  g.Activate();
  Frame();
  const float first = cameraObject->transform().position().x;
  // After a single frame the camera lies strictly between the two ends, so it slides and does not
  // jump.
  EXPECT_GT(first, 256);
  EXPECT_LT(first, 1024);
  Frames(400);
  // Compared exactly: the slide has to finish on its end point, not merely come close to it.
  EXPECT_EQ(cameraObject->transform().position().x, 1024);
  EXPECT_EQ(cameraObject->transform().position().y, 200);
  g.GoBack();
  Frames(400);
  EXPECT_EQ(cameraObject->transform().position().x, 256);
}

class RailTest : public GalleryTest {
 protected:
  // Builds a rail outside any gallery, switched off until its speed, length and targets are set.
  // Its object marks the middle of the straight part: with length 100 and x = 500, the straight
  // runs from 450 to 550.
  ShootingGalleryTargetRail& Rail(float speed, std::vector<ShootingGalleryTargetRail::Target> targets,
                                  float length = 100) {
    auto* r = GameObject::Create("rail", nullptr, false)->AddComponent<ShootingGalleryTargetRail>();
    r->targetSpeed = speed;
    r->length = length;
    r->targets = std::move(targets);
    r->gameObject().transform().SetPosition({500, 100, 0});
    r->gameObject().SetActive(true);
    return *r;
  }
};

TEST_F(RailTest, TargetsEnterTurnOverTheEndsAndLeaveAtTheirSpacing) {
  ShootingGalleryTargetRail& r = Rail(50, {{"prefabs/gallery_duck", "duck"}});
  const float q = r.endLength();
  // A quarter of a circle of radius 10 is 10 * pi / 2 = 15.708. The left end turns round (450,
  // 90), so its far point is (440, 90).
  EXPECT_NEAR(q, 15.708f, 1e-3f);
  Frame();
  // The straight part and both curved ends.
  GameObject* probe = GameObject::Create("probe");
  struct Case {
    float s;
    Vec3 pos;
    float zDeg;
  } cases[] = {{50, {500, 100, 0}, 0},
               {0, {450, 100, 0}, 0},
               {-q, {440, 90, 0}, 90},     // a quarter turn round the left end's centre
               {100 + q, {560, 90, 0}, -90}};
  for (const Case& c : cases) {
    probe->transform().SetLocalEulerAngles({0, 0, 0});
    r.Place(probe->transform(), c.s);
    const Vec3 p = probe->transform().position();
    EXPECT_NEAR(p.x, c.pos.x, 1e-3) << c.s;
    EXPECT_NEAR(p.y, c.pos.y, 1e-3) << c.s;
    float z = probe->transform().localEulerAngles().z;
    // Euler angles may come back as 0 to 360, so 270 is folded to -90 before the comparison.
    if (z > 180) z -= 360;
    EXPECT_NEAR(z, c.zDeg, 1e-2) << c.s;
  }
  // On a longer rail every live target lies on it, the newest last, spaced 200 apart.
  r.gameObject().SetActive(false);
  ShootingGalleryTargetRail& longer = Rail(50, {{"prefabs/gallery_duck", "duck"}}, 600);
  int cMostLive = 0;
  for (int i = 0; i < 600; ++i) {
    Frame();
    const auto& live = longer.liveTargets();
    cMostLive = std::max(cMostLive, static_cast<int>(live.size()));
    for (const auto& t : live) {
      EXPECT_GE(t.s, -q - 1e-3f);
      EXPECT_LE(t.s, 600 + q + 1e-3f);
    }
    // The newest target is last and the older ones are further along, hence the earlier entry
    // minus the later. Starting at 1 skips a rail with no target or one.
    for (size_t k = 1; k < live.size(); ++k) EXPECT_NEAR(live[k - 1].s - live[k].s, 200, 1e-2);
  }
  // The track measures 600 + 2 * 15.708 = 631.4. Three gaps of 200 take 600 and four would take
  // 800, so four targets are the most that fit.
  EXPECT_EQ(cMostLive, 4);
  ASSERT_FALSE(longer.liveTargets().empty());
  EXPECT_EQ(longer.liveTargets().back().xfm->gameObject().GetComponent<NamedShootable>()->id, "duck");
}

TEST_F(RailTest, ANegativeSpeedEntersOnTheRightAndAnEmptyRailSpawnsNothingAndSaysSoOnce) {
  ShootingGalleryTargetRail& r = Rail(-50, {{"prefabs/gallery_bullseye", "bullseye"}});
  for (int i = 0; i < 600; ++i) Frame();
  ASSERT_FALSE(r.liveTargets().empty());
  EXPECT_LE(r.liveTargets().back().s, 100 + r.endLength());
  // Targets now enter at 100 + q and move towards lower s. The newest is less than one spacing of
  // 200 from that end, because the next one would have entered by then.
  EXPECT_GT(r.liveTargets().back().s, 100 + r.endLength() - 200);

  std::vector<std::string> warnings;
  engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
  });
  ShootingGalleryTargetRail& empty = Rail(50, {});
  Frames(20);
  // The sink holds a reference to the local warnings, so it is taken out before that vector goes
  // out of scope.
  engine::Log::SetSink(nullptr);
  EXPECT_TRUE(empty.liveTargets().empty());
  EXPECT_EQ(empty.transform().childCount(), 0);
  // Twenty frames without a target to spawn still give a single warning, not one a frame.
  EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
