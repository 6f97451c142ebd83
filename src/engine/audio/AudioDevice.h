#pragma once
// The audio output. Step, once a frame on the main thread, advances mixer transitions and hands
// every source's state to the mixer; the mixing itself runs in SDL's audio callback. Without an
// open device (tests, tools, or no sound card) Step mixes the frame's worth of sound itself, so
// playback advances the same way, and tests can capture what was mixed.

#include <vector>

namespace engine {

class Engine;

struct AudioDeviceOptions {
  int frequency = 48000;
  int bufferFrames = 1024;
};

class AudioDevice {
 public:
  // Opens the default output device (stereo float). False, with the reason in the log, when there
  // is none; playback then goes on silently through Step.
  static bool Open(const AudioDeviceOptions& options = {});
  static void Close();
  static bool isOpen();
  // Output frames per second.
  static int frequency();

  // Once a frame, on the main thread; dt in real seconds.
  static void Step(double dt);

  // Steps audio in the engine's PostLateUpdate stage with the frame's unscaled time, and opens the
  // output device when the engine has started SDL. Meant for the engine that runs the game, once;
  // attaching again to the same engine does nothing.
  static void Attach(Engine& engine);
  static bool isAttached(const Engine& engine);
  // Stops stepping in that engine's frames (before the engine goes away).
  static void Detach(Engine& engine);

  // Mixes frames of interleaved stereo into out at once, advancing playback (tests, benchmarks).
  static void Render(float* out, int frames);

  // While capturing, what Step mixes without a device is kept, interleaved stereo.
  static void StartCapture();
  static std::vector<float> TakeCaptured();
  static void StopCapture();

  // Closes the device, forgets captured sound and any attached engine (tests).
  static void Reset();

 private:
  static void Publish();
};

}  // namespace engine
