// The player's looks on the demo content: the body's gender parts and faces (timed, animated,
// normal), its dress from the gear worn (default pictures kept or cleared, combat-only entries),
// the gear slots a new character is given, the interface avatar (queued faces, held objects,
// gender of the player) and the portrait (gear, record, opacity, facing).

#include <gtest/gtest.h>

#include "app/ClockState.h"
#include "data/player/Gender.h"
#include "data/records/MActor.h"
#include "data/records/MItem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIReflect.h"
#include "script/ScriptContext.h"
#include "world/player/PlayerAvatar.h"
#include "world/player/PlayerLook.h"
#include "world/player/PlayerTestFixture.h"
#include "world/player/PortraitBuilder.h"

using namespace playertest;

namespace {

std::string SpriteName(const engine::SpriteRenderer* rend) {
  return rend && rend->sprite ? rend->sprite->name() : std::string("<none>");
}

// Body has to succeed before Part is used, because Part goes through the player's body without a
// null check. The tests therefore assert on Body's result first.
class PlayerLooks : public PlayerFixture {
 protected:
  // A player of that gender with the new character's gear slots.
  BodyBuilderPlayer* Body(int gender) {
    MPlayer& me = MPlayer::instance();
    // The gender goes on the record before the script runs and before the player is made, so the
    // first look is already built from it.
    me.AddProperty("gender", gender);
    // Running this script is what gives the record its gear slots. Without a slot, an item added
    // later would have nowhere to be worn.
    ScriptContext patch("patchflags", &me, nullptr, nullptr, false);
    patch.Run();
    if (!MakePlayer()) return nullptr;
    Load("cinder_flats");
    return player->bodybuilder();
  }
  const engine::SpriteRenderer* Part(const std::string& name) { return player->bodybuilder()->SprGetPart(name); }
  // Face times are compared on the world clock, which moves on as frames run, so the tests do not
  // depend on real time.
  static double Now() { return ClockState::T(ClockState::Clock::World); }
};

TEST_F(PlayerLooks, GenderPicksTheFaceTemplateAndTheGenderParts) {
  struct Case {
    int gender;
    const char* face;
    bool stubble, hair;
  } cases[] = {{1, "PC_headFace_normal", true, false}, {2, "PC_headFace_normal_f", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gender);
    BodyBuilderPlayer* body = Body(c.gender);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(SpriteName(body->faceRenderer.get()), c.face);
    // The face's parent is the head, and the stubble and the hair are looked up there as siblings
    // of the face.
    engine::Transform& head = body->faceRenderer->transform().parent()->gameObject().transform();
    EXPECT_EQ(head.Find("stubble")->gameObject().activeSelf(), c.stubble);
    EXPECT_EQ(head.Find("hair")->gameObject().activeSelf(), c.hair);
    // The old player is removed and a frame passes before the next case makes its own, so each
    // case looks at a fresh body.
    engine::Destroy(player->gameObject());
    Frames(1);
  }
  // The lookup works on a builder that belongs to no game object, so no player is needed here.
  EXPECT_EQ(BodyBuilderPlayer().SprFaceWithGender("happy", Gender::Dunno), nullptr) << "no face for nobody";
}

TEST_F(PlayerLooks, ATimedFaceEndsOnTimeAndAnAnimationFaceHidesItMeanwhile) {
  BodyBuilderPlayer* body = Body(1);
  ASSERT_NE(body, nullptr);
  player->RequestFace(" happy ", 0.5f);  // trimmed like every expression
  // The end is worked out before any frame runs, so it counts from the same moment as the request.
  const double end = Now() + 0.5;
  Frames(1);
  EXPECT_EQ(SpriteName(body->faceRenderer.get()), "PC_headFace_happy");
  // The animation's face covers the timed one without cancelling it; the timed face goes on
  // counting underneath.
  body->SetAnimFace("angry");
  Frames(1);
  EXPECT_EQ(SpriteName(body->faceRenderer.get()), "PC_headFace_angry");
  // With the cover gone the timed face must show again. Frames then run only while one more step
  // of 1/60 s would still land before the end, with 1e-9 taken off for rounding, so the next check
  // sees the last moment of the timed face.
  body->ClearAnimFace();
  while (Now() + 1.0 / 60 < end - 1e-9) Frames(1);
  EXPECT_EQ(SpriteName(body->faceRenderer.get()), "PC_headFace_happy") << "still before its end";
  // The first of these frames may land exactly on the end, give or take rounding; the second is
  // clearly past it.
  Frames(2);
  EXPECT_EQ(SpriteName(body->faceRenderer.get()), "PC_headFace_normal");
  // -1 means that no timed face is running.
  EXPECT_EQ(body->tExpireFaceTimed(), -1);
  body->RequestFace("no_such_face", 1);
  Frames(1);
  EXPECT_EQ(SpriteName(body->faceRenderer.get()), "PC_headFace_normal") << "a missing picture shows the normal face";
}

TEST_F(PlayerLooks, ANewCharacterWearsTheHatItIsGivenAndTheBodyShowsTheGearWorn) {
  BodyBuilderPlayer* body = Body(1);
  ASSERT_NE(body, nullptr);
  MPlayer& me = MPlayer::instance();
  for (const char* slot : {"hat", "shirt", "pants", "weapon", "pistol"}) EXPECT_TRUE(me.gear.Find(slot)) << slot;
  me.AddItem("shirt", 1, TFN::True);
  Frames(1);
  ASSERT_NE(me.ItemGetGear("shirt"), nullptr) << "a new character has the slot, so the shirt is worn";
  EXPECT_EQ(SpriteName(Part("torso")), "gear_shirt");

  // Patching again keeps what is worn.
  ScriptContext again("patchflags", &me, nullptr, nullptr, false);
  again.Run();
  EXPECT_NE(me.ItemGetGear("shirt"), nullptr);

  // An emptied slot: the template's picture stays while the body keeps its default sprites...
  me.UnequipItem("shirt");
  Frames(1);
  EXPECT_EQ(SpriteName(Part("torso")), "body_torso");
  // ...and is cleared when it does not.
  body->keepDefaultSprites = false;
  Frames(1);
  EXPECT_EQ(SpriteName(Part("torso")), "<none>");
}

TEST_F(PlayerLooks, ACombatOnlyEntryShowsItsGearOnlyInCombat) {
  BodyBuilderPlayer* body = Body(1);
  ASSERT_NE(body, nullptr);
  MPlayer::instance().AddItem("knife", 1, TFN::True);
  Frames(1);
  // The knife is already worn here, but the animator's "combat" flag is not set, so the hand keeps
  // its ordinary picture.
  EXPECT_EQ(SpriteName(Part("fronthand")), "body_hand");
  body->SetAnimatorBool("combat", true);
  Frames(1);
  EXPECT_EQ(SpriteName(Part("fronthand")), "gear_knife");
}

// ---- the interface avatar and the portrait ----

class AvatarAndPortrait : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // The portrait test adds RectTransform and Image components, so the interface types are
    // registered before any test body runs.
    engine::RegisterUIComponents();
  }
  // A figure with a face, a hat and two hands, the right one holding an object already.
  PlayerAvatar* MakeAvatar() {
    engine::GameObject* go = engine::GameObject::Create("avatar");
    // A null parent puts the renderer directly under the avatar's root; the hands pass their own
    // parent instead.
    auto renderer = [&](const char* name, engine::Transform* parent) {
      engine::GameObject* child = engine::GameObject::Create(name, parent ? parent : &go->transform());
      return child->AddComponent<engine::SpriteRenderer>();
    };
    engine::GameObject* left = engine::GameObject::Create("left", &go->transform());
    engine::GameObject* right = engine::GameObject::Create("right", &go->transform());
    auto* avatar = go->AddComponent<PlayerAvatar>();
    avatar->faceRenderer = renderer("face", nullptr);
    avatar->hatRenderer = renderer("hat", nullptr);
    avatar->leftHandRenderer = renderer("hand", &left->transform());
    avatar->rightHandRenderer = renderer("hand", &right->transform());
    // Only the right hand gets a second child beside its "hand" renderer. That is why heldRight is
    // expected to be set and heldLeft to be null.
    engine::GameObject::Create("held", &right->transform());
    avatar->leftHandParent = left;
    avatar->rightHandParent = right;
    avatar->cowboyParts = {engine::GameObject::Create("beard", &go->transform())};
    avatar->cowgirlParts = {engine::GameObject::Create("bow", &go->transform())};
    // Awake is called by hand once the renderers, hand parents and part lists are set; called any
    // earlier it would find them empty.
    avatar->Awake();
    return avatar;
  }
  static double Now() { return ClockState::T(ClockState::Clock::World); }
};

TEST_F(AvatarAndPortrait, AnAvatarOfThePlayerWithoutAGenderIsACowgirlAndQueuedFacesFollowEachOther) {
  PlayerAvatar* avatar = MakeAvatar();
  ASSERT_NE(avatar->heldRight(), nullptr) << "the right hand's object found at creation";
  EXPECT_EQ(avatar->heldLeft(), nullptr);
  AvatarConfig config;
  // Gender::Player stands for whatever the player record says. No gender was put on the record
  // here, and the result is Cowgirl, which also picks the "_f" faces.
  config.gender = Gender::Player;
  avatar->config(config);
  EXPECT_EQ(avatar->genderShow(), Gender::Cowgirl);
  EXPECT_TRUE(avatar->cowgirlParts[0]->activeSelf());
  EXPECT_FALSE(avatar->cowboyParts[0]->activeSelf());
  EXPECT_EQ(SpriteName(avatar->faceRenderer.get()), "PC_headFace_normal_f");

  // Both requests are made at the same moment but play in turn: "happy" from 0 to 0.25 s,
  // "surprised" from 0.25 to 0.5 s, then the normal face. The samples at 0.1, 0.3 and 0.6 s fall
  // well inside these spans, so a frame more or less does not matter.
  const double start = Now();
  avatar->RequestFace("happy", 0.25f);
  avatar->RequestFace("surprised", 0.25f);
  struct Step {
    double at;
    const char* face;
  } steps[] = {{0.1, "PC_headFace_happy_f"}, {0.3, "PC_headFace_surprised_f"}, {0.6, "PC_headFace_normal_f"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    while (Now() - start < s.at) Frames(1);
    EXPECT_EQ(SpriteName(avatar->faceRenderer.get()), s.face);
  }
  avatar->SetAnimFace("angry");
  Frames(1);
  EXPECT_EQ(SpriteName(avatar->faceRenderer.get()), "PC_headFace_angry_f");
}

TEST_F(AvatarAndPortrait, AHandTemplateMakesAHeldObjectThatTheSameTemplateKeepsAndAnotherReplaces) {
  PlayerAvatar* avatar = MakeAvatar();
  engine::GameObject* existing = avatar->heldRight();
  AvatarConfig config;
  config.gender = Gender::Cowboy;
  config.rightHandTemplate = PrefabLoader::Load("prefabs/hand_knife");
  ASSERT_NE(config.rightHandTemplate, nullptr);
  avatar->config(config);
  engine::GameObject* knife = avatar->heldRight();
  ASSERT_NE(knife, nullptr);
  EXPECT_NE(knife, existing);
  EXPECT_EQ(knife->transform().parent(), &avatar->rightHandParent->transform());
  // Applying an equal config must not rebuild the object, so the pointer itself is compared and
  // not just the name.
  avatar->config(config);
  EXPECT_EQ(avatar->heldRight(), knife) << "the same template keeps the object";
  config.rightHandTemplate = PrefabLoader::Load("prefabs/hand_six_shooter");
  avatar->config(config);
  // The replaced knife may be gone after this frame. From here on its pointer is only compared,
  // not followed.
  Frames(1);
  EXPECT_NE(avatar->heldRight(), knife);
  EXPECT_EQ(avatar->heldRight()->name(), "hand_six_shooter");
  // Dunno means that the config has no opinion on gender, so the Cowboy set earlier survives and
  // is also what config() reports back.
  config.gender = Gender::Dunno;
  avatar->config(config);
  EXPECT_EQ(avatar->config().gender, Gender::Cowboy) << "Dunno keeps the gender shown";
}

TEST_F(AvatarAndPortrait, APortraitDressesFromGearOrARecordAndNeverFadesItsFrame) {
  engine::GameObject* go = engine::GameObject::Create("portrait");
  go->AddComponent<engine::RectTransform>();
  auto image = [&](const char* name) {
    engine::GameObject* child = engine::GameObject::Create(name, &go->transform());
    child->AddComponent<engine::RectTransform>();
    return child->AddComponent<engine::Image>();
  };
  auto* portrait = go->AddComponent<PortraitBuilder>();
  engine::Image* hat = image("hat");
  engine::Image* face = image("face");
  portrait->frame = image("frame");
  portrait->frame->SetSprite(SpriteLoader::SpriteCenteredForName(std::string("portrait_frame"), -1));
  portrait->parts = {{"hat", hat}, {"face", face}};
  // The only entry ties the worn hat to the "hat" part. The face has no source among the gear and
  // has to be switched off.
  portrait->equipment = {{"hat", "hat", false}};
  portrait->root = go->GetComponent<engine::RectTransform>();

  MPlayer& me = MPlayer::instance();
  // This fixture does not run the patchflags script, so the hat's slot is put on the record by
  // hand before the item is added.
  me.AddProperty("gear.hat", "0");
  me.AddItem("hat", 1, TFN::True);
  portrait->ConfigureForPlayer();
  ASSERT_NE(hat->sprite(), nullptr);
  EXPECT_EQ(hat->sprite()->name(), "body_hat");
  EXPECT_TRUE(hat->enabled());
  EXPECT_FALSE(face->enabled()) << "no gear entry names the face";
  // The part's rectangle takes the size of its picture.
  EXPECT_FLOAT_EQ(hat->GetComponent<engine::RectTransform>()->sizeDelta().x, hat->sprite()->size().x);

  // A record names pictures by part: "face" is given and "hat" is not, so the hat goes off
  // although the player still wears one. The alpha of 0.5 reaches the face but not the frame.
  MData record(MData::FLAGS, "sign", StringMap{});
  record.SetString("face", "body_head");
  record.SetString("alpha", "0.5");
  portrait->ConfigureFromData(&record);
  EXPECT_FALSE(hat->enabled());
  EXPECT_TRUE(face->enabled());
  EXPECT_FLOAT_EQ(face->color().a, 0.5f);
  EXPECT_FLOAT_EQ(portrait->frame->color().a, 1);
  // The second record follows one with an alpha of 0.5, which shows that the opacity is set anew
  // each time and not carried over.
  MData plain(MData::FLAGS, "plain", StringMap{});
  plain.SetString("face", "body_head");
  portrait->ConfigureFromData(&plain);
  EXPECT_FLOAT_EQ(face->color().a, 1) << "without \"alpha\" the portrait is opaque";

  // Facing left is a negative x scale on the root. The repeated call guards against an
  // implementation that flips the sign each time, which would turn the portrait back to the right.
  portrait->faceLeft(true);
  EXPECT_LT(go->transform().localScale().x, 0);
  portrait->faceLeft(true);
  EXPECT_LT(go->transform().localScale().x, 0) << "the same facing changes nothing";
  portrait->faceLeft(false);
  EXPECT_GT(go->transform().localScale().x, 0);
}

TEST_F(AvatarAndPortrait, AnActorGivesItsHatAndFaceAndThePlayersOwnFighterItsWeapon) {
  MActor enemy("gravel_boy", StringMap{});
  enemy.SetString("hat", "body_hat");
  enemy.SetString("face", "body_head");
  AvatarConfig config = PlayerAvatar::ConfigFromActor(&enemy);
  ASSERT_NE(config.hat, nullptr);
  EXPECT_EQ(config.hat->name(), "body_hat");
  ASSERT_NE(config.face, nullptr);
  // An ordinary actor gives no gender, and an avatar given such a config keeps the one it shows.
  EXPECT_EQ(config.gender, Gender::Dunno);

  MPlayer& me = MPlayer::instance();
  me.AddProperty("gear.weapon", "0");
  me.AddItem("knife", 1, TFN::True);
  MActor self("player", StringMap{});
  // This flag makes the config come from the player's gear instead of the actor's own strings. The
  // knife in the weapon slot arrives as the left hand's sprite.
  self.isPlayer = true;
  config = PlayerAvatar::ConfigFromActor(&self);
  ASSERT_NE(config.leftHandSprite, nullptr);
  EXPECT_EQ(config.hat, nullptr) << "no hat worn";
  EXPECT_EQ(config.gender, Gender::Player);
  // A null actor is allowed and gives a config without a gender.
  EXPECT_EQ(PlayerAvatar::ConfigFromActor(nullptr).gender, Gender::Dunno);
}

}  // namespace

