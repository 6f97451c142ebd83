/*
 * Once a frame the update listener runs FrameStep, which refreshes the modifier state, ends an
 * expired timed block and polls the controller into a word of bits. That word becomes sets of held
 * and freshly pressed logical keys, repeats are added, and then the controller in use is chosen.
 * Queries go through a proxy picked by the gates at the moment of the call, and the all-input
 * proxy joins those sets with keyboard state looked up through the current key mapping. All of it
 * shares one instance, which instance() makes on first use.
 */
#include "app/input/Controls.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/ClockState.h"
#include "app/input/GlyphTextures.h"
#include "data/keys/MKeyMapping.h"
#include "data/player/MPlayer.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace {

using KeyCode = engine::KeyCode;
using CE = Controls::CommonElement;

engine::Input& Platform() { return engine::Input::instance(); }

bool IsShift(KeyCode code) { return code == KeyCode::LeftShift || code == KeyCode::RightShift; }
bool IsControl(KeyCode code) { return code == KeyCode::LeftControl || code == KeyCode::RightControl; }

constexpr uint64_t Bits(CE e) { return static_cast<uint64_t>(e); }

double WorldTime() { return ClockState::T(ClockState::Clock::World); }

}  // namespace

// ---- construction and the single instance ----

Controls::Controls() : m_aCInhibit(static_cast<size_t>(ControlClass::Max), 0) { s_controls = this; }

Controls::~Controls() { Detach(); }

// Runs from both OnDestroy and the destructor, so it must be repeatable: the handle is zeroed, and
// s_controls is cleared only while it still points here.
void Controls::Detach() {
  // The listener's lambda captures this, so it has to be removed before the object goes away.
  if (engine::Input* in = engine::Input::existing(); in && m_inputListener) in->RemoveUpdateListener(m_inputListener);
  m_inputListener = 0;
  if (s_controls == this) s_controls = nullptr;
}

Controls& Controls::instance() {
  if (!s_controls) {
    engine::GameObject* go = engine::GameObject::Create("controls");
    // The constructor sets s_controls, so the pointer is valid once the component has been added.
    go->AddComponent<Controls>();
  }
  return *s_controls;
}

void Controls::Awake() {
  // A handle of 0 means not registered; the test keeps a second Awake from running FrameStep twice
  // a frame.
  if (!m_inputListener) m_inputListener = Platform().AddUpdateListener([this] { FrameStep(); });
}

void Controls::OnDestroy() { Detach(); }

// ---- gates and proxies ----

bool Controls::allowPlayerKeys() {
  Controls& c = instance();
  // The indexes 0 to 3 in these gates are the ControlClass values. Player keys depend on the World
  // clock and the other classes on the Dialog clock, so pausing World alone leaves menus and
  // dialogs readable.
  return c.m_cPrompt <= 0 && !c.m_fInhibitPlayerKeysOnTimer && c.m_aCInhibit[0] <= 0 &&
         !ClockState::IsPaused(ClockState::Clock::World);
}

bool Controls::allowUIKeys() {
  Controls& c = instance();
  return c.m_cPrompt <= 0 && c.m_aCInhibit[1] <= 0 && !ClockState::IsPaused(ClockState::Clock::Dialog);
}

bool Controls::allowDialogKeys() {
  Controls& c = instance();
  return c.m_cPrompt <= 0 && c.m_aCInhibit[2] <= 0 && !ClockState::IsPaused(ClockState::Clock::Dialog);
}

bool Controls::allowPromptKeys() {
  Controls& c = instance();
  // The prompt count is tested the opposite way from the other gates, so the prompt gate is never
  // open together with one of them.
  return c.m_aCInhibit[3] <= 0 && !ClockState::IsPaused(ClockState::Clock::Dialog) && c.m_cPrompt > 0;
}

bool Controls::FIsControlClassEnabled(ControlClass cc) {
  switch (cc) {
    case ControlClass::Player: return allowPlayerKeys();
    case ControlClass::UI: return allowUIKeys();
    case ControlClass::Dialog: return allowDialogKeys();
    case ControlClass::Prompt: return allowPromptKeys();
    case ControlClass::Dev: return allowDevKeys();
    case ControlClass::EngineDev: return allowEngineDevKeys();
    default:
      engine::Log::Error("Unhandled control class " + std::to_string(static_cast<int32_t>(cc)) + "!");
      return false;
  }
}

const Controls::InputProxy& Controls::ProxyIf(bool allowed) {
  Controls& c = instance();
  // The cast gives both branches a common type, since the two proxies are siblings. The choice is
  // fixed on return: a caller that keeps the reference does not follow later gate changes.
  return allowed ? static_cast<const InputProxy&>(c.m_allinput) : c.m_noinput;
}
const Controls::InputProxy& Controls::player() { return ProxyIf(allowPlayerKeys()); }
const Controls::InputProxy& Controls::ui() { return ProxyIf(allowUIKeys()); }
const Controls::InputProxy& Controls::dialog() { return ProxyIf(allowDialogKeys()); }
const Controls::InputProxy& Controls::prompt() { return ProxyIf(allowPromptKeys()); }
const Controls::InputProxy& Controls::dev() { return instance().m_noinput; }
const Controls::InputProxy& Controls::enginedev() { return instance().m_noinput; }
// Bypasses the gates, so it still reads input while prompts, pauses or inhibit counts are in
// force.
const Controls::InputProxy& Controls::actual() { return instance().m_allinput; }

// ---- inhibit counts, timed block, prompts ----

void Controls::Push(ControlClass cc) { ++instance().m_aCInhibit[static_cast<size_t>(cc)]; }

void Controls::Pop(ControlClass cc) {
  // Blocks nest: after two pushes, one pop leaves 1 and the gate stays shut. Stopping at 0 keeps a
  // surplus pop from cancelling the next push.
  int& n = instance().m_aCInhibit[static_cast<size_t>(cc)];
  n = std::max(0, n - 1);
}

void Controls::PushDisablePlayerKeys() { Push(ControlClass::Player); }
void Controls::PopDisablePlayerKeys() { Pop(ControlClass::Player); }
void Controls::PushDisableUIKeys() { Push(ControlClass::UI); }
void Controls::PopDisableUIKeys() { Pop(ControlClass::UI); }
void Controls::PushDisableDialogKeys() { Push(ControlClass::Dialog); }
void Controls::PopDisableDialogKeys() { Pop(ControlClass::Dialog); }
void Controls::PushDisablePromptKeys() { Push(ControlClass::Prompt); }
void Controls::PopDisablePromptKeys() { Pop(ControlClass::Prompt); }
void Controls::PushDisableDevKeys() { Push(ControlClass::Dev); }
void Controls::PopDisableDevKeys() { Pop(ControlClass::Dev); }
void Controls::PushDisableEngineDevKeys() { Push(ControlClass::EngineDev); }
void Controls::PopDisableEngineDevKeys() { Pop(ControlClass::EngineDev); }

void Controls::PushDisablePlayerKeys(float dT) {
  Controls& c = instance();
  double tEnd = WorldTime() + static_cast<double>(dT);
  // With no block running, the new end is taken as it is. Otherwise it can only move later: a
  // block until 12 is not shortened by one of 0.5 seconds started at 11, which would end at 11.5.
  if (!c.m_fInhibitPlayerKeysOnTimer || tEnd > c.m_tUninhibitPlayer) c.m_tUninhibitPlayer = tEnd;
  c.m_fInhibitPlayerKeysOnTimer = true;
}

// Reports the timed block only; inhibit counts, prompts and a paused World clock do not show here.
bool Controls::isPlayerInputDisabled() { return instance().m_fInhibitPlayerKeysOnTimer; }

void Controls::PushPrompt() { ++instance().m_cPrompt; }

void Controls::PopPrompt() {
  int& n = instance().m_cPrompt;
  n = std::max(0, n - 1);
}

double Controls::timeSinceLastInput() { return instance().m_dTLastInput; }

// ---- controller keys ----

bool Controls::GetKeyPlatform(Key key) { return instance().m_setKey.contains(key); }
bool Controls::GetKeyDownPlatform(Key key) { return instance().m_setKeyDown.contains(key); }

// Turns a held state reported every frame into single presses: only the change from up to down
// enters m_setKeyDown.
void Controls::SetDownInternal(Key key, bool down, bool repeat) {
  if (!down) {
    m_setKey.erase(key);
    // Without this a released key would go on producing repeats.
    m_mpKeyNextRepeatTime.erase(key);
    return;
  }
  // A key already held keeps its repeat schedule and is not reported as pressed again.
  if (m_setKey.contains(key)) return;
  m_setKey.insert(key);
  m_setKeyDown.insert(key);
  // A key pressed at 10.0 first repeats at 10.25, then at 10.40 and 10.55 while it stays held.
  if (repeat) m_mpKeyNextRepeatTime[key] = m_tKeyUpdate + static_cast<double>(KEY_REPEAT_DELAY);
}

void Controls::SetNoController() {
  // Tests the pointer directly, so that dropping the controller does not create the instance.
  if (s_controls) s_controls->SetController(-1);
}

bool Controls::FIsReservedKeycode(KeyCode code) {
  int c = static_cast<int>(code);
  // The range tests rely on the digit codes being consecutive within each group.
  return code == KeyCode::Escape || (c >= static_cast<int>(KeyCode::Digit0) && c <= static_cast<int>(KeyCode::Digit9)) ||
         (c >= static_cast<int>(KeyCode::Keypad0) && c <= static_cast<int>(KeyCode::Keypad9));
}

// ---- key mappings ----

void Controls::InitializeKeyMappings() {
  MPlayer& player = MPlayer::instance();
  SetKeyMapping(player.permaflags ? player.keymapping().value_or(std::string()) : std::string());
}

void Controls::SetKeyMapping(const std::string& name) {
  std::string nameUsed;
  KeyMapping::current = MKeyMapping::KeymapFindOrGetDefault(name, nameUsed);
  MPlayer& player = MPlayer::instance();
  // Stores nameUsed from the lookup, not the requested name, so the player's flag follows the
  // mapping really chosen.
  if (player.permaflags) player.keymapping(nameUsed);
}

// ---- modifiers ----

bool Controls::FHasMetaKey(MetaKey meta) { return meta == MetaKey::Any || meta == instance().metaKeyState; }

// Holding a modifier key changes metaKeyState itself, so asking for LeftShift with None could not
// match. The request is widened first: LeftShift with None becomes Shift, and LeftControl with
// Shift becomes ControlAndShift.
Controls::MetaKey Controls::MetakeyIncludeMetaKeycode(MetaKey meta, KeyCode code) {
  switch (meta) {
    case MetaKey::None:
      if (IsShift(code)) return MetaKey::Shift;
      if (IsControl(code)) return MetaKey::Control;
      return meta;
    case MetaKey::Shift:
    case MetaKey::BothShifts:
      // BothShifts widens to the same value because FrameStep does not tell one shift from two
      // while Control is held.
      return IsControl(code) ? MetaKey::ControlAndShift : meta;
    case MetaKey::Control:
      return IsShift(code) ? MetaKey::ControlAndShift : meta;
    default:
      return meta;
  }
}

// ---- the all-input proxy ----

bool Controls::AllInputProxy::anyKeyDown() const { return instance().anyKeyDownPlatform; }

// The controller is consulted only in this form; the overload with a modifier request reads the
// keyboard alone.
bool Controls::AllInputProxy::GetKey(Key key) const { return GetKeyPlatform(key) || GetKey(key, MetaKey::Any); }

bool Controls::AllInputProxy::GetKey(Key key, MetaKey meta) const {
  // A logical key has up to three keyboard bindings, and GetKeycode turns down a slot holding
  // KeyCode::None.
  for (int i = 0; i < 3; ++i)
    if (GetKeycode(KeyMapping::Keycode(key, i), meta)) return true;
  return false;
}

bool Controls::AllInputProxy::GetKeyDown(Key key) const {
  return GetKeyDownPlatform(key) || GetKeyDown(key, MetaKey::Any);
}

bool Controls::AllInputProxy::GetKeyDown(Key key, MetaKey meta) const {
  for (int i = 0; i < 3; ++i)
    if (GetKeycodeDown(KeyMapping::Keycode(key, i), meta)) return true;
  return false;
}

bool Controls::AllInputProxy::GetKeyExtra(Key key, bool& fGamepad) const {
  // The flag is true whenever the controller holds the key, even if the keyboard holds it too.
  // When it is false, the return value tells whether the keyboard does.
  fGamepad = GetKeyPlatform(key);
  return fGamepad || GetKey(key, MetaKey::Any);
}

bool Controls::AllInputProxy::GetKeyDownExtra(Key key, bool& fGamepad) const {
  fGamepad = GetKeyDownPlatform(key);
  return fGamepad || GetKeyDown(key, MetaKey::Any);
}

// None demands that no other modifier is held, so Control hides a held letter here. The
// one-argument GetKeycodeDown asks for Any and accepts it.
bool Controls::AllInputProxy::GetKeycode(KeyCode code) const { return GetKeycode(code, MetaKey::None); }

bool Controls::AllInputProxy::GetKeycode(KeyCode code, MetaKey meta) const {
  if (code == KeyCode::None) return false;
  return Platform().GetKey(code) && FHasMetaKey(MetakeyIncludeMetaKeycode(meta, code));
}

bool Controls::AllInputProxy::GetKeycodeDown(KeyCode code) const { return GetKeycodeDown(code, MetaKey::Any); }

bool Controls::AllInputProxy::GetKeycodeDown(KeyCode code, MetaKey meta) const {
  if (code == KeyCode::None) return false;
  return Platform().GetKeyDown(code) && FHasMetaKey(MetakeyIncludeMetaKeycode(meta, code));
}

// ---- the per-frame step ----

void Controls::FrameStep() {
  engine::Input& in = Platform();
  // Added before PollController, which sets the time back to 0 if there is input this frame.
  m_dTLastInput += ClockState::Dt(ClockState::Clock::Realtime);

  bool control = in.GetKey(KeyCode::LeftControl) || in.GetKey(KeyCode::RightControl);
  bool lshift = in.GetKey(KeyCode::LeftShift), rshift = in.GetKey(KeyCode::RightShift);
  // Control takes precedence, so BothShifts can only arise without it.
  if (control)
    metaKeyState = (lshift || rshift) ? MetaKey::ControlAndShift : MetaKey::Control;
  else
    metaKeyState = (lshift && rshift) ? MetaKey::BothShifts : (lshift || rshift) ? MetaKey::Shift : MetaKey::None;

  // The end was computed on the World clock and must be compared with the same clock.
  if (m_fInhibitPlayerKeysOnTimer && WorldTime() >= m_tUninhibitPlayer) {
    m_fInhibitPlayerKeysOnTimer = false;
    m_tUninhibitPlayer = -1;
  }

  PollController();
}

bool Controls::FKeyboardFreshPress() const {
  engine::Input& in = Platform();
  // Escape is tested apart from the mapping, as it cannot be bound. Other unmapped keys do not
  // count as a fresh press.
  if (in.GetKeyDown(KeyCode::Escape)) return true;
  if (!KeyMapping::current.keys) return false;
  for (const KeyMapping::KeyInfo& info : *KeyMapping::current.keys)
    for (KeyCode code : {info.keyMapped1, info.keyMapped2, info.keyMapped3})
      if (code != KeyCode::None && in.GetKeyDown(code)) return true;
  return false;
}

void Controls::PollController() {
  if (m_mpActionidComel.empty()) {
    // Action ids are not bit positions: id 13 is Down, which is bit 15, and id 23 is StickRLeft,
    // bit 20. The table is filled once, on the first poll.
    const std::pair<int, CE> table[] = {
        {0, CE::A},           {1, CE::B},           {2, CE::X},           {3, CE::Y},
        {4, CE::StickL},      {5, CE::StickR},      {6, CE::L},           {7, CE::R},
        {8, CE::ZL},          {9, CE::ZR},          {10, CE::Plus},       {11, CE::Minus},
        {12, CE::Left},       {13, CE::Down},       {14, CE::Right},      {15, CE::Up},
        {16, CE::StickLLeft}, {17, CE::StickLUp},   {18, CE::StickLRight}, {19, CE::StickLDown},
        {23, CE::StickRLeft}, {24, CE::StickRUp},   {25, CE::StickRRight}, {26, CE::StickRDown},
    };
    for (auto [id, element] : table) m_mpActionidComel[id] = element;
  }

  engine::Input& in = Platform();
  bool fPlayer = false;
  uint64_t word = 0;
  try {
    fPlayer = in.hasPlayer();
    if (fPlayer)
      for (auto [id, element] : m_mpActionidComel)
        if (in.GetButton(id)) word |= Bits(element);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Controller input failed: ") + e.what());
    // A failure partway through could leave some bits set. Dropping them makes the step below
    // release every held controller key.
    fPlayer = false;
    word = 0;
  }

  // Runs for an empty word too, since that is how releases are noticed.
  UpdateButtonsCommon(word);

  if (word != 0 || in.anyKey()) m_dTLastInput = 0;

  ChooseController(fPlayer, word);
}

void Controls::UpdateButtonsCommon(uint64_t word) {
  // Read before any key is set, because SetDownInternal schedules first repeats from this time.
  m_tKeyUpdate = ClockState::T(ClockState::Clock::Dialog);
  // Presses last one step, while m_setKey is kept so that the next step can tell a new press from
  // a held key.
  m_setKeyDown.clear();

  bool anyButton = (word & BUTTON_BITS) != 0;
  // Needs all sixteen buttons up beforehand: pressing B while A is held does not raise it, nor
  // does moving a stick.
  anyKeyDownPlatform = anyButton && !m_fWasAnyKeyDown;
  m_fWasAnyKeyDown = anyButton;

  auto has = [word](CE e) { return (word & Bits(e)) != 0; };
  bool left = has(CE::Left) || has(CE::StickLLeft), right = has(CE::Right) || has(CE::StickLRight);
  bool down = has(CE::Down) || has(CE::StickLDown), up = has(CE::Up) || has(CE::StickLUp);
  bool rsLeft = has(CE::StickRLeft), rsRight = has(CE::StickRRight);
  bool rsDown = has(CE::StickRDown), rsUp = has(CE::StickRUp);

  // R keys repeat while held and N keys fire once. One element may drive several logical keys, one
  // for each screen that reads it.
  auto R = [this](Key k, bool on) { SetDownInternal(k, on, true); };
  auto N = [this](Key k, bool on) { SetDownInternal(k, on, false); };

  R(Key::Combat_Action_Left, left), N(Key::Map_ScrollLeft, left), R(Key::UI_Left, left);
  R(Key::Combat_Action_Right, right), N(Key::Map_ScrollRight, right), R(Key::UI_Right, right);
  R(Key::Combat_Action_Down, down), N(Key::Map_ScrollDown, down), N(Key::Dialog_OptionDown, down), R(Key::UI_Down, down);
  R(Key::Combat_Action_Up, up), N(Key::Map_ScrollUp, up), N(Key::Dialog_OptionUp, up), R(Key::UI_Up, up);
  // Movement accepts either stick, whereas the menu directions above take only the left stick and
  // the direction buttons.
  N(Key::Movement_Left, left || rsLeft);
  N(Key::Movement_Right, right || rsRight);
  N(Key::Movement_Down, down || rsDown);
  N(Key::Movement_Up, up || rsUp);
  R(Key::UI_ScrollLeft, rsLeft), R(Key::Combat_Target_Left, rsLeft);
  R(Key::UI_ScrollRight, rsRight), R(Key::Combat_Target_Right, rsRight);
  R(Key::UI_ScrollDown, rsDown), R(Key::Combat_Target_Down, rsDown), N(Key::Dialog_ScrollDown, rsDown),
      N(Key::Map_ZoomOut, rsDown);
  R(Key::UI_ScrollUp, rsUp), R(Key::Combat_Target_Up, rsUp), N(Key::Dialog_ScrollUp, rsUp), N(Key::Map_ZoomIn, rsUp);
  bool x = has(CE::X), a = has(CE::A);
  N(Key::Movement_Jump, x), N(Key::UI_Sort, x), N(Key::Map_Wander, x), N(Key::Dialog_Button_2, x);
  N(Key::UI_Confirm, a), N(Key::Map_Select, a), N(Key::Dialog_Button_1, a), N(Key::Combat_Action, a);
  N(Key::Menus_ShowHideOverlay, has(CE::Y));
  // Elements sharing a logical key must be joined in one call. With separate calls, ZL held and
  // Minus up would set the key and then erase it in the same frame.
  N(Key::Menus_Map, has(CE::ZL) || has(CE::Minus));
  N(Key::Menus_Inventory, has(CE::ZR) || has(CE::Plus));
  N(Key::Menus_CharacterSheet, has(CE::L));
  N(Key::Menus_Options, has(CE::R)), N(Key::Combat_Options, has(CE::R));
  N(Key::Menus_CloseMenu, has(CE::B));
  N(Key::UI_LeftTrigger, has(CE::ZL));
  N(Key::UI_RightTrigger, has(CE::ZR));

  // Comes after all keys are set, so those just released have already lost their schedule.
  UpdateRepeat();
}

void Controls::UpdateRepeat() {
  m_aryKeyDue.clear();
  for (auto& [key, t] : m_mpKeyNextRepeatTime)
    if (t <= m_tKeyUpdate) m_aryKeyDue.push_back(key);
  // A key repeats at most once per step: due at 10.25 but reached at 10.60, it fires once, is next
  // due at 10.40 and fires again on the following step.
  for (Key key : m_aryKeyDue) {
    m_setKeyDown.insert(key);
    // From the scheduled time, so that repeats keep their rhythm after a long frame.
    m_mpKeyNextRepeatTime[key] += static_cast<double>(KEY_REPEAT_INTERVAL);
  }
}

void Controls::ChooseController(bool fPlayer, uint64_t word) {
  // While the dialog gate is shut, the any-key flag is dropped and the controller choice stays as
  // it was.
  if (!allowDialogKeys()) {
    anyKeyDownPlatform = false;
    return;
  }
  engine::Input& in = Platform();
  bool freshPress = FKeyboardFreshPress() || in.GetMouseButtonDown(0) || in.GetMouseButtonDown(1) ||
                    in.GetMouseButtonDown(2);
  // Controller input wins over a key or mouse press made in the same frame.
  if (fPlayer && word != 0) {
    SetController(in.lastActiveController());
  } else if (!fPlayer) {
    // The word is 0 without a player, so the any-key flag has to come from keyboard and mouse. The
    // last controller is kept.
    anyKeyDownPlatform = freshPress;
    SetController(m_controllerLast);
  } else if (freshPress) {
    // A key or mouse press while the controller is idle hands over to the keyboard.
    SetController(-1);
    anyKeyDownPlatform = true;
  } else if (m_controllerLast >= 0 && in.IsConnected(m_controllerLast)) {
    // An idle but connected controller stays in use; -1 fails the first test and moves on.
    SetController(m_controllerLast);
  } else if (!m_fEverSetController && in.joystickCount() > 0) {
    // Reached only before any controller was set, so a later switch to the keyboard is not undone
    // by a joystick that is merely plugged in.
    SetController(in.firstJoystick());
  } else {
    SetController(-1);
  }
}

void Controls::SetController(int controller) {
  // The second test lets the very first call through even for -1, the starting value, so that the
  // glyphs get an initial set.
  if (controller == m_controllerLast && m_fEverSetController) return;
  m_controllerLast = controller;
  m_fEverSetController = true;
  GlyphTextures::SetController(controller);
}
