#pragma once
// A button that acts like pressing a menu key: a click hands its key to the main component's key
// handler, as if the key had been pressed on the keyboard.

#include <functional>

#include "data/Key.h"
#include "engine/core/Component.h"

class SimulateKeyButton : public engine::Component {
 public:
  Key hotkey = Key::None;

  // The main component's key handler (key, from the controller); set by the main component.
  static inline std::function<void(Key, bool)> keyHandler;

  // Bound to the button's click.
  void OnClick();
  void Reflect(engine::Reflector& r) override;
};
