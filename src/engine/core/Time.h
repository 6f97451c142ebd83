#pragma once
// The engine's frame time: the unscaled step given to the frame, the global time scale and the
// scaled step and time derived from them. Set by the frame; read by everything the engine drives.

namespace engine {

class Time {
 public:
  static double unscaledDeltaTime() { return s_unscaledDeltaTime; }
  static double deltaTime() { return s_deltaTime; }
  static double time() { return s_time; }
  static double unscaledTime() { return s_unscaledTime; }
  static long long frameCount() { return s_frameCount; }
  static float timeScale() { return s_timeScale; }
  static void SetTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }

  // Called by the frame at its start.
  static void BeginFrame(double unscaledDt);
  static void Reset();

 private:
  static inline double s_unscaledDeltaTime = 0;
  static inline double s_deltaTime = 0;
  static inline double s_time = 0;
  static inline double s_unscaledTime = 0;
  static inline long long s_frameCount = 0;
  static inline float s_timeScale = 1;
};

// Application-wide settings that game states change.
class Application {
 public:
  // Whether the game keeps running while its window is in the background.
  static inline bool runInBackground = false;
};

}  // namespace engine
