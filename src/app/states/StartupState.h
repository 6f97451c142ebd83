#pragma once
// The start-up state: one start-up step per frame, from the culture to the area object, with
// waits only where a step must (the splash fades, the asset packs, the main scene). When the
// last step is reached it runs its completion action. The steps' frames between the splash's
// fades draw nothing (the splash stands still), and the fade-out's frames read the title's area
// ahead of its load.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/states/GameState.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

class SplashScreen;

class StartupState : public GameState {
 public:
  static constexpr const char* NAME = "startup";
  static constexpr float MAX_STATE_TIME = 1.0f;
  // The reading done in one frame of the splash's fade-out, which draws in a few milliseconds.
  static constexpr double READ_AHEAD_MS = 8.0;

  enum class State : int32_t {
    Nil = 0,
    SetCulture = 1,
    SetResolution = 2,
    PatchSaveFilePath = 3,
    ShowSplash = 4,
    LoadPermaFlags = 5,
    ProcessArguments = 6,
    StartPlatformStuff = 7,
    Beat = 8,
    LoadAssetBundles = 9,
    LoadMainScene = 10,
    LoadData = 11,
    ChooseKeymapping = 12,
    AcquireFocus = 13,
    WaitForPlatformStuff = 14,
    CreateWaa = 15,
    HideSplash = 16,
    SetPlatformConstants = 17,
    BeatBeforeDone = 18,
    Done = 19,
  };

  explicit StartupState(std::function<void()> onComplete);

  void OnPush() override;
  void OnUpdate() override;

  State state() const { return m_state; }
  // Told of every step entered (tests and the start-up benchmark).
  static inline std::function<void(State)> s_onStep;

  static const char* StrState(State state);

 private:
  void SetState(State state);
  void FindSplash();
  void Enter(State state);
  bool FStepDone();
  float TimeInState() const;

  std::function<void()> m_onComplete;
  State m_state = State::Nil;
  float m_tState = 0;  // real time since start-up when the current step began
  int32_t m_cBeat = 0;
  bool m_fReadAhead = false;  // the title's area is read ahead
  std::shared_ptr<engine::SceneLoadOperation> m_asyncLoadScene;
  engine::Ref<SplashScreen> m_splash;
};
