#pragma once
// Fixed numbers of the world's geometry and drawing order, shared by the world, rendering and
// interface code. World z runs from 0 at the front edge to HORIZON_Z at the back wall.

#include <cstdint>
#include <vector>

#include "engine/Layers.h"

class WorldConstants {
 public:
  static constexpr float NOMINAL_SCREEN_WIDTH = 1024.0f;
  static constexpr float NOMINAL_SCREEN_HEIGHT = 768.0f;
  static constexpr float NOMINAL_PLAYER_HEIGHT = 112.0f;
  static constexpr int32_t DEFAULT_ELEMENT_SHOOTABLE_HEIGHT = 125;
  static constexpr float CAMERA_TILT = 12.0f;  // degrees
  static constexpr float CAMERA_BASELINE_WIDTH = 512.0f;
  static constexpr float HORIZON_Z = 384.0f;
  static constexpr float YZ_TO_WORLD_Z = 1.5f;
  static constexpr float GROUND_HORIZON_OVERLAP = 0.1f;
  static constexpr float FLOOR_HORIZON_OVERLAP = 15.0f;
  static constexpr float FLOOR_SIDEWALL_OVERLAP = 5.0f;
  static constexpr float CLOUD_Z_MIN_OFFSET = -50.0f;
  static constexpr float CLOUD_Z_MAX_OFFSET = 50.0f;
  static constexpr float PARALLAX_Z_FOR_FOREGROUND = 0.0f;
  static constexpr float PARALLAX_Y_FOR_FOREGROUND = 0.0f;
  static constexpr float PARALLAX_COLOR_FOR_FOREGROUND = 1.0f;
  static constexpr float PARALLAX_DROPCLOTH_HEIGHT_FOR_FOREGROUND = 50.0f;
  static constexpr float PARALLAX_DROPCLOTH_COLOR_FOR_FOREGROUND = 0.0f;
  static constexpr float SPRITE_PIXELS_PER_UNIT = 3.0f;
  static constexpr float PLACEHOLDER_SPRITE_PIXELS_PER_UNIT = 1.0f;
  static constexpr int32_t WAA_CLOUD_FAR_DRAW_ORDER_MIN = 100;
  static constexpr int32_t WAA_PARALLAX_2_DRAW_ORDER = 200;
  static constexpr int32_t WAA_CLOUD_NEAR_DRAW_ORDER_MAX = 299;
  static constexpr int32_t WAA_PARALLAX_1_DRAW_ORDER = 400;
  static constexpr int32_t WAA_GROUND_DRAW_ORDER = 600;
  static constexpr int32_t WAA_HORIZON_DRAW_ORDER = 800;
  static constexpr int32_t WAA_SHADOW_DRAW_ORDER = 900;
  static constexpr float SHADOW_MIN_LIGHT_DISTANCE = 10.0f;
  static constexpr int32_t WAA_ELEMENT_DRAW_ORDER_MIN = 1000;
  static constexpr int32_t WAA_ELEMENT_DRAW_ORDER_MAX = 20200;
  static constexpr int32_t WAA_SCREEN_SPACE_LIGHTING_DRAW_ORDER = 20500;
  static constexpr int32_t WAA_PARALLAX_FOREGROUND_DRAW_ORDER = 21000;
  static constexpr int32_t WAA_LETTERBOX_DRAW_ORDER = 32767;
  static constexpr float LETTERBOX_WIDTH = 1024.0f;
  static constexpr float LETTERBOX_HEIGHT = 1024.0f;
  static constexpr float COLLIDER_WIDTH = 1.0f;
  static constexpr float COLLIDER_EXTEND_FORWARD = 10.0f;
  static constexpr float COLLIDER_EXTEND_BACK = 5.0f;
  static constexpr float SLIDE_AROUND_COLLIDER_WIDTH = 15.0f;
  static constexpr float TRIGGER_EXTRA_WIDTH = 10.0f;
  static constexpr float POPUP_Y_OFFSET = 150.0f;
  static constexpr float DEFAULT_ELEMENT_SOUND_FALLOFF = 256.0f;
  static constexpr float DEFAULT_FOLEY_SOUND_FALLOFF = 256.0f;

  static constexpr float TRIGGER_WIDTH = COLLIDER_WIDTH + TRIGGER_EXTRA_WIDTH;

  // Depth of parallax planes 0 and 1 in front of the horizon, their heights, colours and
  // drop-cloth heights.
  static inline std::vector<float> PARALLAX_Z{144.0f, 294.0f};
  static inline std::vector<float> PARALLAX_Y{-50.0f, -16.0f};
  static inline std::vector<float> PARALLAX_COLOR{0.333f, 0.666f};
  static inline std::vector<float> PARALLAX_DROPCLOTH_HEIGHT{50.0f, 50.0f};
  static inline float ELEMENT_SPRITE_Y_OFFSET = -5.0f;

  // The engine layers of colliders and trigger volumes, and their mask bits; settable.
  static inline int COLLIDER_LAYER = engine::Layers::NameToLayer("colliders");
  static inline unsigned COLLIDER_LAYER_MASK = engine::Layers::Mask(COLLIDER_LAYER);
  static inline int TRIGGER_LAYER = engine::Layers::NameToLayer("trigger_volumes");
  static inline unsigned TRIGGER_LAYER_MASK = engine::Layers::Mask(TRIGGER_LAYER);

  // Plane i's table value (z plus HORIZON_Z); a negative plane gives the default, a plane past the
  // end the last entry.
  static float ParallaxZForPlane(int i);
  static float ParallaxYForPlane(int i);
  static float ParallaxColorForPlane(int i);
  static float ParallaxDropclothHeightForPlane(int i);

  // The depth band of clouds around parallax plane 1 (628 to 728).
  static inline const float CLOUD_Z_MIN = ParallaxZForPlane(1) + CLOUD_Z_MIN_OFFSET;
  static inline const float CLOUD_Z_MAX = ParallaxZForPlane(1) + CLOUD_Z_MAX_OFFSET;
};
