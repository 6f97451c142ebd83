// The area title card over real area loads of the demo content: its timing on the Dialog clock
// (0.5 s in, 2 s shown, 0.5 s out for a 50-unit body at speed 100), the wait for the fades, the
// stop while the Dialog clock is paused, and the loads that show no card.

#include <gtest/gtest.h>

#include "combat/CombatServices.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/title/TitleCard.h"
#include "world/WaaTestFixture.h"
#include "world/areas/Waa.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// A fight that is running or not, as the test says.
class FightFlag final : public CombatServices {
 public:
  bool active = false;
  bool FHasFight() override { return active; }
  MData* ActorAtGridPosition(int32_t) override { return nullptr; }
  int32_t EmptySpace(const std::string&, const std::string&) override { return 0; }
  void InitFight(const std::string&) override {}
  void SetWinScript(const std::string&, const std::optional<std::string>&) override {}
  void SetLoseScript(const std::string&, const std::optional<std::string>&) override {}
  void SetRunawayScript(const std::string&, const std::optional<std::string>&) override {}
  void SetWinSound(const std::string&) override {}
  void SetLoseSound(const std::string&) override {}
  void AddCombatant(const std::string&, int32_t) override {}
  void AddCombatantProperty(int32_t, const std::string&, const std::string&) override {}
  void RemoveCombatantProperty(int32_t, const std::string&) override {}
  void RemoveCombatant(const std::string&) override {}
  void StartFight() override {}
  bool HandleCommand(MEvalContext&, MCommand&) override { return false; }
  bool HandleCommandButtonDescription(MEvalContext&, MCommand&) override { return true; }
  bool HandleCommandActionButtonDescription(MEvalContext&, MCommand&) override { return true; }
  bool FIsCombatStateActive() override { return active; }
  void ForceSurrender() override {}
  void Shake(float, float, int32_t) override {}
};

class TitleCardTest : public waatest::WaaFixture {
 protected:
  void SetUp() override {
    WaaFixture::SetUp();
    CombatServices::Set(&fight);
    GameObject* go = GameObject::Create("title_card");
    go->AddComponent<engine::RectTransform>();
    go->transform().SetLocalPosition(kRest);
    GameObject* body = GameObject::Create("content", &go->transform());
    auto* rt = body->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta({300, 50});
    GameObject* name = GameObject::Create("name", &body->transform());
    name->AddComponent<engine::RectTransform>();
    card = go->AddComponent<TitleCard>();
    card->content = rt;
    card->waaName = name->AddComponent<engine::Text>();
    Frames();
    ASSERT_EQ(card->state(), TitleCard::State::Off);
  }
  void TearDown() override {
    CombatServices::Set(nullptr);
    WaaFixture::TearDown();
  }
  void Load(const std::string& id, WaaRequestFlags flags = WaaRequestFlags::None) {
    Request(id, flags, ++uid);
    FramesUntilLoaded(60);
    fades.fadeUI = fades.fadeWorld = 0;
  }
  double Dialog() const { return ClockState::T(ClockState::Clock::Dialog); }
  // Dialog-clock seconds until the card reaches the state (at most ten seconds of frames).
  double SecondsUntil(TitleCard::State s) {
    double t0 = Dialog();
    for (int i = 0; i < 600 && card->state() != s; ++i) Frames();
    return Dialog() - t0;
  }

  static constexpr Vec3 kRest{0, -10, 0};
  FightFlag fight;
  TitleCard* card = nullptr;
  int uid = 0;
};

TEST_F(TitleCardTest, TheCardSlidesInStaysAndSlidesOutOnTheDialogClock) {
  Load("cinder_flats");
  EXPECT_EQ(card->waaName->text(), "Cinder Flats");
  EXPECT_NEAR(SecondsUntil(TitleCard::State::SlideOn), 0, 2 * waatest::kFrame);
  EXPECT_NEAR(SecondsUntil(TitleCard::State::On), 0.5, 2 * waatest::kFrame);
  EXPECT_NEAR(card->transform().localPosition().y, kRest.y + 50, 1e-3) << "raised by the body's height";
  EXPECT_NEAR(SecondsUntil(TitleCard::State::SlideOff), 2.0, 2 * waatest::kFrame);
  EXPECT_NEAR(SecondsUntil(TitleCard::State::Off), 0.5, 2 * waatest::kFrame);
  EXPECT_EQ(card->transform().localPosition(), kRest);
  EXPECT_FALSE(card->gameObject().activeSelf());
}

TEST_F(TitleCardTest, ThePausedDialogClockHoldsTheCardAndAFadeKeepsItWaiting) {
  fades.on = true;
  Load("cinder_flats");
  fades.fadeUI = 1;  // a fade still covers the world
  Frames(30);
  EXPECT_EQ(card->state(), TitleCard::State::PrepareToShow);
  fades.fadeUI = 0;
  Frames(10);
  ASSERT_EQ(card->state(), TitleCard::State::SlideOn);
  ClockState::PushPause(ClockState::Clock::Dialog);
  Vec3 held = card->transform().localPosition();
  Frames(30);
  EXPECT_EQ(card->transform().localPosition(), held);
  ClockState::PopPause(ClockState::Clock::Dialog);
  EXPECT_NEAR(SecondsUntil(TitleCard::State::On), 0.5 - (held.y - kRest.y) / 100, 2 * waatest::kFrame);
}

// A card that goes while no world is installed (the services are torn down first at a reset or
// shut-down) must still stop hearing area loads; a later load would call into the freed card.
TEST_F(TitleCardTest, AGoneCardHearsNoMoreLoadsWhateverIsInstalledThen) {
  const size_t withCard = Waa::onWaaLoaded.size();
  WaaServices::Set(nullptr);
  engine::Destroy(&card->gameObject());
  Frames();
  card = nullptr;
  EXPECT_EQ(Waa::onWaaLoaded.size(), withCard - 1);
  WaaServices::Set(&services);
  Load("cinder_flats");
}

TEST_F(TitleCardTest, SomeLoadsShowNoCard) {
  struct Case {
    const char* what;
    const char* waa;
    WaaRequestFlags flags;
    bool fFight;
  };
  const Case cases[] = {
      {"the request suppresses it", "cinder_flats", WaaRequestFlags::SuppressTitleCard, false},
      {"the area's record suppresses it", "title_screen", WaaRequestFlags::None, false},
      {"a fight is running", "cinder_store", WaaRequestFlags::None, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fight.active = k.fFight;
    Load(k.waa, k.flags);
    Frames(5);
    EXPECT_EQ(card->state(), TitleCard::State::Off);
  }
}

}  // namespace
