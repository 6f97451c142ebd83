#pragma once
// The menu screens as the player sees them, headless through the game's own start-up: the pixel
// at a canvas point, a point inside a component's rectangle, and the colour tests of paper, the
// highlight's amber and ink. The last menu key is taken as the keyboard's again after each test.

#include <gtest/gtest.h>

#include <string>

#include "app/GameWindowScene.h"
#include "app/Gulchward.h"
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace menutest {

class MenuPicture : public gametest::GameWindowScene {
 protected:
  void TearDown() override {
    Gulchward::lastMenuKeyWasFromGamepad = false;
    gametest::GameWindowScene::TearDown();
  }
  engine::Pixel AtCanvas(engine::Vec2 canvas) {
    const engine::Vec2 size = engine::Canvas::renderSize();
    return PixelAt({canvas.x * kWidth / size.x, (size.y - canvas.y) * kHeight / size.y});
  }
  static engine::Vec2 Inside(engine::Component& c, float fx, float fy) {
    engine::Vec3 k[4];
    c.GetComponent<engine::RectTransform>()->GetWorldCorners(k);
    return {k[0].x + (k[2].x - k[0].x) * fx, k[0].y + (k[2].y - k[0].y) * fy};
  }
  static int Brightness(engine::Pixel p) { return p.r + p.g + p.b; }
  static bool Paperish(engine::Pixel p) { return p.r > 200 && p.g > 180 && p.b > 130 && p.r >= p.g && p.g >= p.b; }
  // The highlight's amber: red well above blue.
  static bool Amber(engine::Pixel p) { return p.r > 190 && p.b < 130 && p.r > p.g && p.g > p.b; }
  static bool Ink(engine::Pixel p) { return Brightness(p) < 150; }
  static std::string Rgb(engine::Pixel p) { return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b); }
};

}  // namespace menutest
