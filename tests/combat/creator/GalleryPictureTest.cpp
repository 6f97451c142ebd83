// The shooting gallery as the player sees it, headless through the game's own start-up: its
// name texts, Meat digits and portrait live on a canvas placed in the world, and they show in
// the picture the world camera draws and follow the shots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/GameWindowScene.h"
#include "combat/GameCreatorServices.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/creator/ShootingGalleryTargetRail.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/Widgets.h"

namespace {

class GalleryPicture : public gametest::GameWindowScene {
 protected:
  void ClickShape(const Shootable& shape) {
    const engine::Vec2 mid = (shape.posMin() + shape.posMax()) * 0.5f;
    Click(WindowPointOfWorld(shape.transform().TransformPoint({mid.x, mid.y, 0})));
  }
  CharacterCreatorShootingGallery* Gallery() {
    return static_cast<GameCreatorServices&>(CreatorServices::Instance()).gallery();
  }
  Shootable* Named(const std::string& id) {
    for (NamedShootable* n : Gallery()->gameObject().GetComponentsInChildren<NamedShootable>())
      if (n->id == id && n->isActiveAndEnabled()) return n->shootable.get();
    return nullptr;
  }
  void ReachGallery() {
    ReachTitle();
    engine::GameObject* sign = engine::GameObject::Find("new_game");
    ASSERT_NE(sign, nullptr);
    ClickShape(*sign->GetComponentInChildren<Shootable>(true));
    ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Top();
    ASSERT_NE(Gallery(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return WorldCamera()->transform().position().x == 1024; }, 1200));
    driver->Run(5, 1.0 / 60);
  }
  engine::GameObject* Info(const std::string& path) {
    engine::Transform* t = Gallery()->transform().Find("info/" + path);
    return t ? &t->gameObject() : nullptr;
  }
  // Dark (lettering) pixels of the picture inside an interface rectangle's window box.
  int DarkPixelsIn(const engine::RectTransform& rect) {
    engine::Vec3 c[4];
    rect.GetWorldCorners(c);
    engine::Vec2 a = WindowPointOfWorld(c[0]), b = WindowPointOfWorld(c[2]);
    int x0 = static_cast<int>(std::min(a.x, b.x)), x1 = static_cast<int>(std::max(a.x, b.x));
    int y0 = static_cast<int>(std::min(a.y, b.y)), y1 = static_cast<int>(std::max(a.y, b.y));
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, kWidth - 1), y1 = std::min(y1, kHeight - 1);
    int dark = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        engine::Pixel p = PixelAt({static_cast<float>(x), static_cast<float>(y)});
        if (p.r < 90 && p.g < 90 && p.b < 90) ++dark;
      }
    return dark;
  }
};

// Digits and separators of a number as the digit display lays them out (1,234 is five).
int DigitPictures(int n) {
  std::string s = std::to_string(n);
  return static_cast<int>(s.size() + (s.size() - 1) / 3);
}

TEST_F(GalleryPicture, NamesAndMeatShowInTheWorldAndFollowTheShots) {
  ReachGallery();
  CharacterCreatorShootingGallery* gallery = Gallery();
  auto* first = gallery->firstNameText.get();
  auto* last = gallery->lastNameText.get();
  ASSERT_NE(first, nullptr) << "the template binds the name texts";
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(first->text(), gallery->firstName());
  EXPECT_EQ(last->text(), gallery->lastName());
  EXPECT_FALSE(first->text().empty());
  auto* digits = Info("meat/digits")->GetComponent<DigitSprites>();
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(digits->number(), gallery->meatReward()) << "the reward event reaches the digits";
  EXPECT_EQ(static_cast<int>(digits->transform().childCount()), DigitPictures(gallery->meatReward()));

  // The lettering is in the picture where the camera shows the text, and goes with it.
  auto* firstRect = first->GetComponent<engine::RectTransform>();
  const int withName = DarkPixelsIn(*firstRect);
  first->SetText("");
  driver->Run(2, 1.0 / 60);
  const int without = DarkPixelsIn(*firstRect);
  EXPECT_GT(withName, without + 20) << withName << " against " << without;

  // A shot at the dice draws new names and Meat, and the texts and digits follow.
  ClickShape(*Named("dice"));
  driver->Run(2, 1.0 / 60);
  EXPECT_EQ(first->text(), gallery->firstName());
  EXPECT_EQ(last->text(), gallery->lastName());
  EXPECT_EQ(digits->number(), gallery->meatReward());
}

TEST_F(GalleryPicture, ThePortraitShowsTheChosenGender) {
  ReachGallery();
  engine::GameObject* cowboy = Info("portrait/cowboy");
  engine::GameObject* cowgirl = Info("portrait/cowgirl");
  ASSERT_NE(cowboy, nullptr);
  ASSERT_NE(cowgirl, nullptr);
  const struct {
    const char* shot;
    bool cowgirlShown;
  } cases[] = {{"female", true}, {"male", false}, {"female", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    Shootable* shape = Named(c.shot);
    ASSERT_NE(shape, nullptr);
    ClickShape(*shape);
    driver->Run(3, 1.0 / 60);  // the portrait refreshes on the gallery's next frame
    EXPECT_EQ(Gallery()->isCowgirl(), c.cowgirlShown);
    EXPECT_EQ(cowgirl->activeSelf(), c.cowgirlShown);
    EXPECT_EQ(cowboy->activeSelf(), !c.cowgirlShown);
  }
}

}  // namespace

namespace {

// The camera frames the whole gallery once it has slid over: every button of the booth shows
// inside the picture (the rail targets come and go over the rails' curved ends), and none of
// the title's signs does.
TEST_F(GalleryPicture, TheSlidCameraFramesTheWholeBooth) {
  ReachGallery();
  if (const char* dump = std::getenv("GULCH_DUMP_PICTURES")) DumpPicture(std::string(dump) + "/gallery.ppm");
  for (NamedShootable* n : Gallery()->gameObject().GetComponentsInChildren<NamedShootable>()) {
    if (n->GetComponentInParent<ShootingGalleryTargetRail>()) continue;
    SCOPED_TRACE(n->id);
    const Shootable& s = *n->shootable.get();
    for (engine::Vec2 corner : {s.posMin(), s.posMax()}) {
      engine::Vec2 p = WindowPointOfWorld(s.transform().TransformPoint({corner.x, corner.y, 0}));
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, kWidth);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, kHeight);
    }
  }
  for (const char* sign : {"new_game", "continue", "load", "options", "quit"}) {
    engine::GameObject* go = engine::GameObject::Find(sign);
    ASSERT_NE(go, nullptr);
    engine::Vec2 p = WindowPointOfWorld(go->transform().position());
    EXPECT_TRUE(p.x < 0 || p.x > kWidth) << sign << " at " << p.x;
  }
}

}  // namespace

namespace {

// At the title, the camera shows the five signs whole, and the gallery's booth (where the camera
// slides for a new game) at most peeks in at the right, clear of every sign.
TEST_F(GalleryPicture, TheTitleCameraShowsTheSignsClearOfTheBooth) {
  ReachTitle();
  if (const char* dump = std::getenv("GULCH_DUMP_PICTURES")) DumpPicture(std::string(dump) + "/title.ppm");
  float xSignsRight = 0;
  for (const char* sign : {"new_game", "continue", "load", "options", "quit"}) {
    SCOPED_TRACE(sign);
    engine::GameObject* go = engine::GameObject::Find(sign);
    ASSERT_NE(go, nullptr);
    const Shootable* s = go->GetComponentInChildren<Shootable>(true);
    ASSERT_NE(s, nullptr);
    for (engine::Vec2 corner : {s->posMin(), s->posMax()}) {
      engine::Vec2 p = WindowPointOfWorld(s->transform().TransformPoint({corner.x, corner.y, 0}));
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, kWidth);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, kHeight);
      xSignsRight = std::max(xSignsRight, p.x);
    }
  }
  engine::GameObject* gallery = engine::GameObject::Find("shooting_gallery");
  ASSERT_NE(gallery, nullptr);
  for (NamedShootable* n : gallery->GetComponentsInChildren<NamedShootable>()) {
    SCOPED_TRACE(n->id);
    const Shootable& s = *n->shootable.get();
    engine::Vec2 p = WindowPointOfWorld(s.transform().TransformPoint({s.posMin().x, s.posMin().y, 0}));
    EXPECT_GT(p.x, xSignsRight + 20) << "signs end at " << xSignsRight;
    EXPECT_GT(p.x, kWidth * 0.75f);
  }
}

}  // namespace
