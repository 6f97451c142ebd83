#pragma once
// A button that acts like pressing a menu key: a click hands its key to the main component's key
// handler (Gulchward::HandleKey), as if the key had been pressed on the keyboard.

#include "data/keys/Key.h"
#include "engine/core/Component.h"

class SimulateKeyButton : public engine::Component {
 public:
  Key hotkey = Key::None;

  // Bound to the button's click; does nothing before the main component exists.
  void OnClick();
  void Reflect(engine::Reflector& r) override;
};
