/*
 * Keeps an option button's visible hints in step with the input it answers. The setters store an
 * index or the shared popup flag and then rebuild the hot-key text or the glyph, while
 * wasHotkeyPressed reads the same fields when input is polled. A change to the key rules must
 * therefore be made on both the display and the polling side.
 */
#include "ui/dialog/OptionButton.h"

#include "app/input/Controls.h"
#include "app/input/GamepadGlyph.h"
#include "app/input/HotkeySprites.h"
#include "data/keys/KeyExtensions.h"
#include "data/keys/KeyMapping.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/ui/Text.h"

using engine::KeyCode;

namespace {
// The popup flag is static and outlives any one button, so a reset has to put it back to false.
const bool s_registeredReset = engine::Resets::Register(&OptionButton::ResetStatics);
}  // namespace

// The flag changes for all buttons but the refresh reaches this one alone; another button's hints
// follow when its own update methods run.
void OptionButton::SetPopup(bool fPopup) {
  m_fPopup = fPopup;
  UpdateHotkeyText();
  UpdateGamepadGlyph();
}

std::string OptionButton::label() const { return labelText ? labelText->text() : std::string(); }

void OptionButton::SetLabel(const std::string& text) {
  if (labelText) labelText->SetText(text);
}

void OptionButton::SetWhy(const std::string& text) {
  if (!whyText) return;
  whyText->SetText(text);
  whyText->gameObject().SetActive(!text.empty());
}

// A hidden reason reads as empty, whatever text the object still holds.
std::string OptionButton::why() const {
  return whyText && whyText->gameObject().activeSelf() ? whyText->text() : std::string();
}

void OptionButton::SetHotkeyIndex(int i) {
  m_iHotkey = i;
  UpdateHotkeyText();
}

void OptionButton::SetGamepadIndex(int i) {
  m_iGamepad = i;
  UpdateGamepadGlyph();
}

std::string OptionButton::hotkeyString() const {
  KeyCode code = m_fPopup ? KeyMapping::Keycode(Key::Interact, 0) : hotkeyCode();
  if (code == KeyCode::Period) return ".";
  // Digit codes of the main row and the keypad are shown as a bare digit: index 2 gives code 49 +
  // 2 = 51, shown as 3. Other codes, possible in popup mode through the Interact binding, take
  // their name from KeyExtensions.
  int n = static_cast<int>(code);
  if (n >= 48 && n <= 57) return std::to_string(n - 48);
  if (n >= 256 && n <= 265) return std::to_string(n - 256);
  return KeyExtensions::Str(code);
}

void OptionButton::UpdateHotkeyText() {
  if (!hotkeyText) return;
  // Past the ninth button the codes would run into unrelated keys: such a button has no hot-key.
  bool shown = m_iHotkey >= 0 && (m_fPopup || m_iHotkey < MAX_DIGIT_HOTKEYS);
  hotkeyText->gameObject().SetActive(shown);
  if (shown) hotkeyText->SetText("[" + hotkeyString() + "]");
}

void OptionButton::UpdateGamepadGlyph() {
  if (hotkeyImage) hotkeyImage->SetSprite(HotkeySprites::SpriteForIndex(m_iGamepad, m_fPopup));
}

bool OptionButton::wasHotkeyPressed() const {
  const Controls::InputProxy& keys = Controls::dialog();
  // The controller tests come before the digit range check, so a button without a digit hot-key
  // can still answer them. The second controller button counts in popup mode only.
  if (m_iGamepad == 0 && keys.GetKeyDown(Key::Dialog_Button_1)) return true;
  if (m_fPopup && m_iGamepad == 1 && keys.GetKeyDown(Key::Dialog_Button_2)) return true;
  if (m_fPopup) return keys.GetKeyDown(Key::Interact);
  // Index -1 would give code 48, the digit 0, and index 9 would give 58, past the digits.
  if (m_iHotkey < 0 || m_iHotkey >= MAX_DIGIT_HOTKEYS) return false;
  return keys.GetKeycodeDown(hotkeyCode()) || keys.GetKeycodeDown(hotkeyAltCode());
}

void OptionButton::Awake() {
  engine::Button::Awake();
  if (whyText) whyText->gameObject().SetActive(false);
}

void OptionButton::Reflect(engine::Reflector& r) {
  engine::Button::Reflect(r);
  r.Ref("labelText", labelText);
  r.Ref("hotkeyText", hotkeyText);
  r.Ref("whyText", whyText);
  r.Ref("hotkeyImage", hotkeyImage);
  r.Field("m_iHotkey", m_iHotkey);
  r.Field("m_iGamepad", m_iGamepad);
  r.Field("anyKey", anyKey);
}
