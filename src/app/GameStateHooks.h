#pragma once
// What game-state flags push outside the stack: the world blur, the world and interface faders
// and the interface-key block. The subsystems that own those effects install their hooks; until
// then the default hooks only count requests (so tests can see them). Control-legend groups
// and clock pauses are called directly.

struct GameStateBlurHook {
  virtual ~GameStateBlurHook() = default;
  virtual void Push() { ++count; }
  virtual void Pop() {
    if (count > 0) --count;
  }
  int count = 0;
};
struct GameStateFadeHook {
  virtual ~GameStateFadeHook() = default;
  virtual void PushFadeWorld() { ++world; }
  virtual void PopFadeWorld() {
    if (world > 0) --world;
  }
  virtual void PushFadeUI() { ++ui; }
  virtual void PopFadeUI() {
    if (ui > 0) --ui;
  }
  virtual void HideWorldImmediately() { ++hideWorld; }
  virtual void HideUIImmediately() { ++hideUI; }
  // The interface fader's cover is settled fully on.
  virtual bool FIsUIFaderOn() { return ui > 0 || hideUI > 0; }
  // The world fader's cover is settled fully on.
  virtual bool FIsWorldFaderOn() { return world > 0 || hideWorld > 0; }
  int world = 0, ui = 0, hideWorld = 0, hideUI = 0;
};
struct GameStateUIKeysHook {
  virtual ~GameStateUIKeysHook() = default;
  virtual void PushDisableUIKeys() { ++count; }
  virtual void PopDisableUIKeys() {
    if (count > 0) --count;
  }
  int count = 0;
};

class GameStateHooks {
 public:
  using Blur = GameStateBlurHook;
  using Fades = GameStateFadeHook;
  using UIKeys = GameStateUIKeysHook;

  static Blur& blur() { return s_blur ? *s_blur : s_defaultBlur; }
  static Fades& fades() { return s_fades ? *s_fades : s_defaultFades; }
  static UIKeys& uiKeys() { return s_uiKeys ? *s_uiKeys : s_defaultUIKeys; }
  // Installs a hook (none restores the counting default); the hook must outlive its use.
  static void SetBlur(Blur* hook) { s_blur = hook; }
  static void SetFades(Fades* hook) { s_fades = hook; }
  static void SetUIKeys(UIKeys* hook) { s_uiKeys = hook; }
  // Restores the defaults with zero counts (tests).
  static void Reset() {
    s_blur = nullptr;
    s_fades = nullptr;
    s_uiKeys = nullptr;
    s_defaultBlur = {};
    s_defaultFades = {};
    s_defaultUIKeys = {};
  }

 private:
  static inline Blur s_defaultBlur;
  static inline Fades s_defaultFades;
  static inline UIKeys s_defaultUIKeys;
  static inline Blur* s_blur = nullptr;
  static inline Fades* s_fades = nullptr;
  static inline UIKeys* s_uiKeys = nullptr;
};
