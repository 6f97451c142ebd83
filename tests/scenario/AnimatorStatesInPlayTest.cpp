// The demo's animator states at work in play: the figure on the character form smiles as it greets
// (a timed expression); the player's fidget rerolls the body's randomness as it enters the fidget
// machine, kicks up dust and shows a star while it plays, and the dust plays out once the fidget is
// over; the saloon's lamp creaks at an interval while it swings and throws a spark that goes with
// the swing.

#include "support/ScenarioFixture.h"

#include "app/sound/SoundSource.h"
#include "combat/aiming/ShotReactiveProps.h"
#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "render/particles/DestroyParticleSystemWhenEnded.h"
#include "render/particles/SpriteParticle.h"
#include "ui/creator/CharacterCreator.h"
#include "world/player/BodyBuilderPlayer.h"
#include "world/player/PlayerAvatar.h"
#include "world/scene/PrefabView.h"

namespace scenario {
namespace {

class AnimatorStatesInPlay : public GameScenario {
 protected:
  // The first object of that name at or under root.
  static engine::GameObject* Named(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    // Inactive objects are searched too. The root itself is passed over even if it bears the name;
    // only objects below it can match.
    for (engine::Transform* t : root->GetComponentsInChildren<engine::Transform>(true))
      if (t->gameObject().name() == name && &t->gameObject() != root) return &t->gameObject();
    return nullptr;
  }
  static bool InState(engine::Animator& ator, const char* state) {
    return ator.GetCurrentAnimatorStateInfo(0).IsName(state);
  }
};

// Every wait has a frame limit, so a step that never comes fails here with the state stack shown.
// The smile is a timed expression, so the test has to see it both start and end.
TEST_F(AnimatorStatesInPlay, TheFormsFigureSmilesWhileItGreets) {
  ASSERT_NO_FATAL_FAILURE(ReachTitle());
  ShootSign("new_game");
  ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Stack();
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  // The comparison is exact: the wait ends only once the camera has come to rest at x 1024, so the
  // poster isn't shot while the view still moves.
  ASSERT_TRUE(RunUntil([&] { return camera->transform().position().x == 1024; }, 1200)) << "the gallery at rest";
  Shootable* poster = Target("form");
  ASSERT_NE(poster, nullptr);
  Shoot(*poster);
  PlayerAvatar* figure = nullptr;
  // The figure appears some frames after the form opens, so each link from form to view to made
  // object to avatar may still be null and is checked on every try.
  ASSERT_TRUE(RunUntil([&] {
    auto* form = engine::SceneGraph::instance().FindObjectOfType<CharacterCreator>();
    auto* view = form && form->portraitView.get() ? form->portraitView->GetComponent<PrefabView>() : nullptr;
    engine::GameObject* made = view ? view->prefabInstance() : nullptr;
    figure = made ? made->GetComponentInChildren<PlayerAvatar>(true) : nullptr;
    return figure != nullptr;
  }, 240)) << Stack();
  // The Ref turns empty if the figure is destroyed, where the plain pointer would dangle, so the
  // later waits test it first.
  engine::Ref<PlayerAvatar> avatar(figure);
  EXPECT_TRUE(RunUntil([&] { return avatar && avatar->expressionAnim() == std::optional<std::string>("happy"); }, 60))
      << "the figure smiles as it greets";
  ASSERT_TRUE(avatar);
  // The expression is set before the face shows it, so a frame runs before the sprite's name is
  // read.
  Frames(1);
  EXPECT_TRUE(avatar->faceRenderer->sprite && avatar->faceRenderer->sprite->name().starts_with("PC_headFace_happy"));
  EXPECT_TRUE(RunUntil([&] { return avatar && !avatar->expressionAnim(); }, 120)) << "and stops smiling";
}

TEST_F(AnimatorStatesInPlay, TheFidgetKicksUpDustAndTheLampCreaksWhileItSwings) {
  ASSERT_NO_FATAL_FAILURE(NewGameWithoutTheClass());
  TeleportInto("thirsty_mule", {400, 0, 60});
  // A fatal check inside a helper returns only from that helper, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;

  // The player fidgets.
  auto* body = engine::SceneGraph::instance().FindObjectOfType<BodyBuilderPlayer>();
  ASSERT_NE(body, nullptr);
  engine::Animator* ator = body->animator();
  ASSERT_NE(ator, nullptr);
  ASSERT_TRUE(RunUntil([&] { return InState(*ator, "idle"); }, 60));
  // Zero lies outside the range of 1 to 100, so any value in that range afterwards proves a new
  // roll.
  ator->SetInteger("__randomness", 0);
  ator->SetTrigger("fidget");
  ASSERT_TRUE(RunUntil([&] { return InState(*ator, "fidget"); }, 30)) << "the fidget plays";
  const int roll = ator->GetInteger("__randomness");
  EXPECT_TRUE(roll >= 1 && roll <= 100) << "entering the fidget machine rerolls, " << roll;
  Frames(3);
  engine::GameObject* dust = Named(&body->gameObject(), "scuff_dust");
  engine::GameObject* star = Named(&body->gameObject(), "decal_star");
  ASSERT_NE(dust, nullptr) << "dust at the feet";
  ASSERT_NE(star, nullptr) << "a star at the shoulder";
  // Both effects are expected to disappear during the test, so they are held by Ref and not by
  // plain pointer.
  engine::Ref<SpriteParticle> puffs(dust->GetComponent<SpriteParticle>());
  engine::Ref<engine::GameObject> starRef(star);
  ASSERT_TRUE(puffs);
  EXPECT_TRUE(RunUntil([&] { return puffs->liveCount() > 0; }, 30)) << "the dust flies";
  EXPECT_TRUE(RunUntil([&] { return InState(*ator, "idle"); }, 120)) << "the fidget ends";
  // Destruction may still be pending when idle returns, so a star that is only marked counts as
  // gone.
  EXPECT_TRUE(!starRef || starRef->isMarkedForDestroy()) << "the star goes with the fidget";
  ASSERT_TRUE(puffs) << "the dust plays out first";
  // The dust outlives the fidget: its emitter is no longer triggered, and the component checked
  // next removes it once the last puffs have ended.
  EXPECT_FALSE(puffs->isTriggered());
  EXPECT_NE(puffs->GetComponent<DestroyParticleSystemWhenEnded>(), nullptr);
  EXPECT_TRUE(RunUntil([&] { return !puffs; }, 60)) << "then goes";

  // The lamp creaks while it swings, and throws a spark.
  engine::GameObject* lamp = Named(WaaServices::Instance().AreaObject(), "lamp");
  ASSERT_NE(lamp, nullptr);
  auto* lampAtor = lamp->GetComponentInChildren<engine::Animator>(true);
  auto* shape = lamp->GetComponentInChildren<Shootable>(true);
  ASSERT_TRUE(lampAtor && shape);
  // With no sound source at rest, the one found after the swing must have been added by the swing.
  EXPECT_EQ(lampAtor->GetComponent<SoundSource>(), nullptr) << "silent at rest";
  Shoot(*shape);
  ASSERT_TRUE(RunUntil([&] { return InState(*lampAtor, "swing"); }, 30));
  Frames(2);
  engine::Ref<engine::GameObject> spark(Named(&lampAtor->gameObject(), "spark_1"));
  EXPECT_TRUE(spark) << "a spark while it swings";
  int mostPlaying = 0;
  EXPECT_TRUE(RunUntil([&] {
    // The creak comes at intervals, so a single look could fall into a silent gap. The highest
    // count over the whole swing is kept instead, gathered inside the wait for the rest state.
    if (auto* creak = lampAtor->GetComponent<SoundSource>()) mostPlaying = std::max(mostPlaying, static_cast<int>(creak->playingCount()));
    return InState(*lampAtor, "rest");
  }, 180));
  EXPECT_NE(lampAtor->GetComponent<SoundSource>(), nullptr) << "the creak comes from the lamp";
  EXPECT_GT(mostPlaying, 0) << "it creaked";
  // As with the star, a spark only marked for destruction counts as gone.
  EXPECT_TRUE(!spark || spark->isMarkedForDestroy()) << "the spark goes with the swing";
}

}  // namespace
}  // namespace scenario
