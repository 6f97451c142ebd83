// The demo bodies from the packs: the cowboy and cowgirl templates with their controller, a walk
// with foley, an animation whose marker ends the wait, state objects that give back the picture
// they replaced, particle copies that play out before they go, and a headless picture of both bodies standing and mid-walk.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/assets/AssetBundleManager.h"
#include "app/ClockState.h"
#include "app/FixturePacks.h"
#include "app/assets/PrefabLoader.h"
#include "app/sound/SoundLoader.h"
#include "app/sound/SoundSource.h"
#include "app/assets/SpriteLoader.h"
#include "engine/Engine.h"
#include "engine/PictureDump.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "render/GameRenderServices.h"
#include "render/RenderComponents.h"
#include "render/particles/DestroyParticleSystemWhenEnded.h"
#include "render/particles/SpriteParticle.h"
#include "world/bodies/AnimObjects.h"
#include "world/bodies/BodyBuilder.h"
#include "world/bodies/BodyComponents.h"
#include "world/bodies/Foley.h"

using engine::GameObject;
using engine::Vec3;
using State = BodyBuilder::State;

namespace {

// All frame counts below rest on this step: 16 frames are 0.8 s and 20 frames are 1 s. A different
// value moves the checks relative to the clips' markers and ends.
constexpr double kDt = 0.05;

class BodyContentTest : public ::testing::Test {
 protected:
  // The component types are registered before a prefab is instantiated. A failed ASSERT here makes
  // gtest skip the test body but still run TearDown, which copes with a driver that was not yet
  // created.
  void SetUp() override {
    engine::RegisterRenderComponents();
    engine::RegisterAnimationComponents();
    RegisterBodyComponents();
    ASSERT_TRUE(FixturePacks::Open(GULCH_RUNTIME_DIR "/resources", GULCH_RUNTIME_DIR "/packs"));
    SpriteLoader::InstallSpriteAssets();
    driver = std::make_unique<engine::FrameDriver>();
    ClockState::instance();
  }
  // The driver goes first, so it no longer exists while the resets run.
  void TearDown() override {
    driver.reset();
    engine::Resets::RunAll();
  }

  // Returns null after recording a failure when the prefab does not load, and null without a
  // failure when it has no BodyBuilder, so callers assert on the result. It uses EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  BodyBuilder* Spawn(const std::string& name, Vec3 at) {
    GameObject* go = PrefabLoader::Instantiate("prefabs/" + name);
    EXPECT_TRUE(go) << name;
    if (!go) return nullptr;
    go->transform().SetPosition(at);
    return go->GetComponent<BodyBuilder>();
  }
  void Step(int frames = 1) { driver->Run(frames, kDt); }

  std::unique_ptr<engine::FrameDriver> driver;
};

// The alpha test keeps a transparent black pixel from counting as ink.
bool Inked(engine::Pixel p) { return p.a > 128 && p.r < 100 && p.g < 100 && p.b < 100; }
bool White(engine::Pixel p) { return p.r > 230 && p.g > 230 && p.b > 230; }
// The ranges surround the camera background of the picture test: 0.93, 0.83, 0.62 is about 237,
// 212, 158. White needs blue above 230 and this needs it below 180, so no pixel is both.
bool Sand(engine::Pixel p) { return p.r > 200 && p.g > 180 && p.g < 230 && p.b > 130 && p.b < 180; }

}  // namespace

TEST_F(BodyContentTest, BothTemplatesCarryTheirPartsAndTheController) {
  for (const char* name : {"body_cowboy", "body_cowgirl"}) {
    BodyBuilder* body = Spawn(name, {});
    ASSERT_TRUE(body);
    for (const char* part : {"head", "hat", "torso", "backarm", "frontarm", "fronthand", "backleg", "frontleg"}) {
      // Asserted, since the next line dereferences the part; the picture itself is just expected,
      // so several missing ones are reported in one run.
      ASSERT_TRUE(body->SprGetPart(part)) << name << " " << part;
      EXPECT_TRUE(body->SprGetPart(part)->sprite) << name << " " << part;
    }
    engine::Animator* ator = body->animator();
    ASSERT_TRUE(ator);
    for (const char* state : {"idle", "walk", "wave", "tip_hat", "fidget"})
      EXPECT_TRUE(ator->HasState(0, engine::Animator::StringToHash(state))) << state;
    EXPECT_FALSE(ator->GetBehaviours<Foley>().empty());
    EXPECT_EQ(body->state(), State::Idle);
    // The body stands at the origin and no part is named, so the result must come from a default
    // part that sits away from the body's own position.
    EXPECT_NE(body->PosProjectileSource(std::nullopt, {}), body->transform().position());  // "fronthand"
  }
}

TEST_F(BodyContentTest, WalkingPlaysStepsAndWavingEndsItsWaitAtTheMarker) {
  BodyBuilder* body = Spawn("body_cowboy", {0, 0, 30});
  ASSERT_TRUE(body);
  body->MoveTo({60, 0, 30}, 0, std::nullopt, "walk_1");
  // The key is owed from the call until the body arrives; the same query turns false after the
  // walk.
  EXPECT_TRUE(body->events().owes("walk_1"));
  Step(6);
  EXPECT_EQ(body->animator()->GetInteger("move_speed"), 200);  // from the walk state's behaviour
  Step(4);
  // The test adds no SoundSource itself, so after ten frames it must have come from the template
  // or from the foley.
  auto* steps = body->GetComponent<SoundSource>();
  ASSERT_TRUE(steps);  // the foley of a body in the world is positional
  // The cap of 100 frames (5 s) makes a body that never arrives fail on the position below instead
  // of hanging the test.
  int frames = 0;
  while (body->state() == State::MoveToPoint && frames++ < 100) Step();
  EXPECT_EQ(body->transform().position(), Vec3(60, 0, 30));
  EXPECT_FALSE(body->events().owes("walk_1"));
  // 0.2 s for the controller to leave the walk state; the body's own state has already changed
  // when the loop ends.
  Step(4);
  EXPECT_TRUE(body->animator()->GetCurrentAnimatorStateInfo(0).IsName("idle"));

  ASSERT_TRUE(body->FTryTriggerAnimation("wave", "wave_1", false));
  // The count must fall between frame 12 (0.6 s, the marker) and frame 24 (1.2 s, the end). At 0.8
  // s the wait is already over while the body is still in Animate, which shows that the marker
  // ended it and not the end of the clip.
  Step(16);  // past the marker at 0.6 s of 1.2 s
  EXPECT_FALSE(body->events().owes("wave_1"));
  EXPECT_EQ(body->state(), State::Animate);
  // 36 frames in all make 1.8 s, well past the end of the clip.
  Step(20);
  EXPECT_EQ(body->state(), State::Idle);
}

TEST_F(BodyContentTest, StateObjectsGiveBackTheReplacedPicture) {
  BodyBuilder* body = Spawn("body_cowboy", {});
  ASSERT_TRUE(body);
  engine::SpriteRenderer* hat = body->SprGetPart("hat");
  // Taken before the first update, while the renderer still holds the template's picture.
  auto former = hat->sprite;
  engine::Animator& ator = *body->animator();
  AnimObjects objects;
  // The hat is replaced twice on purpose, by the first and the last entry. The last one wins while
  // the state runs, and the exit has to go back past body_hat_f to the template's picture, not
  // just one replacement back.
  objects.objects = {{AnimObjects::Entry::AssetType::Sprite, "body_hat_f", "hat"},
                     {AnimObjects::Entry::AssetType::Sprite, "hat_feather", "frontshoulder"},
                     {AnimObjects::Entry::AssetType::Template, "prefabs/lantern", "fronthand"},
                     {AnimObjects::Entry::AssetType::Sprite, "body_hat", "hat"}};
  engine::AnimatorStateInfo info = ator.GetCurrentAnimatorStateInfo(0);
  objects.OnStateUpdate(ator, info, 0);
  objects.OnStateUpdate(ator, info, 0);  // added once
  using K = AnimObjects::Kind;
  // Four kinds after two updates, in the order of the entries. The same asset type gives a
  // replacement on the hat, which already has a picture, and an object of its own on the shoulder.
  EXPECT_EQ(objects.kinds(), (std::vector<K>{K::SpriteReplacement, K::SpriteObject, K::ObjectCopy, K::SpriteReplacement}));
  EXPECT_EQ(hat->sprite->name(), "body_hat");
  GameObject* feather = body->transform().Find("frontshoulder/hat_feather") ? &body->transform().Find("frontshoulder/hat_feather")->gameObject() : nullptr;
  ASSERT_TRUE(feather);
  // No frame runs between this and the checks, so the feather is still there to be read through
  // its plain pointer and is merely marked.
  objects.OnStateExit(ator, info, 0);
  EXPECT_EQ(hat->sprite, former);  // the template's picture is back
  EXPECT_TRUE(feather->isMarkedForDestroy());
}

// A copy that carries a particle system outlives its state until its particles have played out (a
// looping system is stopped first); a stopped one, and any other copy, goes at once. Without the
// render services no system is seen and every copy goes at once.
TEST_F(BodyContentTest, StateParticleCopiesPlayOutTheirParticlesBeforeTheyGo) {
  // The game's own function, not the engine's one of the same name that SetUp calls.
  RegisterRenderComponents();
  using K = AnimObjects::Kind;
  using T = AnimObjects::Entry::AssetType;
  // Both passes share one scene, and the first body is not destroyed before the second is spawned.
  // All lookups therefore start from the pass's own body.
  for (bool fRender : {true, false}) {
    SCOPED_TRACE(fRender ? "render services" : "null services");
    GameRenderServices render;
    // Declared after the services, so the scope ends before the object it points to is destroyed.
    engine::ServiceScope<RenderServices> scope(fRender ? &render : nullptr);
    BodyBuilder* body = Spawn("body_cowboy", {});
    ASSERT_TRUE(body);
    engine::Animator& ator = *body->animator();
    AnimObjects objects;
    objects.objects = {{T::Template, "prefabs/scuff_dust", "fronthip"},     // loops
                       {T::Template, "prefabs/bottle_green", "backhip"},    // never triggered
                       {T::Template, "prefabs/lantern", "fronthand"}};
    engine::AnimatorStateInfo info = ator.GetCurrentAnimatorStateInfo(0);
    objects.OnStateUpdate(ator, info, 0);
    if (fRender) {
      EXPECT_EQ(objects.kinds(), (std::vector<K>{K::ParticleCopy, K::ParticleCopy, K::ObjectCopy}));
    } else {
      EXPECT_EQ(objects.kinds(), (std::vector<K>{K::ObjectCopy, K::ObjectCopy, K::ObjectCopy}));
    }
    // 0.2 s for the looping dust to emit, since the fade-out can be seen only if particles are
    // alive at the exit.
    Step(4);
    // A Ref turns false when its target is destroyed, and the loop further down waits for that. A
    // plain pointer would dangle there.
    engine::Ref<SpriteParticle> dust(body->transform().Find("fronthip")->gameObject().GetComponentInChildren<SpriteParticle>());
    engine::Ref<GameObject> bottle(&body->transform().Find("backhip/bottle_green")->gameObject());
    // The entry names just "fronthand", yet the copy hangs three levels down, so part names are
    // looked up through nested parts.
    engine::Transform* lantern = body->transform().Find("frontshoulder/frontarm/fronthand/lantern");
    ASSERT_TRUE(dust && bottle && lantern);
    ASSERT_TRUE(dust->isLooping());
    ASSERT_GT(dust->liveCount(), 0);
    objects.OnStateExit(ator, info, 0);
    // It carries a particle system but was never triggered, so there is nothing to wait for in
    // either pass.
    EXPECT_TRUE(bottle->isMarkedForDestroy());
    EXPECT_TRUE(lantern->gameObject().isMarkedForDestroy());
    // Here the dust was recorded as a plain ObjectCopy, so it goes with the others and the
    // fade-out checks below do not apply.
    if (!fRender) {
      EXPECT_TRUE(dust->gameObject().isMarkedForDestroy());
      continue;
    }
    EXPECT_FALSE(dust->gameObject().isMarkedForDestroy());
    EXPECT_FALSE(dust->isTriggered());  // stopped, its particles fading
    // The objects get no further call after the exit, so the copy has to bring about its own
    // removal.
    EXPECT_TRUE(dust->GetComponent<DestroyParticleSystemWhenEnded>());
    Step();
    EXPECT_TRUE(dust && !dust->gameObject().isMarkedForDestroy());
    // Counts the steps of this loop, without the single one before it. A life of 0.5 s is 10
    // frames, so the limit of 20 leaves room, while 40 merely stops the loop if the copy never
    // goes.
    int frames = 0;
    while (dust && frames++ < 40) Step();
    EXPECT_FALSE(dust) << "the copy outlived its particles";
    EXPECT_LT(frames, 20);  // the longest particle lives 0.5 s
  }
}

TEST_F(BodyContentTest, PictureOfBothBodiesStandingAndMidWalk) {
  constexpr int W = 480, H = 160;
  auto renderer = engine::Renderer::CreateOffscreen(W, H);
  ASSERT_TRUE(renderer && renderer->isValid());
  GameObject* eye = GameObject::Create("camera");
  eye->transform().SetPosition({0, 26, -100});
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->projection = engine::CameraView::Projection::Orthographic;
  // Half the visible height: 56 world units fill 160 pixels, about 2.86 pixels a unit. With the
  // camera at y 26 the picture spans y from -2 to 54, which holds the feet and a strip above the
  // hats.
  camera->orthographicSize = 28;
  camera->backgroundColor = {0.93f, 0.83f, 0.62f, 1};

  // Even indexes are cowboys and odd ones cowgirls; the first two stand and the last two walk. The
  // checks below rely on this order.
  const float xs[4] = {-66, -22, 22, 66};
  BodyBuilder* bodies[4] = {Spawn("body_cowboy", {xs[0], 0, 0}), Spawn("body_cowgirl", {xs[1], 0, 0}),
                            Spawn("body_cowboy", {xs[2], 0, 0}), Spawn("body_cowgirl", {xs[3], 0, 0})};
  for (BodyBuilder* b : bodies) ASSERT_TRUE(b);
  Step();
  // The two on the right stride: the walk clip at 0.4 s has the legs furthest apart.
  for (int i = 2; i < 4; ++i) {
    bodies[i]->SetAnimatorBool("walk", true);
    // The 0.5 is a share of the clip, not seconds.
    bodies[i]->animator()->Play("walk", 0, 0.5f);
    // Zero time applies the pose without moving on from the chosen point of the stride.
    bodies[i]->animator()->Evaluate(0);
  }
  for (int i = 0; i < 2; ++i) bodies[i]->animator()->Evaluate(0);
  engine::RenderPipeline::RenderCameras(*renderer);
  // Set the variable to an output name to look at the picture when a pixel check fails.
  if (const char* dump = std::getenv("GULCH_DUMP_PPM")) picturedump::DumpPicture(*renderer, W, H, dump);

  // Screen y grows upward while pixel rows count from the top, hence H - s.y. World y 38 is 12
  // above the camera, about 34 pixels above the middle, and so lands in row 45.
  auto at = [&](Vec3 world) {
    Vec3 s = camera->WorldToScreenPoint(world);
    return renderer->ReadPixel(static_cast<int>(s.x), static_cast<int>(H - s.y));
  };
  // Searches a square, with the radius given in world units: 1.5 becomes 4 pixels, so 9 by 9 are
  // read. The tolerance is for thin dark shapes that a single pixel could miss.
  auto inkNear = [&](Vec3 world, float radius) {
    Vec3 c = camera->WorldToScreenPoint(world);
    int r = static_cast<int>(radius / (2 * camera->orthographicSize) * H + 0.5f);
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (Inked(renderer->ReadPixel(static_cast<int>(c.x) + x, static_cast<int>(H - c.y) + y))) return true;
    return false;
  };
  for (int i = 0; i < 4; ++i) {
    float x = xs[i];
    SCOPED_TRACE(i);
    EXPECT_TRUE(White(at({x, 38, 0})));          // the face
    EXPECT_TRUE(inkNear({x, 46.5f, 0}, 1.5f));  // the hat's crown
    EXPECT_TRUE(Sand(at({x, 52, 0})));           // nothing above the hat
    // Used as the expected value, so both directions are tested: a standing body must also have no
    // ink at 8 units to the side, and a striding one none under the hips.
    bool walking = i >= 2;
    // Standing feet are under the hips; striding feet swing out to the sides.
    EXPECT_EQ(inkNear({x - 8, 1.5f, 0}, 1.5f) || inkNear({x + 8, 1.5f, 0}, 1.5f), walking);
    EXPECT_EQ(inkNear({x, 1.5f, 0}, 2), !walking);
  }
  // The cowgirl's skirt is wider than the cowboy's coat at the hem.
  auto widthAt = [&](float x, float y) {
    Vec3 a = camera->WorldToScreenPoint({x - 10, y, 0}), b = camera->WorldToScreenPoint({x + 10, y, 0});
    int n = 0;
    for (int px = static_cast<int>(a.x); px <= static_cast<int>(b.x); ++px)
      if (!Sand(renderer->ReadPixel(px, static_cast<int>(H - a.y)))) ++n;
    return n;
  };
  // Compares the standing pair, then the walking pair. The margin of 3 pixels is about one world
  // unit, more than rounding at the edges would give.
  for (int i = 0; i < 2; ++i) EXPECT_GT(widthAt(xs[2 * i + 1], 18.8f), widthAt(xs[2 * i], 18.8f) + 3) << i;
}

TEST_F(BodyContentTest, EveryNameTheBodyContentUsesExists) {
  // Foley sounds of the controller, with their variants.
  auto text = AssetBundleManager::LoadText("controllers/body.controller");
  ASSERT_TRUE(text);
  auto ctrl = nlohmann::json::parse(*text);
  // Without this count the test would pass on a controller that has no foley, because the loops
  // would check nothing.
  int sounds = 0;
  for (const auto& layer : ctrl["layers"])
    for (const auto& state : layer["states"])
      for (const auto& behaviour : state.value("behaviours", nlohmann::json::array()))
        if (behaviour["type"] == "Foley")
          for (const auto& s : behaviour["sounds"]) {
            int variants = s.value("variants", 0);
            // Below two variants the bare clip name is checked once, with v at 0. With three, v
            // runs from 1 to 3 and the names end in 01, 02 and 03; from 10 on no zero is put in
            // front.
            for (int v = variants < 2 ? 0 : 1; v <= (variants < 2 ? 0 : variants); ++v) {
              std::string clip = s["clip"].get<std::string>();
              std::string name = v ? clip + (v < 10 ? "0" : "") + std::to_string(v) : clip;
              EXPECT_TRUE(SoundLoader::SndForName(name)) << name;
              ++sounds;
            }
          }
  EXPECT_GT(sounds, 0);
  // Item pictures and attachments worn on parts.
  auto data = nlohmann::json::parse(*engine::Assets::ReadResourceText("game/data"));
  BodyBuilder* body = Spawn("body_cowboy", {});
  ASSERT_TRUE(body);
  for (const auto& [id, item] : data["items"].items()) {
    if (item.contains("sprite")) {
      EXPECT_TRUE(SpriteLoader::SpriteCenteredForName(item["sprite"].get<std::string>(), -1)) << id;
    }
    for (const char* key : {"prop", "prop1", "prop2"})
      if (item.contains(key)) {
        // The item's string yields an asset and a part. The asset must load as a prefab and the
        // part must be set; only the cowboy is asked here.
        BodyBuilder::PropInfo info = body->ParsePropInfo(item[key].get<std::string>(), 0);
        EXPECT_TRUE(PrefabLoader::Load("prefabs/" + info.asset)) << id << " " << key;
        EXPECT_TRUE(info.part) << id << " " << key;
      }
  }
}
