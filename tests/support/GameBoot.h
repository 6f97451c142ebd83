#pragma once
// The game started headless the way main starts it: a real (dummy driver) window, the resources
// and packs built beside the test binaries, the game's one list of component types, the
// composition root, the frame composition's scene and the first scene. A start after a stop is
// a new process: everything fresh but the data folder (and the log kept here).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace gametest {

class GameBoot {
 public:
  GameBoot() = default;
  GameBoot(const GameBoot&) = delete;
  GameBoot& operator=(const GameBoot&) = delete;
  ~GameBoot() { Stop(); }

  // Starts the game on the data folder home in a window of width x height; false, with the step
  // that failed in error(), when the window, the resources or the first scene fail.
  bool Start(const std::string& home, int width, int height);
  // What the game does on quit (the state stack emptied), then the engine, services, resources
  // and packs go. Does nothing when the game is not running.
  void Stop();
  bool running() const { return m_engine != nullptr; }

  engine::Engine& engine() { return *m_engine; }
  engine::FrameDriver& driver() { return *m_driver; }
  const std::string& error() const { return m_error; }

  // Every log line since this object was made, over restarts.
  const std::vector<std::string>& log() const { return m_log; }
  bool Logged(std::string_view text) const;

 private:
  std::unique_ptr<engine::Engine> m_engine;
  std::unique_ptr<engine::FrameDriver> m_driver;
  std::vector<std::string> m_log;
  std::string m_error;
};

}  // namespace gametest
