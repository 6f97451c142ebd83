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
// the town street on a new character, as a player gets there. Frames draw unless told otherwise;
// GULCH_BENCH_FRAMES=1 prints the frames of the start-up.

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

  // Fresh: an empty data folder, removed at the end. Kept: the folder as the last game left it
  // (its saves, to continue from), left in place.
  enum class Data { Fresh, Kept };

  struct Options {
    int width = 1280, height = 720;
    bool draws = true;
    Data data = Data::Fresh;
    // Up to the title, frames take the real time between them and are paced as main's loop paces
    // them, so that timed fades take their real time; otherwise each frame is 1/60 s.
    bool realTime = false;
  };

  // Started and run until the title is on screen; ok() says whether it got there.
  explicit RealGame(const Options& options);
  RealGame(int width = 1280, int height = 720, bool draws = true)
      : RealGame(Options{width, height, draws, Data::Fresh, false}) {}
  ~RealGame();
  RealGame(const RealGame&) = delete;
  RealGame& operator=(const RealGame&) = delete;

  bool ok() const { return m_ok; }
  // Milliseconds from the start of the constructor until the title state was on top of the
  // stack, and until the title was on screen; the frames run until then.
  double msTitlePushed() const { return m_msTitlePushed; }
  double msTitleOnScreen() const { return m_msTitleOnScreen; }
  int framesToTitle() const { return m_framesToTitle; }
  const std::string& error() const { return m_error; }
  engine::Engine& engine() { return *m_engine; }
  engine::FrameDriver& driver() { return *m_driver; }

  // A new character, as the creator makes one, straight into play; the class choice and the first
  // conversations take Return until the street is free to walk. False (with error()) otherwise.
  bool ToTownOnNewCharacter();

  // Continues the last save from the title, as the C key does there; false when the title was not
  // up to take it.
  bool PressContinue();
  // The deputy's conversation in the main window, faded in; the world's pause lifted when walking.
  bool OpenConversation(bool walking);
  // Closes the main window and lets the blur fade out.
  bool CloseConversation();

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
  // The data folder of the games this process starts.
  static std::filesystem::path Home();

 private:
  Data m_data;
  double m_msTitlePushed = 0, m_msTitleOnScreen = 0;
  int m_framesToTitle = 0;
  std::unique_ptr<engine::Engine> m_engine;
  std::unique_ptr<engine::FrameDriver> m_driver;
  std::string m_error;
  bool m_ok = false;
  bool m_right = true;
};

}  // namespace bench
