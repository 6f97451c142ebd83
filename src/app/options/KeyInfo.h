#pragma once
// One row of the key remapping screen: a logical key, its up to three key codes with a button to
// remove each, and a button to bind another. Codes in conflict show in red.

#include <cstdint>
#include <functional>

#include "data/keys/Key.h"
#include "engine/KeyCode.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

// Keys conflict only with keys of their own category, which are read at the same time.
enum class KeyCategory : int32_t { World = 0, Map = 1, Combat = 2, UI = 3, Dialog = 4 };

class KeyInfo : public engine::Component {
 public:
  using KeyCode = engine::KeyCode;

  Key key = Key::None;
  engine::Ref<engine::Text> keyText, keycodeText1, keycodeText2, keycodeText3;
  engine::Ref<engine::GameObject> keycodeButton1, keycodeButton2, keycodeButton3;
  engine::Ref<engine::GameObject> addMappingButton, addMappingButtonParent;
  std::function<void(KeyInfo&, KeyCode)> onUnmapKeycode;
  std::function<void(KeyInfo&)> onMapKey;
  KeyCategory keycat = KeyCategory::World;

  // The category of a key from the first part of its name.
  static KeyCategory CategoryFromPart(const std::string& part);

  void SetKey(Key k);
  KeyCode keycode1() const { return m_keycode1; }
  KeyCode keycode2() const { return m_keycode2; }
  KeyCode keycode3() const { return m_keycode3; }
  // Each setter shows the code's name in black and its remove button only for a code.
  void SetKeycode1(KeyCode code);
  void SetKeycode2(KeyCode code);
  // Also shows the add button only while the third place is free.
  void SetKeycode3(KeyCode code);
  // Code i (1 the second, 2 the third, any other the first).
  KeyCode Keycode(int i) const;
  // Shows code i in red.
  void FlagConflict(int i);
  // Takes the code out, moving later codes up.
  void RemoveKeycode(KeyCode code);

  // Handlers the row template binds to its buttons.
  void Map();
  void Unmap(int i);

  void Reflect(engine::Reflector& r) override;

 private:
  void ShowCode(engine::Text* text, engine::GameObject* button, KeyCode code);
  engine::Text* CodeText(int i) const;

  KeyCode m_keycode1 = KeyCode::None, m_keycode2 = KeyCode::None, m_keycode3 = KeyCode::None;
};
