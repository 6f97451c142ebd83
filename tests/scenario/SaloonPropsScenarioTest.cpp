// The saloon's props in play: the bottle on the bar is one of two, drawn at random; it keeps its
// own place in the elements' drawing order; a shot shatters it into a spray of glass. The wanted
// poster on the wall shows the player as a cowboy or a cowgirl; the hanging lamp swings when shot, its glow following it (and flaring with the swing) and its flame keeping to its centre.

#include "support/ScenarioFixture.h"
#include "combat/aiming/ShotReactiveProps.h"
#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"

#include <cmath>
#include "render/particles/Particle2D.h"
#include "world/DepthSortingElement.h"
#include "world/ManualDepthSorter.h"
#include "world/bodies/AnimSlave.h"
#include "world/scene/FollowerTransform.h"
#include "app/WorldTrackers.h"

namespace scenario {
namespace {

class SaloonProps : public GameScenario {
 protected:
  SaloonProps() { fPictures = true; }
  // A new cowgirl, straight into the saloon.
  void IntoTheSaloon() {
    ASSERT_NO_FATAL_FAILURE(NewGameWithoutTheClass());
    TeleportInto("thirsty_mule", {400, 0, 60});
  }
  // The first object of that name at or under root.
  static engine::GameObject* Named(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (engine::Transform* t : root->GetComponentsInChildren<engine::Transform>(true))
      if (t->gameObject().name() == name) return &t->gameObject();
    return nullptr;
  }
  engine::GameObject* Element(const std::string& id) { return Named(WaaServices::Instance().AreaObject(), id); }
};

TEST_F(SaloonProps, TheBottleShattersTheLampSwingsAndThePosterShowsThePlayer) {
  IntoTheSaloon();
  if (HasFatalFailure()) return;

  Picture("saloon_props");
  engine::GameObject* poster = Element("poster");
  ASSERT_NE(poster, nullptr);
  EXPECT_NE(Named(poster, "poster_cowgirl"), nullptr) << "the cowgirl's likeness";
  EXPECT_EQ(Named(poster, "poster_cowboy"), nullptr);

  engine::GameObject* place = Element("bottle");
  ASSERT_NE(place, nullptr);
  auto* shatter = place->GetComponentInChildren<Shatterable>(true);
  ASSERT_NE(shatter, nullptr) << "a bottle stands there";
  const std::string kind = shatter->gameObject().name();
  EXPECT_TRUE(kind == "bottle_brown" || kind == "bottle_green") << kind;

  engine::Transform* glass = shatter->transform().Find("bottle");
  ASSERT_NE(glass, nullptr);
  auto* rend = glass->gameObject().GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(rend, nullptr);
  ASSERT_NE(glass->gameObject().GetComponent<ManualDepthSorter>(), nullptr);
  EXPECT_EQ(rend->sortingLayerName(), DepthSortingElement::LayerName(DepthSortingElement::DepthGroup::Elements));
  EXPECT_EQ(rend->sortingOrder(), 5) << "its own order in the group";

  auto* spray = shatter->gameObject().GetComponent<Particle2D>();
  ASSERT_NE(spray, nullptr);
  EXPECT_EQ(spray->liveCount(), 0);
  auto* shape = shatter->gameObject().GetComponentInChildren<Shootable>(true);
  ASSERT_NE(shape, nullptr);
  Shoot(*shape);
  EXPECT_TRUE(RunUntil([&] { return spray->liveCount() > 0; }, 30)) << "the glass flies";
  EXPECT_FALSE(glass->gameObject().activeSelf()) << "the bottle is gone";
  EXPECT_TRUE(RunUntil([&] { return !spray->isRunning(); }, 120)) << "and the glass settles";

  // The hanging lamp swings when shot, and comes to rest again.
  engine::GameObject* lamp = Element("lamp");
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(lamp->GetComponentInChildren<AnimateWhenShot>(true), nullptr);
  auto* ator = lamp->GetComponentInChildren<engine::Animator>(true);
  ASSERT_NE(ator, nullptr);
  EXPECT_TRUE(ator->GetCurrentAnimatorStateInfo(0).IsName("rest"));
  auto* lampShape = lamp->GetComponentInChildren<Shootable>(true);
  ASSERT_NE(lampShape, nullptr);
  engine::Transform* picture = ator->transform().Find("picture");
  engine::Transform* body = ator->transform().Find("picture/lamp");
  engine::Transform* glow = ator->transform().Find("glow");
  engine::Transform* flame = ator->transform().Find("picture/lamp/flame");
  ASSERT_TRUE(picture && body && glow && flame);
  ASSERT_NE(glow->gameObject().GetComponent<FollowerTransform>(), nullptr);
  ASSERT_NE(flame->gameObject().GetComponent<TrackSpriteCenter>(), nullptr);
  auto* lampSprite = body->gameObject().GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(lampSprite, nullptr);
  const engine::Vec3 glowOffset = glow->position() - body->position();
  // The glow's own animator follows the lamp's: it flares while the lamp swings.
  auto* glowAtor = glow->gameObject().GetComponent<engine::Animator>();
  ASSERT_NE(glowAtor, nullptr);
  ASSERT_NE(glow->gameObject().GetComponent<AnimSlave>(), nullptr);
  EXPECT_TRUE(glowAtor->GetCurrentAnimatorStateInfo(0).IsName("steady"));
  Shoot(*lampShape);
  float widest = 0, glowDrift = 0, flameDrift = 0, glowWidest = 0;
  EXPECT_TRUE(RunUntil([&] {
    float z = picture->localEulerAngles().z;
    if (z > 180) z -= 360;
    widest = std::max(widest, std::fabs(z));
    // The glow keeps its offset from the swinging lamp; the flame stays at the lamp's centre.
    glowDrift = std::max(glowDrift, (glow->position() - body->position() - glowOffset).Length());
    const engine::Vec3 centre = lampSprite->boundsCenter();
    flameDrift = std::max(flameDrift, std::hypot(flame->position().x - centre.x, flame->position().y - centre.y));
    glowWidest = std::max(glowWidest, glow->localScale().x);
    return ator->GetCurrentAnimatorStateInfo(0).IsName("swing") && widest > 10 && glowWidest > 5;
  }, 60)) << "the lamp swings, " << widest << " degrees; the glow grows to " << glowWidest;
  EXPECT_TRUE(glowAtor->GetCurrentAnimatorStateInfo(0).IsName("flare")) << "the glow flares with the swing";
  EXPECT_LT(glowDrift, 1.5f) << "the glow follows the lamp";
  EXPECT_LT(flameDrift, 1.5f) << "the flame keeps to the lamp's centre";
  EXPECT_TRUE(RunUntil([&] { return ator->GetCurrentAnimatorStateInfo(0).IsName("rest"); }, 180)) << "and settles";
  EXPECT_TRUE(RunUntil([&] { return glowAtor->GetCurrentAnimatorStateInfo(0).IsName("steady"); }, 5))
      << "the glow steadies with the lamp";
  EXPECT_TRUE(RunUntil([&] { return std::fabs(glow->localScale().x - 4) < 1e-3f; }, 30));
}

}  // namespace
}  // namespace scenario
