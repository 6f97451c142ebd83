/*
 * Owns the single input state and refreshes it once per update. Attaching hooks Update into the
 * engine's input stage. Update polls the device into a new frame, folds controller buttons into
 * the key codes, records which controllers are connected, publishes the frame and then runs the
 * listeners, so listeners already read the new state. The query methods look only at the published
 * frame and the table of known controllers, never at the device.
 */
#include "engine/input/Input.h"

#include "engine/input/SdlInputDevice.h"

#include <algorithm>
#include <limits>

#include "engine/Engine.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&engine::Input::Reset);
}  // namespace

namespace engine {

namespace {
std::unique_ptr<Input>& Slot() {
  static std::unique_ptr<Input> input;
  return input;
}
constexpr int kPadButtonFirst = static_cast<int>(KeyCode::PadButton0);
constexpr int kPadButtonCount = static_cast<int>(KeyCode::PadButton15) - kPadButtonFirst + 1;
}  // namespace

Input& Input::instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<Input>();
  return *slot;
}

Input* Input::existing() { return Slot().get(); }

void Input::Reset() {
  // The engine's stage handler captures this object, so it has to be removed before the object is
  // destroyed.
  if (Input* input = existing(); input && input->m_engine) input->Detach(*input->m_engine);
  Slot().reset();
}

void Input::Attach(Engine& engine) {
  // Only one engine drives the input at a time, so attaching to a second one leaves the first.
  // Attaching again to the same engine adds no second handler.
  if (m_engine && m_engine != &engine) Detach(*m_engine);
  if (!m_engine) {
    m_engine = &engine;
    m_stageHandler = engine.AddStageHandler(FrameStage::Input, [this] { Update(); }, std::numeric_limits<int>::min());
  }
  if (engine.isRunning()) EnsurePlatformDevice(engine);
}

void Input::Detach(Engine& engine) {
  if (m_engine != &engine) return;
  engine.RemoveStageHandler(m_stageHandler);
  m_stageHandler = 0;
  m_engine = nullptr;
  // The SDL device holds SDL's controllers: it must go before SDL quits.
  if (m_fPlatformDevice) SetDevice(nullptr);
}

void Input::SetDevice(std::unique_ptr<InputDevice> device) {
  m_fPlatformDevice = false;
  m_device = std::move(device);
  // The old frame is dropped with its device, so keys held at the switch stop being held without
  // being reported as released.
  m_frame = InputFrame{};
  m_padButtonsLast = 0;
}

void Input::EnsurePlatformDevice(Engine& engine) {
  if (m_device) return;
  SetDevice(std::make_unique<SdlInputDevice>(engine));
  m_fPlatformDevice = true;
}

void Input::Update() {
  ++m_cUpdates;
  InputFrame frame;
  if (m_device) m_device->Poll(frame);

  // The device's own buttons read as key codes, pressed and released by comparison with last frame.
  uint32_t padButtons = 0;
  // The buttons of all controllers are merged. If two hold the same button, letting go of one
  // gives no release.
  for (const ControllerState& c : frame.controllers) padButtons |= c.buttons;
  for (int i = 0; i < kPadButtonCount; ++i) {
    // With a last mask of 01 and a new mask of 10 in binary, pad button 1 is pressed and pad
    // button 0 is released.
    bool now = (padButtons >> i) & 1u, before = (m_padButtonsLast >> i) & 1u;
    auto bit = static_cast<size_t>(kPadButtonFirst + i);
    if (now) frame.held.set(bit);
    if (now && !before) frame.pressed.set(bit);
    if (!now && before) frame.released.set(bit);
  }
  m_padButtonsLast = padButtons;

  // Every known controller is first marked as gone, then those in this frame are marked connected
  // again. Entries are kept, so a lost controller can still be looked up with its last state.
  for (auto& [id, known] : m_known) known.connected = false;
  for (const ControllerState& c : frame.controllers) {
    m_known[c.id] = c;
    m_known[c.id].connected = true;
  }
  m_frame = std::move(frame);

  // A listener may remove itself or others while running: iterate over a copy of the handles.
  std::vector<int> handles;
  for (auto& [handle, fn] : m_listeners) handles.push_back(handle);
  for (int handle : handles) {
    // The handle is looked up again so that a listener removed earlier in this pass is skipped.
    // One added during the pass first runs on the next update.
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [handle](const auto& e) { return e.first == handle; });
    if (it != m_listeners.end()) {
      // The copy keeps the function alive if the listener removes itself while it runs.
      auto fn = it->second;
      fn();
    }
  }
}

int Input::AddUpdateListener(std::function<void()> listener) {
  int handle = m_nextListener++;
  m_listeners.emplace_back(handle, std::move(listener));
  return handle;
}

void Input::RemoveUpdateListener(int handle) {
  std::erase_if(m_listeners, [handle](const auto& e) { return e.first == handle; });
}

bool Input::GetMouseButton(int button) const {
  if (button < 0 || button > 4) return false;
  return GetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button));
}

bool Input::GetMouseButtonDown(int button) const {
  if (button < 0 || button > 4) return false;
  return GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button));
}

bool Input::GetButton(int action) const {
  uint32_t bit = ControllerAction::Bit(action);
  // An action with no bit counts as not held.
  if (!bit) return false;
  for (const ControllerState& c : m_frame.controllers)
    if (c.actions & bit) return true;
  return false;
}

int Input::joystickCount() const {
  int n = 0;
  for (const ControllerState& c : m_frame.controllers)
    if (c.joystick) ++n;
  return n;
}

int Input::firstJoystick() const {
  for (const ControllerState& c : m_frame.controllers)
    if (c.joystick) return c.id;
  return -1;
}

const ControllerState* Input::Controller(int id) const {
  auto it = m_known.find(id);
  return it == m_known.end() ? nullptr : &it->second;
}

bool Input::IsConnected(int id) const {
  const ControllerState* c = Controller(id);
  return c && c->connected;
}

}  // namespace engine
