/*
 * Plays input from memory: setters change the held keys and controller states, and Poll turns them
 * into a frame by comparing the held keys with those of the previous poll. Queued script frames
 * overwrite the same state, one per poll.
 */
#include "engine/input/FakeInputDevice.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

FakeInputDevice& FakeInputDevice::Install() {
  auto device = std::make_unique<FakeInputDevice>();
  FakeInputDevice& fake = *device;
  Input::instance().SetDevice(std::move(device));
  // Input owns the device from here on, so the reference lasts only until another device is set or
  // Input is reset.
  return fake;
}

ControllerState& FakeInputDevice::AddController(int id, std::string typeGuid, std::vector<std::string> layoutGuids,
                                                bool joystick) {
  // Adding an id again replaces the old controller and its state, so ids stay unique.
  RemoveController(id);
  ControllerState c;
  c.id = id;
  c.joystick = joystick;
  c.name = "Fake controller " + std::to_string(id);
  c.typeGuid = std::move(typeGuid);
  c.layoutGuids = std::move(layoutGuids);
  m_controllers.push_back(std::move(c));
  // The reference points into the vector, so adding or removing a controller can invalidate it.
  return m_controllers.back();
}

void FakeInputDevice::RemoveController(int id) {
  std::erase_if(m_controllers, [id](const ControllerState& c) { return c.id == id; });
  if (m_lastActive == id) m_lastActive = -1;
}

void FakeInputDevice::SetCode(KeyCodeSet& set, KeyCode code, bool on) {
  int i = static_cast<int>(code);
  if (i > 0 && i < kKeyCodeCount) set.set(static_cast<size_t>(i), on);
}

void FakeInputDevice::Hold(KeyCode code) { SetCode(m_held, code, true); }
void FakeInputDevice::Release(KeyCode code) { SetCode(m_held, code, false); }
void FakeInputDevice::ReleaseAll() { m_held.reset(); }

void FakeInputDevice::SetActions(int controllerId, uint32_t actions) {
  for (ControllerState& c : m_controllers)
    if (c.id == controllerId) {
      c.actions = actions;
      // Clearing the actions leaves the last active controller as it was.
      if (actions) m_lastActive = controllerId;
    }
}

void FakeInputDevice::SetButtons(int controllerId, uint32_t buttons) {
  for (ControllerState& c : m_controllers)
    if (c.id == controllerId) c.buttons = buttons;
}

void FakeInputDevice::Script(std::vector<Frame> frames) {
  for (Frame& f : frames) m_script.push_back(std::move(f));
}

void FakeInputDevice::Poll(InputFrame& frame) {
  if (!m_script.empty()) {
    Frame next = std::move(m_script.front());
    m_script.pop_front();
    // The script writes into the live state, so the last scripted frame stays held after the
    // script runs out.
    m_held.reset();
    for (KeyCode code : next.keys) Hold(code);
    for (ControllerState& c : m_controllers) c.actions = 0;
    for (auto& [id, actions] : next.actions) SetActions(id, actions);
  }
  frame.held = m_held;
  // Only the state at each poll counts: a key held and released between two polls is never
  // reported.
  frame.pressed = m_held & ~m_heldLast;
  frame.released = m_heldLast & ~m_held;
  m_heldLast = m_held;
  frame.hasPlayer = m_hasPlayer;
  frame.controllers = m_hasPlayer ? m_controllers : std::vector<ControllerState>{};
  frame.lastActiveController = m_hasPlayer ? m_lastActive : -1;
}

}  // namespace engine
