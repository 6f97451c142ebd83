#pragma once
// The two ways the benchmarks start the demo game.
//
// DemoContent: headless, without the game's start-up: every static fresh, the log silent, the
// resources and packs built beside the benchmark, the script language, then (Load, once the
// benchmark has installed the services it measures) the demo's records and every component type
// the game and its first scene register. Shutdown (also on destruction) drops every object and
// static again; a fixture calls it first in its own destructor, while its services still live.
//
// InterfaceGame: DemoContent with an offscreen renderer, the screens service and the interface
// root that screens open under; a frame steps the game and draws the interface.
//
// RealGame: the game started in-process as main starts it (a dummy-driver window, SDL's software
// renderer, the game's services, the frame composition's scene and the first scene) on a data
// folder of its own, run up to the title on screen; ToTownOnNewCharacter takes it from there into
// the town street on a new character, as a player gets there. Frames draw unless told otherwise.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/render/Renderer.h"
#include "script/ScriptLanguage.h"
#include "ui/UI.h"

class PlayerController;

namespace bench {

class DemoContent {
 public:
  DemoContent();
  ~DemoContent() { Shutdown(); }
  DemoContent(const DemoContent&) = delete;
  DemoContent& operator=(const DemoContent&) = delete;

  // The records and component types; false when the resources or the records did not load.
  bool Load();
  void Shutdown();

  ScriptLanguage language;

 private:
  bool m_opened = false;
  bool m_live = true;
};

class InterfaceGame {
 public:
  InterfaceGame(int width, int height);
  ~InterfaceGame();
  InterfaceGame(const InterfaceGame&) = delete;
  InterfaceGame& operator=(const InterfaceGame&) = delete;

  // The content and the interface root, once the benchmark's own services are installed.
  bool Load();
  // One frame of dt seconds, then the interface drawn.
  void Frame(double dt);

  DemoContent content;
  std::unique_ptr<engine::Renderer> renderer;
  engine::FrameDriver driver;
  GameScreenServices screens;

 private:
  int m_width, m_height;
};

class RealGame {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  static constexpr const char* kTown = "cinder_flats";

  // Started and run until the title is on screen; ok() says whether it got there.
  RealGame(int width = 1280, int height = 720, bool draws = true);
  ~RealGame();
  RealGame(const RealGame&) = delete;
  RealGame& operator=(const RealGame&) = delete;

  bool ok() const { return m_ok; }
  const std::string& error() const { return m_error; }
  engine::Engine& engine() { return *m_engine; }
  engine::FrameDriver& driver() { return *m_driver; }

  // A new character, as the creator makes one, straight into play; the class choice and the first
  // conversations take Return until the street is free to walk. False (with error()) otherwise.
  bool ToTownOnNewCharacter();

  void Step() { m_driver->Step(kFrame); }
  void Run(int frames) { m_driver->Run(frames, kFrame); }
  // Steps until done or limit frames; whether done.
  bool RunUntil(const std::function<bool()>& done, int limit);
  // A key pressed for three frames and let go for two.
  void Key(const std::string& name);

  // The player in play, none outside it.
  static PlayerController* Player();
  // Sends the player to the other end of the street when it stands.
  void Walk();
  // The name of the state on top of the main component's stack.
  static std::string Top();
  // That area loaded, nothing loading and no fade running.
  static bool AreaReady(const std::string& waaid);
  // In play in the town, its area ready and the main dialog window closed.
  static bool InTownAndFree();
  // Lifts every clock's own pauses (a later clock's pause stops the world too).
  static void LiftPauses();

 private:
  std::filesystem::path m_home;
  std::unique_ptr<engine::Engine> m_engine;
  std::unique_ptr<engine::FrameDriver> m_driver;
  std::string m_error;
  bool m_ok = false;
  bool m_right = true;
};

}  // namespace bench
