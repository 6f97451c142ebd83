/*
 * Keeps a row's three key codes and what it displays in step: each code setter stores its value
 * and then redraws that place through ShowCode. Clicks do not alter the codes here; Map and Unmap
 * pass the row to callbacks that its owner installs, and the owner can answer through the setters
 * or RemoveKeycode. Conflict colouring is a separate step that has to follow the setters.
 */
#include "app/options/KeyInfo.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "data/keys/KeyExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

namespace {
const engine::Color BLACK{0, 0, 0, 1};
const engine::Color RED{1, 0, 0, 1};

// Only the first argument is lowered, so the second must be given in lower case.
bool FEqualNoCase(const std::string& a, const char* b) {
  std::string lower(a);
  // Going through unsigned char matters because tolower is undefined for negative char values
  // other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == b;
}
}  // namespace

KeyCategory KeyInfo::CategoryFromPart(const std::string& part) {
  if (FEqualNoCase(part, "ui")) return KeyCategory::UI;
  if (FEqualNoCase(part, "map")) return KeyCategory::Map;
  if (FEqualNoCase(part, "combat")) return KeyCategory::Combat;
  if (FEqualNoCase(part, "dialog")) return KeyCategory::Dialog;
  // Any unlisted part, the empty string included, counts as World.
  return KeyCategory::World;
}

void KeyInfo::SetKey(Key k) {
  key = k;
  if (engine::Text* t = keyText.get()) t->SetText(KeyExtensions::Str(k));
}

void KeyInfo::ShowCode(engine::Text* text, engine::GameObject* button, KeyCode code) {
  if (text) {
    text->SetText(code == KeyCode::None ? std::string() : KeyExtensions::Str(code));
    // Setting a code wipes an earlier conflict mark, so FlagConflict has to be called after the
    // setters.
    text->SetColor(BLACK);
  }
  if (button) button->SetActive(code != KeyCode::None);
}

void KeyInfo::SetKeycode1(KeyCode code) {
  m_keycode1 = code;
  ShowCode(keycodeText1.get(), keycodeButton1.get(), code);
}

void KeyInfo::SetKeycode2(KeyCode code) {
  m_keycode2 = code;
  ShowCode(keycodeText2.get(), keycodeButton2.get(), code);
}

void KeyInfo::SetKeycode3(KeyCode code) {
  m_keycode3 = code;
  ShowCode(keycodeText3.get(), keycodeButton3.get(), code);
  if (engine::GameObject* parent = addMappingButtonParent.get()) parent->SetActive(code == KeyCode::None);
}

KeyInfo::KeyCode KeyInfo::Keycode(int i) const { return i == 1 ? m_keycode2 : i == 2 ? m_keycode3 : m_keycode1; }

engine::Text* KeyInfo::CodeText(int i) const {
  return i == 1 ? keycodeText2.get() : i == 2 ? keycodeText3.get() : keycodeText1.get();
}

void KeyInfo::FlagConflict(int i) {
  if (engine::Text* t = CodeText(i)) t->SetColor(RED);
}

void KeyInfo::RemoveKeycode(KeyCode code) {
  if (code == m_keycode1) {
    // Each place is filled from the next one before that one is overwritten, so the order matters:
    // A, B, C without A becomes B, C, None.
    SetKeycode1(m_keycode2);
    SetKeycode2(m_keycode3);
    SetKeycode3(KeyCode::None);
  } else if (code == m_keycode2) {
    SetKeycode2(m_keycode3);
    SetKeycode3(KeyCode::None);
  } else {
    SetKeycode3(KeyCode::None);
  }
}

void KeyInfo::Map() {
  if (onMapKey) onMapKey(*this);
}

void KeyInfo::Unmap(int i) {
  // Hands over the code held at the moment of the click, so the owner gets a code and not a
  // position.
  if (onUnmapKeycode) onUnmapKeycode(*this, Keycode(i));
}

void KeyInfo::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Ref("keyText", keyText);
  r.Ref("keycodeText1", keycodeText1);
  r.Ref("keycodeText2", keycodeText2);
  r.Ref("keycodeText3", keycodeText3);
  r.Ref("keycodeButton1", keycodeButton1);
  r.Ref("keycodeButton2", keycodeButton2);
  r.Ref("keycodeButton3", keycodeButton3);
  r.Ref("addMappingButton", addMappingButton);
  r.Ref("addMappingButtonParent", addMappingButtonParent);
  r.Handler("Map", &KeyInfo::Map);
  r.Handler("Unmap", &KeyInfo::Unmap);
}
