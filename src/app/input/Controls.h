#pragma once
// The input layer: turns keyboard, mouse buttons and the game controller into the game's logical
// keys and decides, per control class, who may read them. Callers read keys through the proxy of
// their class (Controls::player, ui, dialog, prompt), which sees either everything or nothing.
// The single component runs right after the engine's input is read each frame.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/keys/Key.h"
#include "data/keys/KeyMapping.h"
#include "engine/KeyCode.h"
#include "engine/core/Component.h"

class Controls : public engine::Component {
 public:
  using KeyCode = engine::KeyCode;

  enum class ControlClass : int32_t { Player = 0, UI = 1, Dialog = 2, Prompt = 3, Dev = 4, EngineDev = 5, Max = 6 };

  // The modifier state. Any is only a request (whatever modifiers are held).
  enum class MetaKey : int32_t { None = 0, Any = 1, Shift = 2, Control = 3, BothShifts = 4, ControlAndShift = 5 };

  // One bit per physical controller element; the low 16 bits are the buttons.
  enum class CommonElement : uint64_t {
    None = 0,
    A = 1ull << 0, B = 1ull << 1, X = 1ull << 2, Y = 1ull << 3,
    StickL = 1ull << 4, StickR = 1ull << 5, L = 1ull << 6, R = 1ull << 7,
    ZL = 1ull << 8, ZR = 1ull << 9, Plus = 1ull << 10, Minus = 1ull << 11,
    Left = 1ull << 12, Up = 1ull << 13, Right = 1ull << 14, Down = 1ull << 15,
    StickLLeft = 1ull << 16, StickLUp = 1ull << 17, StickLRight = 1ull << 18, StickLDown = 1ull << 19,
    StickRLeft = 1ull << 20, StickRUp = 1ull << 21, StickRRight = 1ull << 22, StickRDown = 1ull << 23,
    LeftSL = 1ull << 24, LeftSR = 1ull << 25, RightSL = 1ull << 26, RightSR = 1ull << 27,
  };
  static constexpr int MaxBit = 28;
  static constexpr uint64_t BUTTON_BITS = 0xFFFF;

  class InputProxy {
   public:
    virtual ~InputProxy() = default;
    virtual bool anyKeyDown() const = 0;
    virtual bool GetKey(Key key) const = 0;
    virtual bool GetKey(Key key, MetaKey meta) const = 0;
    virtual bool GetKeyDown(Key key) const = 0;
    virtual bool GetKeyDown(Key key, MetaKey meta) const = 0;
    virtual bool GetKeyExtra(Key key, bool& fGamepad) const = 0;
    virtual bool GetKeyDownExtra(Key key, bool& fGamepad) const = 0;
    virtual bool GetKeycode(KeyCode code) const = 0;
    virtual bool GetKeycode(KeyCode code, MetaKey meta) const = 0;
    virtual bool GetKeycodeDown(KeyCode code) const = 0;
    virtual bool GetKeycodeDown(KeyCode code, MetaKey meta) const = 0;
  };

  // Sees nothing.
  class NoInputProxy final : public InputProxy {
   public:
    bool anyKeyDown() const override { return false; }
    bool GetKey(Key) const override { return false; }
    bool GetKey(Key, MetaKey) const override { return false; }
    bool GetKeyDown(Key) const override { return false; }
    bool GetKeyDown(Key, MetaKey) const override { return false; }
    bool GetKeyExtra(Key, bool& fGamepad) const override { return fGamepad = false; }
    bool GetKeyDownExtra(Key, bool& fGamepad) const override { return fGamepad = false; }
    bool GetKeycode(KeyCode) const override { return false; }
    bool GetKeycode(KeyCode, MetaKey) const override { return false; }
    bool GetKeycodeDown(KeyCode) const override { return false; }
    bool GetKeycodeDown(KeyCode, MetaKey) const override { return false; }
  };

  // Sees the controller's logical keys and the keyboard through the current mapping.
  class AllInputProxy final : public InputProxy {
   public:
    bool anyKeyDown() const override;
    bool GetKey(Key key) const override;
    bool GetKey(Key key, MetaKey meta) const override;
    bool GetKeyDown(Key key) const override;
    bool GetKeyDown(Key key, MetaKey meta) const override;
    bool GetKeyExtra(Key key, bool& fGamepad) const override;
    bool GetKeyDownExtra(Key key, bool& fGamepad) const override;
    bool GetKeycode(KeyCode code) const override;
    bool GetKeycode(KeyCode code, MetaKey meta) const override;
    bool GetKeycodeDown(KeyCode code) const override;
    bool GetKeycodeDown(KeyCode code, MetaKey meta) const override;
  };

  static constexpr float KEY_REPEAT_DELAY = 0.25f;
  static constexpr float KEY_REPEAT_INTERVAL = 0.15f;

  Controls();
  ~Controls() override;

  // The single instance; made with an object named "controls" on first use.
  static Controls& instance();
  // Whether the instance exists (without making it).
  static bool exists() { return s_controls != nullptr; }

  // Gates.
  static bool allowPlayerKeys();
  static bool allowUIKeys();
  static bool allowDialogKeys();
  static bool allowPromptKeys();
  static bool allowDevKeys() { return false; }
  static bool allowEngineDevKeys() { return false; }
  static bool FIsControlClassEnabled(ControlClass cc);

  // Proxies.
  static const InputProxy& player();
  static const InputProxy& ui();
  static const InputProxy& dialog();
  static const InputProxy& prompt();
  static const InputProxy& dev();
  static const InputProxy& enginedev();
  static const InputProxy& actual();

  // Inhibit counts, one pair per class; pops never go below zero.
  static void PushDisablePlayerKeys();
  static void PopDisablePlayerKeys();
  static void PushDisableUIKeys();
  static void PopDisableUIKeys();
  static void PushDisableDialogKeys();
  static void PopDisableDialogKeys();
  static void PushDisablePromptKeys();
  static void PopDisablePromptKeys();
  static void PushDisableDevKeys();
  static void PopDisableDevKeys();
  static void PushDisableEngineDevKeys();
  static void PopDisableEngineDevKeys();
  // Blocks player keys for dT seconds of World time; of two blocks the later end wins.
  static void PushDisablePlayerKeys(float dT);
  static bool isPlayerInputDisabled();

  // Open text prompts: while any is open only the prompt gate can open.
  static void PushPrompt();
  static void PopPrompt();

  static double timeSinceLastInput();

  MetaKey metaKeyState = MetaKey::None;
  bool anyKeyDownPlatform = false;

  static bool GetKeyPlatform(Key key);
  static bool GetKeyDownPlatform(Key key);
  static void SetDownWithRepeat(Key key, bool down) { instance().SetDownInternal(key, down, true); }
  static void SetDownNoRepeat(Key key, bool down) { instance().SetDownInternal(key, down, false); }

  static void SetNoController();
  // Escape and the digit keys of the main row and keypad cannot be bound.
  static bool FIsReservedKeycode(KeyCode code);

  // The start-up step that chooses the key mapping from the player's "keyboard_mapping" flag.
  static void InitializeKeyMappings();
  // The same with a given mapping name.
  static void SetKeyMapping(const std::string& name);

  static bool FHasMetaKey(MetaKey meta);
  static MetaKey MetakeyIncludeMetaKeycode(MetaKey meta, KeyCode code);

  // The controller in use: an engine controller id, or -1 for none.
  int currentController() const { return m_controllerLast; }

  // The per-frame step (run by the engine's input stage).
  void FrameStep();

  void Awake() override;
  void OnDestroy() override;

 private:
  // Every input when allowed, else none.
  static const InputProxy& ProxyIf(bool allowed);
  static void Push(ControlClass cc);
  static void Pop(ControlClass cc);

  void PollController();
  bool FKeyboardFreshPress() const;
  void UpdateButtonsCommon(uint64_t word);
  void UpdateRepeat();
  void SetDownInternal(Key key, bool down, bool repeat);
  void ChooseController(bool fPlayer, uint64_t word);
  void SetController(int controller);
  void Detach();

  static inline Controls* s_controls = nullptr;

  std::vector<int> m_aCInhibit;
  double m_tUninhibitPlayer = -1;
  bool m_fInhibitPlayerKeysOnTimer = false;
  int m_cPrompt = 0;
  NoInputProxy m_noinput;
  AllInputProxy m_allinput;
  double m_dTLastInput = 0;
  double m_tKeyUpdate = -1;
  std::set<Key> m_setKey;
  std::set<Key> m_setKeyDown;
  std::map<Key, double> m_mpKeyNextRepeatTime;
  bool m_fWasAnyKeyDown = false;
  std::map<int, CommonElement> m_mpActionidComel;
  int m_controllerLast = -1;
  bool m_fEverSetController = false;

  int m_inputListener = 0;
  std::vector<Key> m_aryKeyDue;  // reused list of keys whose repeat is due
};
