// Camera projection and the CPU projection of world triangles: round trips through
// screen-to-ray, clipping at the near plane, edge-on quads, subdivision of tilted quads.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/WorldProjector.h"

using engine::CameraView;
using engine::ScreenVertex;
using engine::Vec2;
using engine::Vec3;
using engine::WorldProjector;
using engine::WorldVertex;

namespace {

// Checks the camera's projections and the projector's output as plain numbers, without a renderer
// or pixels. One part sends world points to the screen and back by ray, by depth and by viewport;
// the other feeds triangles and quads to the projector and judges the vertices or counts it gives.
// A camera gets its pixel size and pose before it is used, and a projector is built from a camera
// already set up. Tables of cases carry a name for the failure messages.
struct CameraCase {
  const char* what;
  CameraView::Projection projection;
  Vec3 position;
  Vec3 euler;
  float fov;
};

CameraView MakeCamera(const CameraCase& c) {
  CameraView camera;
  camera.projection = c.projection;
  camera.fieldOfView = c.fov;
  // This is half the visible height: 2 * 360 = 720 units over 720 pixels, so the orthographic case
  // maps one unit to one pixel.
  camera.orthographicSize = 360;
  camera.SetPixelSize(1280, 720);
  camera.SetPose(c.position, c.euler);
  return camera;
}

const CameraCase kCameras[] = {
    {"level perspective", CameraView::Projection::Perspective, {0, 0, -10}, {0, 0, 0}, 60},
    {"tilted area camera", CameraView::Projection::Perspective, {512, 300, -700}, {12, 0, 0}, 30},
    {"turned and rolled", CameraView::Projection::Perspective, {-50, 20, 5}, {-20, 35, 10}, 75},
    {"orthographic tilted", CameraView::Projection::Orthographic, {100, 200, -500}, {20, 0, 0}, 60},
};

const Vec3 kPoints[] = {{0, 0, 10}, {512, 0, 384}, {300, 120, 40}, {-40, 5, 100}, {700, -20, 200}};

}  // namespace

TEST(RenderProjection, WorldToScreenThenScreenToRayLandsOnThePoint) {
  for (const auto& c : kCameras) {
    CameraView camera = MakeCamera(c);
    for (Vec3 p : kPoints) {
      // The z of the result is the depth in front of the camera. For the level camera, (0, 0, 10)
      // lies on the view axis 20 units ahead, which gives (640, 360, 20).
      Vec3 screen = camera.WorldToScreenPoint(p);
      if (screen.z <= camera.nearClipPlane) continue;  // behind this camera
      engine::Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
      // The dot product below is a distance only for a unit direction; with any other length,
      // GetPoint(t) would miss the point.
      EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-4f) << c.what;
      // The point lies on the ray: its distance along the ray reproduces it.
      float t = Vec3::Dot(p - ray.origin, ray.direction);
      // t was measured from the ray's own origin, not the camera's position, because the parallel
      // rays of an orthographic camera start at different places.
      Vec3 back = ray.GetPoint(t);
      // Float error grows with distance, so the tolerance does too: 20 units away allows 0.02, and
      // anything nearer than 1 unit allows 0.001.
      float tolerance = 1e-3f * std::max(1.0f, (p - camera.position()).Length());
      EXPECT_NEAR(back.x, p.x, tolerance) << c.what;
      EXPECT_NEAR(back.y, p.y, tolerance) << c.what;
      EXPECT_NEAR(back.z, p.z, tolerance) << c.what;
      // And screen-to-world at the screen depth gives the point itself, as the viewport does.
      Vec3 world = camera.ScreenToWorldPoint(screen);
      EXPECT_NEAR((world - p).Length(), 0.0f, tolerance) << c.what;
      Vec3 viewport = camera.WorldToViewportPoint(p);
      EXPECT_NEAR(viewport.x, screen.x / 1280, 1e-5) << c.what;
      EXPECT_NEAR((camera.ViewportToWorldPoint(viewport) - p).Length(), 0.0f, tolerance) << c.what;
    }
  }
}

TEST(RenderProjection, ScreenAxesAndTilt) {
  CameraView camera;
  camera.SetPixelSize(200, 100);
  camera.SetPose({0, 0, 0}, {0, 0, 0});
  Vec3 centre = camera.WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, 100, 1e-3);
  EXPECT_NEAR(centre.y, 50, 1e-3);
  EXPECT_NEAR(centre.z, 5, 1e-4);
  // Screen y grows upward and x to the right.
  EXPECT_GT(camera.WorldToScreenPoint({1, 0, 5}).x, 100);
  EXPECT_GT(camera.WorldToScreenPoint({0, 1, 5}).y, 50);
  // A positive tilt looks down: a point ahead on the floor rises toward the centre.
  camera.SetPose({0, 10, 0}, {45, 0, 0});
  EXPECT_NEAR(camera.forward().y, -std::sqrt(0.5f), 1e-4);
  // From (0, 10, 0) to this point is (0, -10, 10), exactly along the 45 degree view direction, so
  // it lands on the centre row, 50.
  Vec3 floor = camera.WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(floor.y, 50, 1e-2);
}

namespace {

std::vector<ScreenVertex> ProjectQuad(const CameraView& camera, const Vec3 (&corners)[4]) {
  WorldVertex quad[4];
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int k = 0; k < 4; ++k) quad[k] = {corners[k], uv[k], {1, 1, 1, 1}};
  std::vector<ScreenVertex> out;
  WorldProjector(camera).AddQuad(quad, out);
  return out;
}

}  // namespace

TEST(RenderProjection, QuadsEdgeOnOrBehindTheCameraGiveNothing) {
  CameraView camera;
  camera.SetPixelSize(320, 240);
  camera.SetPose({0, 0, -10}, {0, 0, 0});
  struct Case {
    const char* what;
    Vec3 corners[4];
  };
  // The first two lie in planes through the eye, so they shrink to a line on screen. The quad in
  // the eye's plane has depth 0 and must go before any division by depth. Comparisons with NAN are
  // false, so a plain range test could let the last one through.
  const Case cases[] = {
      {"edge-on, through the view axis", {{0, -1, 0}, {0, -1, 5}, {0, 1, 5}, {0, 1, 0}}},
      {"edge-on, level with the eye", {{-1, 0, 0}, {1, 0, 0}, {1, 0, 5}, {-1, 0, 5}}},
      {"wholly behind", {{-1, -1, -20}, {1, -1, -20}, {1, 1, -20}, {-1, 1, -20}}},
      {"in the eye's plane", {{-1, -1, -10}, {1, -1, -10}, {1, 1, -10}, {-1, 1, -10}}},
      {"degenerate", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}},
      {"not a number", {{NAN, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
  };
  for (const auto& c : cases) EXPECT_TRUE(ProjectQuad(camera, c.corners).empty()) << c.what;
}

TEST(RenderProjection, QuadCrossingTheNearPlaneIsClippedToWhatIsInFront) {
  CameraView camera;
  camera.SetPixelSize(320, 240);
  camera.SetPose({0, 1, 0}, {0, 0, 0});
  // A floor from behind the camera to far ahead.
  Vec3 corners[4] = {{-5, 0, -50}, {5, 0, -50}, {5, 0, 50}, {-5, 0, 50}};
  auto out = ProjectQuad(camera, corners);
  // Without this an empty result would pass, since the loop would check nothing.
  ASSERT_FALSE(out.empty());
  for (const auto& v : out) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    // Vertex y counts down from the top, unlike WorldToScreenPoint. The level camera has its
    // horizon at 240 / 2 = 120, and a floor beneath it can only have larger values.
    EXPECT_GE(v.y, 120.0f - 1e-2f);  // all below the horizon line
    // Vertices made by the cut get an interpolated v. It runs from 1 at z = -50 to 0 at z = 50, so
    // a cut just in front of the eye gives about 0.5.
    EXPECT_GE(v.v, 0.0f);
    EXPECT_LE(v.v, 1.0f);
  }
}

TEST(RenderProjection, FacingQuadsStayWholeAndTiltedOnesAreCut) {
  CameraView camera;
  camera.SetPixelSize(1280, 720);
  camera.SetPose({0, 5, -20}, {10, 0, 0});
  WorldProjector projector(camera);
  // Parallel to the image plane: same depth at every corner, one piece.
  Vec3 level[3] = {{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}};
  // Under the 10 degree tilt the depths are about 30.6 at the lower corners and 30.2 at the upper
  // one, a difference of roughly 1 percent that still counts as one piece.
  EXPECT_EQ(projector.SubdivisionsFor(level), 1);
  // A floor running away from the camera.
  Vec3 floor[3] = {{-50, -5, 2}, {50, -5, 2}, {50, -5, 100}};
  // Here the depth goes from about 23 to 120, a ratio of 5, so a single affine piece would bend
  // the picture visibly.
  int n = projector.SubdivisionsFor(floor);
  EXPECT_GT(n, 4);
  EXPECT_LE(n, WorldProjector::MAX_SUBDIVISIONS);
  // An orthographic camera never cuts: its mapping is affine already.
  camera.projection = CameraView::Projection::Orthographic;
  // Builds a new projector from the changed camera, so the check does not depend on the earlier
  // one noticing the change.
  EXPECT_EQ(WorldProjector(camera).SubdivisionsFor(floor), 1);
}

TEST(RenderProjection, CutPiecesKeepACornerColourSharedByAllCornersExactly) {
  CameraView camera;
  camera.SetPixelSize(1280, 720);
  camera.SetPose({0, 5, -20}, {10, 0, 0});
  WorldProjector projector(camera);
  struct Case {
    const char* what;
    engine::Color color;
  };
  const Case cases[] = {
      {"opaque white", {1, 1, 1, 1}},
      {"opaque tint", {0.3f, 0.7f, 0.11f, 1}},
      {"translucent tint", {0.9f, 0.2f, 0.6f, 0.35f}},
  };
  for (const Case& c : cases) {
    // A floor running away from the camera: cut into many pieces.
    WorldVertex floor[4] = {{{-50, -5, 2}, {0, 0}, c.color},
                            {{50, -5, 2}, {1, 0}, c.color},
                            {{50, -5, 100}, {1, 1}, c.color},
                            {{-50, -5, 100}, {0, 1}, c.color}};
    std::vector<ScreenVertex> out;
    // The floor must really be cut, otherwise the vertices would just be the corners with their
    // colours copied.
    ASSERT_GT(projector.AddQuad(floor, out), 8) << c.what;
    // The comparison is exact on purpose of the rule tested: weighting equal values as a * (1 - t)
    // + a * t can round to a neighbouring float, and a tolerance would hide that.
    int off = 0;
    for (const ScreenVertex& v : out)
      if (v.color.r != c.color.r || v.color.g != c.color.g || v.color.b != c.color.b || v.color.a != c.color.a) ++off;
    EXPECT_EQ(off, 0) << c.what << ": vertices whose colour drifted from the corners' one";
  }
}

TEST(RenderProjection, FlatUprightQuadsStayWholeUnderATiltedCamera) {
  CameraView camera;
  camera.SetPixelSize(1920, 1080);
  camera.fieldOfView = 40;
  camera.SetPose({512, 300, -700}, {12, 0, 0});
  WorldProjector projector(camera);
  struct Case {
    const char* what;
    Vec3 corners[4];
    bool whole;
  };
  // Depth range decides, not size. The band is 5400 units wide, but its depth only goes from about
  // 757 to 768; the tile's goes from 1032 to 1138. The floor's doubles, from 757 to 1540, so it
  // alone is cut.
  const Case cases[] = {
      {"wide ground band", {{-2000, -100, 0}, {3400, -100, 0}, {3400, -50, 0}, {-2000, -50, 0}}, true},
      {"tile standing further back", {{0, 0, 400}, {512, 0, 400}, {512, 512, 400}, {0, 512, 400}}, true},
      {"floor running away", {{0, -50, 0}, {1024, -50, 0}, {1024, -50, 800}, {0, -50, 800}}, false},
  };
  for (const Case& c : cases) {
    WorldVertex quad[4];
    for (int k = 0; k < 4; ++k) quad[k] = {c.corners[k], {k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f}};
    std::vector<ScreenVertex> out;
    int n = projector.AddQuad(quad, out);
    if (c.whole) {
      // AddQuad returns the number of triangles, and an uncut quad is two.
      EXPECT_EQ(n, 2) << c.what;
    } else {
      EXPECT_GT(n, 2) << c.what;
    }
  }
}
