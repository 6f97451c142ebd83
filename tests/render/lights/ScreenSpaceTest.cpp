// The screen-space darkness grid (its size, the cut around lights, lights that multiply, lights
// at or behind the camera, areas that are not dark) and the spotlight mask (its vertices and
// triangles, rebuilt only when its values change, empty without a world camera).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "render/lights/LightSource.h"
#include "render/lights/LightTestWaa.h"
#include "render/lights/ScreenSpaceLighting.h"
#include "render/lights/ScreenSpaceSpotlight.h"
#include "support/FakeRenderServices.h"

using engine::GameObject;
using engine::Vec3;

namespace {

struct CameraServices : FakeRenderServices {
  engine::Camera* camera = nullptr;
  engine::Camera* WorldCamera() override { return camera; }
};

class ScreenSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneGraph::Reset();
    renderer = engine::Renderer::CreateOffscreen(1280, 720);
    ASSERT_NE(renderer, nullptr);
    engine::RenderPipeline::RenderCameras(*renderer);  // a 16:9 picture for the camera
    camera = GameObject::Create("world_camera")->AddComponent<engine::Camera>();
    camera->fieldOfView = 40;
    services.camera = camera;
    waa.Set(true, 1);
  }
  void TearDown() override {
    engine::SceneGraph::Reset();
    engine::RenderPipeline::Reset();
    renderer.reset();
  }
  ScreenSpaceLighting* Grid(float depth = 10) {
    GameObject* go = GameObject::Create("grid", &camera->transform());
    go->transform().SetLocalPosition({0, 0, depth});
    go->AddComponent<engine::MeshRenderer>();
    auto* grid = go->AddComponent<ScreenSpaceLighting>();
    grid->Start();
    return grid;
  }
  LightSource* Light(Vec3 pos, float radius) {
    auto* light = GameObject::Create("light")->AddComponent<LightSource>();
    light->transform().SetPosition(pos);
    light->radius = radius;
    return light;
  }
  // The alpha of the vertex nearest the point of the grid's plane.
  static float AlphaNear(const ScreenSpaceLighting& grid, float x, float y) {
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t i = 0; i < grid.positions().size(); ++i) {
      const float dx = grid.positions()[i].x - x, dy = grid.positions()[i].y - y, d = dx * dx + dy * dy;
      if (d < bestD) bestD = d, best = i;
    }
    return grid.colors()[best].a;
  }

  std::unique_ptr<engine::Renderer> renderer;
  engine::Camera* camera = nullptr;
  CameraServices services;
  engine::ServiceScope<RenderServices> scope{&services};
  lighttest::DarkWaa waa;
};

TEST_F(ScreenSpace, TheGridCoversTheViewInTilesAndOnlyInDarkAreas) {
  ScreenSpaceLighting* grid = Grid();
  grid->Step();
  ASSERT_TRUE(grid->hasGrid());
  EXPECT_EQ(grid->columns(), 18) << "10 rows on a 16:9 camera";
  EXPECT_EQ(grid->positions().size(), 720u);
  EXPECT_EQ(grid->mesh()->triangles.size(), 180u * 6);
  const float b = std::tan(20.0f * 3.14159265f / 180) * 2 * 10 / 10;
  EXPECT_NEAR(grid->positions()[0].x, -9 * b, 1e-4f);
  EXPECT_NEAR(grid->positions()[0].y, -5 * b, 1e-4f);
  EXPECT_NEAR(grid->positions()[2].x, -8 * b, 1e-4f);
  for (const engine::Color& c : grid->colors()) ASSERT_FLOAT_EQ(c.a, 1);

  struct Case {
    const char* what;
    bool dark, exists;
  } cases[] = {{"not dark", false, true}, {"no area", true, false}};
  for (const Case& c : cases) {
    waa.Set(c.dark, 1);
    waa.exists = c.exists;
    grid->Step();
    EXPECT_FALSE(grid->hasGrid()) << c.what;
    EXPECT_TRUE(grid->mesh()->vertices.empty()) << c.what;
  }
  waa.Set(true, 1);
  waa.exists = true;
  grid->tilesY = 4;
  grid->Step();
  EXPECT_EQ(grid->positions().size(), 4u * 8 * 4) << "a new tilesY builds a new grid";
}

TEST_F(ScreenSpace, LightsCutHolesThatClearWithinTheHotspotAndMultiply) {
  ScreenSpaceLighting* grid = Grid();
  grid->Step();
  const float b = std::tan(20.0f * 3.14159265f / 180) * 2 * 10 / 10;
  // A light 100 units ahead on the axis, of 4 tiles' radius (radius * 10 / 768 = 4).
  auto ramp = [](float fraction) { return std::clamp((fraction - 0.25f) / 0.75f, 0.0f, 1.0f); };
  LightSource* a = Light({0, 0, 100}, 4 * 76.8f);
  grid->Step();
  EXPECT_FLOAT_EQ(AlphaNear(*grid, 0, 0), 0) << "the light's centre";
  EXPECT_NEAR(AlphaNear(*grid, b, 0), 0, 1e-5f) << "within a quarter of the radius";
  EXPECT_NEAR(AlphaNear(*grid, 2 * b, 0), 1.0f / 3, 1e-4f);
  EXPECT_FLOAT_EQ(AlphaNear(*grid, 5 * b, 0), 1) << "beyond the radius";
  EXPECT_FLOAT_EQ(AlphaNear(*grid, 3 * b, 3 * b), 1) << "beyond the radius diagonally";

  // A second light two tiles to the right multiplies its factor in at the shared vertices.
  Light({20 * b, 0, 100}, 4 * 76.8f);
  grid->Step();
  EXPECT_NEAR(AlphaNear(*grid, 2 * b, 2 * b), ramp(std::sqrt(8.0f) / 4) * ramp(2.0f / 4), 1e-4f);
  EXPECT_NEAR(AlphaNear(*grid, 4 * b, 0), 1.0f * ramp(2.0f / 4), 1e-4f);

  // Lights switched off by their flicker still count; lights at or behind the camera do not.
  a->active = false;
  Light({0, 0, 0}, 500);
  Light({0, 0, -100}, 500);
  grid->Step();
  EXPECT_FLOAT_EQ(AlphaNear(*grid, 0, 0), 0);
  EXPECT_FLOAT_EQ(AlphaNear(*grid, -8 * b, -4 * b), 1) << "the far corner stays dark";
  for (const engine::Color& c : grid->colors()) ASSERT_TRUE(std::isfinite(c.a));

  // A hotspot of 1 or more does not divide by zero.
  grid->globalHotspot = 1.5f;
  grid->Step();
  for (const engine::Color& c : grid->colors()) ASSERT_TRUE(std::isfinite(c.a) && c.a >= 0 && c.a <= 1);
}

TEST_F(ScreenSpace, TheSpotlightMaskLeavesOneEllipseAndRebuildsOnlyOnChange) {
  GameObject* go = GameObject::Create("spotlight", &camera->transform());
  go->AddComponent<engine::MeshRenderer>();
  auto* spot = go->AddComponent<ScreenSpaceSpotlight>();
  spot->Start();
  spot->tesselation = 0;
  spot->center = {0.5f, 0.5f};
  spot->radiusX = 0.2f;
  spot->radiusY = 0.3f;
  spot->Step();
  ASSERT_EQ(spot->mesh()->vertices.size(), 8u);
  EXPECT_EQ(spot->mesh()->triangles.size(), 8u * 3);
  EXPECT_EQ(spot->mesh()->triangles,
            (std::vector<int>{1, 4, 2, 2, 5, 3, 3, 6, 0, 0, 7, 1, 4, 5, 2, 5, 6, 3, 6, 7, 0, 7, 4, 1}));
  // The ellipse's right point lies 10 units along the ray through viewport (0.7, 0.5).
  const Vec3 right = go->transform().TransformPoint(spot->mesh()->vertices[4]);
  const engine::Ray ray = camera->ScreenPointToRay({0.7f * 1280, 0.5f * 720});
  EXPECT_NEAR((right - ray.GetPoint(10)).Length(), 0, 1e-3f);
  EXPECT_EQ(spot->builds(), 1);

  struct Step {
    const char* what;
    float dx;
    int tesselation;
    int builds;
    size_t vertices;
  } steps[] = {
      {"the same values", 0, 0, 1, 8},
      {"a move below 1e-5", 5e-6f, 0, 1, 8},
      {"a real move", 0.1f, 0, 2, 8},
      {"more points per quarter", 0, 2, 3, 16},
      {"a negative count is 0", 0, -3, 4, 8},
  };
  for (const Step& s : steps) {
    spot->center.x += s.dx;
    spot->tesselation = s.tesselation;
    spot->Step();
    EXPECT_EQ(spot->builds(), s.builds) << s.what;
    EXPECT_EQ(spot->mesh()->vertices.size(), s.vertices) << s.what;
  }
  // Without a world camera the mask stays empty until its values change again.
  services.camera = nullptr;
  spot->radiusX = 0.25f;
  spot->Step();
  EXPECT_TRUE(spot->mesh()->vertices.empty());
  services.camera = camera;
  spot->Step();
  EXPECT_TRUE(spot->mesh()->vertices.empty());
  spot->radiusX = 0.2f;
  spot->Step();
  EXPECT_EQ(spot->mesh()->vertices.size(), 8u);
}

// What the overlay multiplies in for a black grid and mask is what their meshes darken when they
// draw themselves: the world camera's white picture under the grid (with two lights' holes) and
// under the mask, against MultiplyInto over white factors, away from the tiles' and the ellipse's
// edges (whose pixel rules differ); the mask darkens the view outside its ellipse by its opacity
// once.
TEST_F(ScreenSpace, TheGridAndMaskMultipliedInDarkenAsTheirMeshesDo) {
  camera->backgroundColor = {1, 1, 1, 1};
  ScreenSpaceLighting* grid = Grid();
  grid->color = {0, 0, 0, 0.6f};
  Light({0, 0, 100}, 3 * 76.8f);
  Light({60, -20, 150}, 2 * 76.8f);
  grid->Step();
  GameObject* go = GameObject::Create("spotlight", &camera->transform());
  go->AddComponent<engine::MeshRenderer>()->color = {0, 0, 0, 0.4f};
  auto* spot = go->AddComponent<ScreenSpaceSpotlight>();
  spot->Start();
  spot->tesselation = 6;
  spot->center = {0.45f, 0.55f};
  spot->radiusX = 0.3f;
  spot->radiusY = 0.35f;
  spot->Step();
  ASSERT_FALSE(grid->takenIn()) << "no overlay takes them in";
  ASSERT_FALSE(spot->takenIn());

  struct Case {
    const char* what;
    bool grid, mask;
  } cases[] = {{"the grid", true, false}, {"the mask", false, true}};
  for (const Case& c : cases) {
    grid->gameObject().SetActive(c.grid);
    go->SetActive(c.mask);
    engine::RenderPipeline::RenderCameras(*renderer);
    std::vector<std::uint32_t> factors(1280 * 720, 0xffffffffu);
    if (c.grid) grid->MultiplyInto(factors.data(), 1280, 720, 1);
    if (c.mask) spot->MultiplyInto(factors.data(), 1280, 720, 1);
    int compared = 0, worst = 0, darkened = 0, same = 0;
    for (int y = 3; y < 720; y += 7)
      for (int x = 3; x < 1280; x += 7) {
        const int tx = (x + 8) % 72, ty = y % 72;  // tiles of 72 pixels from x = -8
        if (c.grid && (tx < 2 || tx > 69 || ty < 2 || ty > 69)) continue;
        const std::uint32_t f = factors[static_cast<size_t>(y * 1280 + x)];
        const int mine = static_cast<int>((f >> 16) & 255);
        if (c.mask) {
          // Away from the ellipse's edge.
          const float vx = (static_cast<float>(x) + 0.5f) / 1280 - 0.45f, vy = 1 - (static_cast<float>(y) + 0.5f) / 720 - 0.55f;
          const float e = (vx * vx) / (0.3f * 0.3f) + (vy * vy) / (0.35f * 0.35f);
          if (std::fabs(e - 1) < 0.08f) continue;
        }
        const int drawn = renderer->ReadPixel(x, y).r;
        darkened += mine < 250;
        ++compared;
        if (c.mask && mine < 250) {
          // Outside the ellipse: the mask's opacity once, everywhere. Its mesh as the world draws
          // it darkens some pixels near the corners twice and leaves some out; most agree.
          worst = std::max(worst, std::abs(mine - (255 - 102)));

          same += std::abs(mine - drawn) <= 2;
          continue;
        }
        same += std::abs(mine - drawn) <= 2;
        worst = std::max(worst, std::abs(mine - drawn));
      }
    EXPECT_GT(same, compared * 3 / 4) << c.what;
    EXPECT_GT(compared, 5000) << c.what;
    EXPECT_GT(darkened, compared / 3) << c.what;
    EXPECT_LE(worst, 2) << c.what;
  }
}

}  // namespace
