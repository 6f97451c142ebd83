// The small scene helpers: the new-or-continue template choice, the hider by player flag, the
// spinner on the Dialog clock, the follower's kept offset, the pointer surface over the world and
// the tracker that sits beside its target on screen.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "data/player/MPlayer.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/Log.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "render/RenderServices.h"
#include "support/FakeRenderServices.h"
#include "world/areas/GameWaaServices.h"
#include "world/scene/ConditionalPrefabs.h"
#include "world/scene/FlagConditionHider.h"
#include "world/scene/FollowerTransform.h"
#include "world/scene/Rotator.h"
#include "world/scene/WorldInteraction.h"
#include "engine/render/RenderReflect.h"
#include "world/scene/PrefabView.h"
#include "world/scene/WorldOverlay.h"
#include "app/WorldTrackers.h"
#include "combat/GameCombatServices.h"
#include "engine/core/ServiceSlot.h"
#include "app/states/GameState.h"
#include "app/Gulchward.h"
#include "app/assets/SpriteLoader.h"
#include "app/FixturePacks.h"
#include "data/records/MBucket.h"
#include "data/store/ModelManager.h"
#include "engine/ui/Image.h"
#include "script/MEvalContext.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Shared ground for the helper tests: a frame driver that advances the engine by hand, and
// optional render services with a world camera. Tests build their objects, run a few frames, then
// read back transforms or static state, which TearDown resets for the next test.
class SceneHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is static and a view's place in it decides where its copy stands, so entries left
    // by an earlier test would shift the positions checked in the last test.
    PrefabView::s_aryPview.clear();
    ClockState::instance();
  }
  void TearDown() override {
    // The installed services may be a member of this fixture, so the pointer is dropped before the
    // fixture goes away.
    RenderServices::Set(nullptr);
    engine::Resets::RunAll();
  }
  // At the default step 30 frames make half a second.
  void Frames(int n, double dt = 1.0 / 60) { driver.Run(n, dt); }

  // Render services whose world camera looks at the origin from 800 units back.
  struct WorldCameraServices : FakeRenderServices {
    engine::Camera* camera = nullptr;
    engine::Camera* WorldCamera() override { return camera; }
  };
  WorldCameraServices& InstallWorldCamera() {
    GameObject* camObject = GameObject::Create("camera");
    camObject->transform().SetPosition({0, 50, -800});
    cameraServices.camera = camObject->AddComponent<engine::Camera>();
    // The camera is stored before the services are installed, so WorldCamera() does not hand out
    // null through them.
    RenderServices::Set(&cameraServices);
    return cameraServices;
  }

  engine::FrameDriver driver;
  WorldCameraServices cameraServices;
};

TEST_F(SceneHelpers, NewOrContinueChoosesByTheNumberOfSaves) {
  ConditionalPrefabNewOrContinue c;
  // Builds a template that holds nothing but a name, which is enough to tell afterwards which one
  // was chosen.
  auto make = [](const char* name) { return engine::Template::Parse(std::string("{\"name\":\"") + name + "\"}", name); };
  c.newGamePrefab = make("new");
  c.continueGamePrefab = make("continue");
  c.loadOrContinueGamePrefab = make("load");
  c.demoPrefab = make("demo");
  struct Case {
    int saves;
    bool demo, allowContinue;
    const char* chosen;
  };
  // Demo wins over everything, even four saves with continuing refused. Otherwise a refused
  // continue gives "new" even with three saves, and the count decides the rest: 0 is new, 1 is
  // continue, 2 or more is load.
  const Case cases[] = {
      {0, false, true, "new"},  {1, false, true, "continue"}, {2, false, true, "load"}, {5, false, true, "load"},
      {3, false, false, "new"}, {0, true, true, "demo"},      {4, true, false, "demo"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.saves);
    // The result points to one of the handles in c, so the null check has to come before the
    // double dereference.
    const engine::TemplateHandle* choice = ConditionalPrefabNewOrContinue::Choose(c, k.saves, k.demo, k.allowContinue);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ((*choice)->name(), k.chosen);
  }
  c.continueGamePrefab = nullptr;
  EXPECT_EQ(ConditionalPrefabNewOrContinue::Choose(c, 1, false, true), nullptr) << "an unset choice makes nothing";
}

TEST_F(SceneHelpers, FlagConditionHiderHidesWhenTheFlagMatches) {
  MPlayer::instance().SetString("seen_dam", "1");
  struct Case {
    const char* flag;
    bool hideIfTrue, active;
  };
  // The object stays active exactly when the flag's truth differs from hideIfTrue. A flag that was
  // never set counts as false, so hideIfTrue = false hides the object in the last case.
  for (Case k : {Case{"seen_dam", true, false}, Case{"seen_dam", false, true}, Case{"never_set", true, true},
                 Case{"never_set", false, false}}) {
    // Created inactive, so that flag and hideIfTrue are filled in before the component wakes.
    GameObject* go = GameObject::Create("hidden", nullptr, false);
    auto* h = go->AddComponent<FlagConditionHider>();
    h->flag = k.flag;
    h->hideIfTrue = k.hideIfTrue;
    // No frame runs between this call and the check, so the hider must have switched its object
    // off by the time SetActive returns.
    go->SetActive(true);
    EXPECT_EQ(go->activeSelf(), k.active) << k.flag << " " << k.hideIfTrue;
  }
}

TEST_F(SceneHelpers, RotatorTurnsOnTheDialogClockOnly) {
  GameObject* go = GameObject::Create("spinner", nullptr, false);
  auto* r = go->AddComponent<Rotator>();
  r->initiallyRotating = true;
  r->speed = 90;
  go->SetActive(true);
  Frames(30);
  float z = go->transform().localEulerAngles().z;
  // 90 degrees a second for 30 frames of 1/60 s is 45. One frame turns 1.5 degrees, so the
  // tolerance of 3 allows for two frames more or less.
  EXPECT_NEAR(z, 45, 3);
  ClockState::PushPause(ClockState::Clock::Dialog);
  Frames(30);
  EXPECT_NEAR(go->transform().localEulerAngles().z, z, 1e-3) << "paused with dialogs";
  // Each push needs its pop, or the Dialog clock would stay paused.
  ClockState::PopPause(ClockState::Clock::Dialog);
}

TEST_F(SceneHelpers, FollowerKeepsItsStartingOffset) {
  GameObject* leader = GameObject::Create("leader");
  leader->transform().SetPosition({10, 0, 0});
  GameObject* follower = GameObject::Create("follower", nullptr, false);
  // The offset to keep is (12, 1, 0) - (10, 0, 0) = (2, 1, 0). With the leader at (20, 5, 3) the
  // follower belongs at (22, 6, 3).
  follower->transform().SetPosition({12, 1, 0});
  auto* f = follower->AddComponent<FollowerTransform>();
  f->leader = leader;
  f->type = FollowerTransform::Type::Position;
  follower->SetActive(true);
  // This frame lets the follower start while the leader is still at its first place; moving the
  // leader earlier would change the offset that is kept.
  Frames(1);
  leader->transform().SetPosition({20, 5, 3});
  Frames(1);
  Vec3 p = follower->transform().position();
  EXPECT_NEAR(p.x, 22, 1e-4);
  EXPECT_NEAR(p.y, 6, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
}

TEST_F(SceneHelpers, AFollowersTemplateSetsWhatItFollowsBesideItsOwnKind) {
  // The component names must be registered before the template is used, or "FollowerTransform"
  // could not be matched to its class.
  RegisterAreaComponents();
  std::vector<std::string> lines;
  engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
  // In a component entry "type" already names the class, so the kind of following has its own key,
  // "followType"; the value 2 must arrive as Orientation.
  auto tmpl = engine::Template::Parse(
      R"({"name":"glow","components":[{"type":"FollowerTransform","followType":2,"maintainOffset":false}]})", "glow");
  ASSERT_NE(tmpl, nullptr);
  GameObject* go = engine::Instantiate(*tmpl);
  // The sink refers to the local vector, so the earlier one goes back before lines is destroyed.
  engine::Log::SetSink(previous);
  auto* f = go->GetComponent<FollowerTransform>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type, FollowerTransform::Type::Orientation);
  EXPECT_FALSE(f->maintainOffset);
  // The message after << is evaluated only when the check fails, and then lines has at least one
  // entry, so front() is not called on an empty vector.
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(SceneHelpers, WorldInteractionDragsWhilePlayerKeysAreAllowed) {
  GameObject* go = GameObject::Create("world_interaction");
  auto* wi = go->AddComponent<WorldInteraction>();
  wi->OnPointerDown({100, 200});
  // The expected value is read from Controls instead of being fixed, so the check holds whether or
  // not player keys are allowed at this point.
  EXPECT_EQ(WorldInteraction::isDragging(), Controls::allowPlayerKeys());
  EXPECT_FLOAT_EQ(WorldInteraction::dragPosition().x, 100);
  wi->OnDrag({110, 190});
  EXPECT_FLOAT_EQ(WorldInteraction::dragPosition().y, 190);
  // The drag state is static and outlives the object, so the release also keeps it from leaking
  // into other tests.
  wi->OnPointerUp({110, 190});
  EXPECT_FALSE(WorldInteraction::isDragging());
}

TEST_F(SceneHelpers, TrackerSitsAboveTheTopCentreAndSmoothsHalfTheWay) {
  WorldCameraServices& services = InstallWorldCamera();

  GameObject* target = GameObject::Create("target");
  target->AddComponent<engine::SpriteRenderer>();
  // A target without a sprite is anchored at its position with no away offset.
  target->transform().SetPosition({30, 20, 0});
  GameObject* label = GameObject::Create("label", nullptr, false);
  auto* t = label->AddComponent<TrackWorldTransform>();
  t->targetTransform = target;
  t->alignment = 1;  // upper centre
  label->SetActive(true);
  // With the default smoothing a single frame puts the label right on its target.
  Frames(1);
  Vec3 screen = services.camera->WorldToScreenPoint({30, 20, 0});
  EXPECT_NEAR(label->transform().localPosition().x, screen.x, 1e-3);
  EXPECT_NEAR(label->transform().localPosition().y, screen.y, 1e-3);

  // Smoothing 0.5 covers half of what remains each frame.
  t->smoothing = 0.5f;
  // The label is pushed 100 to the right of its goal; halving what remains gives 50 after one
  // frame and 25 after two.
  label->transform().SetLocalPosition({screen.x + 100, screen.y, 0});
  Frames(1);
  EXPECT_NEAR(label->transform().localPosition().x, screen.x + 50, 1e-2);
  Frames(1);
  EXPECT_NEAR(label->transform().localPosition().x, screen.x + 25, 1e-2);
}

// A swinging sign carries its hit-test shape on itself and its picture on a child: the tracker
// takes the shape's bounds, through the sign's own transform, for the side it sits beside.
TEST_F(SceneHelpers, TrackerSitsBesideTheShapeOfATargetWithoutAPicture) {
  WorldCameraServices& services = InstallWorldCamera();
  GameCombatServices combat;
  // Declared after combat, so it is destroyed first and the service object outlives its scope.
  engine::ServiceScope<CombatServices> combatScope{&combat};

  GameObject* sign = GameObject::Create("sign");
  sign->transform().SetPosition({100, 40, 0});
  sign->transform().SetLocalScale({2, 2, 1});
  // The shape spans x -20 to 20 and y -30 to -10 in the sign's own units, so it hangs below the
  // pivot. The scale of 2 and the position have to be applied too: its middle left, (-20, -20),
  // lies at (60, 0) in the world.
  combat.SetShootablePoly(*sign, {{-20, -30}, {20, -30}, {20, -10}, {-20, -10}});
  GameObject* board = GameObject::Create("board", &sign->transform());
  board->AddComponent<engine::SpriteRenderer>();
  GameObject* label = GameObject::Create("label", nullptr, false);
  auto* t = label->AddComponent<TrackWorldTransform>();
  t->targetTransform = sign;
  // The alignment numbers fit row * 3 + column, counted from the upper left. The label stands 27
  // screen units away from the chosen side along each axis that is not centred, so the lower right
  // corner gets 27 in both.
  const struct {
    int alignment;
    Vec3 side;  // in the sign's local plane
    float dx, dy;
  } cases[] = {
      {3, {-20, -20, 0}, -27, 0},  // middle left
      {1, {0, -10, 0}, 0, 27},     // upper centre
      {8, {20, -30, 0}, 27, -27},  // lower right
  };
  label->SetActive(true);
  for (const auto& c : cases) {
    t->alignment = c.alignment;
    Frames(1);
    // The expected point is worked out by hand through the sign's transform and the camera, and
    // only then is the screen offset added; the 27 is not scaled with the sign.
    Vec3 screen = services.camera->WorldToScreenPoint(sign->transform().TransformPoint(c.side));
    EXPECT_NEAR(label->transform().localPosition().x, screen.x + c.dx, 1e-3) << c.alignment;
    EXPECT_NEAR(label->transform().localPosition().y, screen.y + c.dy, 1e-3) << c.alignment;
  }
}

TEST_F(SceneHelpers, WorldOverlayShowsTheFirstTrueRuleAndEveryTruePostEffectDuringGameplayOnly) {
  ASSERT_TRUE(FixturePacks::Open(std::string(GULCH_RUNTIME_DIR) + "/resources", std::string(GULCH_RUNTIME_DIR) + "/packs"));
  ModelManager::ResetInstance();
  // Each rule is "flag,asset". Only "drunk" is set below, so the "wet" rules stay false, including
  // the one that comes first. The prefixes postprocess_ and ui_ send a rule to the effects or the
  // UI slot, and among the true world rules overlay_haze stands ahead of chair.
  ModelManager::Instance().buckets.Set(
      "player_overlays", std::make_unique<MBucket>("player_overlays",
                                                   std::vector<std::string>{"wet,barrel", "drunk,overlay_haze", "drunk,chair",
                                                                            "drunk,postprocess_a", "wet,postprocess_b",
                                                                            "drunk,postprocess_c", "drunk,ui_nothing", "bad line"}));
  ModelManager::Instance().IncrementLoadCount();
  MPlayer::instance().SetString("drunk", "1");
  MPlayer::instance().nightmodeEnabled(true);
  MPlayer::instance().nightmodeLevel(0.3f);
  MEvalContext::ResetStatics();
  MEvalContext::PushPlayer();
  FakeRenderServices services;
  RenderServices::Set(&services);

  Gulchward* main = GameObject::Create("Gulchward")->AddComponent<Gulchward>();
  main->state_machine().Push(std::make_shared<GameState>("title_waa", GameStateFlags::Default));
  // The overlay stays inactive until its three image fields are set, so it does not start with
  // empty slots.
  GameObject* overlay = GameObject::Create("overlay", nullptr, false);
  auto* world = GameObject::Create("world_image", &overlay->transform())->AddComponent<engine::Image>();
  auto* ui = GameObject::Create("ui_image", &overlay->transform())->AddComponent<engine::Image>();
  auto* night = GameObject::Create("night", &overlay->transform())->AddComponent<engine::Image>();
  auto* wo = overlay->AddComponent<WorldOverlay>();
  wo->worldOverlayImage = world;
  wo->UIOverlayImage = ui;
  wo->nightModeImage = night;
  overlay->SetActive(true);
  Frames(1);
  // Eight lines went in and only "bad line" has no comma, which leaves seven. False rules are kept
  // in the list as well.
  EXPECT_EQ(wo->m_aryFlag.size(), 7u) << "a line without two parts is no rule";
  EXPECT_EQ(wo->m_overlayWorld.strAsset, "") << "outside gameplay nothing shows";
  EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "AddPostEffect postprocess_a"), 0);
  // The alpha is 1 less the night level: 1 - 0.3 = 0.7.
  EXPECT_NEAR(night->color().a, 0.7f, 1e-5) << "the dimmer shows whatever the state";

  main->state_machine().Push(std::make_shared<GameState>("gameplay", GameStateFlags::Default));
  // Cleared just before the frame, so the comparison below sees the calls of that one frame only.
  services.calls.clear();
  Frames(1);
  EXPECT_EQ(wo->m_overlayWorld.strAsset, "overlay_haze") << "the first true world rule";
  ASSERT_NE(world->sprite(), nullptr);
  EXPECT_TRUE(world->gameObject().activeSelf());
  EXPECT_EQ(wo->m_overlayUI.strAsset, "ui_nothing");
  EXPECT_FALSE(ui->gameObject().activeSelf()) << "a missing sprite hides the slot";
  // The order matters: old effects are cleared before the true ones are added in list order.
  // postprocess_b is missing because its flag is not set.
  std::vector<std::string> wanted = {"ClearPostEffects", "AddPostEffect postprocess_a", "AddPostEffect postprocess_c"};
  EXPECT_EQ(services.calls, wanted);
  main->state_machine().PopAll();
  // Undoes the PushPlayer above, so the context does not stay behind for other tests.
  MEvalContext::ResetStatics();
  FixturePacks::Close();
}

TEST_F(SceneHelpers, EachPrefabViewFilmsItsOwnCopyFarFromTheWorld) {
  // Without this the "Camera" entry in the template would have no registered class to become.
  engine::RegisterRenderComponents();
  auto camera = engine::Template::Parse(R"({"name":"view_camera","components":[{"type":"Camera"}]})", "view_camera");
  auto object = engine::Template::Parse(R"({"name":"figure"})", "figure");
  std::vector<PrefabView*> views;
  // Both views share the same two templates, so different positions below prove that each made its
  // own copy.
  for (int i = 0; i < 2; ++i) {
    auto* v = GameObject::Create("view")->AddComponent<PrefabView>();
    v->cameraPrefab = camera;
    v->objectPrefab = object;
    views.push_back(v);
  }
  Frames(2);
  ASSERT_EQ(PrefabView::s_aryPview.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(views[i]->prefabInstance(), nullptr);
    Vec3 p = views[i]->prefabInstance()->transform().position();
    // Place i in the list puts the copy at x 10000 + 1000 * i and z 1000 + 1000 * i, with the
    // camera 100 in front in z. For the second view that is x 11000, z 2000 and a camera at z
    // 1900.
    EXPECT_FLOAT_EQ(p.x, 10000 + 1000 * i);
    EXPECT_FLOAT_EQ(p.z, 1000 + 1000 * i);
    EXPECT_FLOAT_EQ(views[i]->m_cam->transform().position().z, 1000 + 1000 * i - 100);
  }
  engine::Destroy(views[0]->gameObject());
  // The frames let the destroyed view leave the list and the survivor move from place 1 to place
  // 0, which takes its copy from x 11000 to 10000.
  Frames(2);
  EXPECT_EQ(PrefabView::s_aryPview.size(), 1u);
  EXPECT_FLOAT_EQ(views[1]->prefabInstance()->transform().position().x, 10000) << "the views move up";
  engine::Destroy(views[1]->gameObject());
  Frames(1);
}

}  // namespace
