// Starts the engine, runs the frame loop until the window closes, and shuts down.

#include <algorithm>
#include <iostream>

#include "GameServices.h"
#include "app/Bootstraps.h"
#include "app/CommandLine.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"

int main(int argc, char** argv) {
  if (std::optional<int> status = CommandLine::Handle({argv + 1, argv + argc}, std::cout, std::cerr)) return *status;
  engine::Engine engine;
  if (!engine.Init(engine::EngineConfig{})) return 1;
  engine::Assets::Init();  // the built-in resources beside the executable
  GameServices::RegisterComponents();
  GameServices::Install();
  GameServices::CreateRenderScene();
  if (!Bootstraps::LoadFirstScene()) engine.RequestQuit(1);  // the bootstrap starts the game
  double last = engine.Seconds();
  while (!engine.quitRequested()) {
    if (!engine.runsFrames()) {
      engine.Idle();
      last = engine.Seconds();
      continue;
    }
    double now = engine.Seconds();
    double dt = std::clamp(now - last, 0.0, 0.25);
    last = now;
    engine.Frame(dt);
    engine.Pace(engine.frameRate());
  }
  int status = engine.exitStatus();  // not 0 when start-up failed
  // A run whose progress could not be saved does not end as a success.
  if (status == 0 && SavedGame::failedSaves() > 0) {
    engine::Log::Error(std::to_string(SavedGame::failedSaves()) + " saves of this run failed; the data folder is " +
                       SavedGame::strSavePath());
    status = 1;
  }
  engine.Shutdown();
  GameServices::Uninstall();
  engine::Assets::Shutdown();
  return status;
}
