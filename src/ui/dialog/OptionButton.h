#pragma once
// An option button of a dialog page: its label, the reason shown beside it, its hot-key text and
// controller glyph. Outside popup mode a button answers the digit of its hot-key index plus one
// (main row and keypad, only for the first nine); in popup mode it answers Interact. The popup
// flag is one for all option buttons.

#include <string>

#include "engine/KeyCode.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace engine {
class Text;
}
class GamepadGlyph;

class OptionButton : public engine::Button {
 public:
  // Digits 1 to 9 are the only hot-keys a page's buttons can have.
  static constexpr int MAX_DIGIT_HOTKEYS = 9;

  engine::Ref<engine::Text> labelText;
  engine::Ref<engine::Text> hotkeyText;
  engine::Ref<engine::Text> whyText;
  engine::Ref<GamepadGlyph> hotkeyImage;
  static inline bool m_fPopup = false;
  int m_iHotkey = -1;
  int m_iGamepad = -1;
  bool anyKey = false;

  static bool popup() { return m_fPopup; }
  // Sets the shared flag and refreshes this button's hot-key text and glyph.
  void SetPopup(bool fPopup);

  std::string label() const;
  void SetLabel(const std::string& text);
  // The reason; shown only when not empty.
  void SetWhy(const std::string& text);
  std::string why() const;

  int hotkeyIndex() const { return m_iHotkey; }
  void SetHotkeyIndex(int i);
  int gamepadIndex() const { return m_iGamepad; }
  void SetGamepadIndex(int i);

  // The name of the hot-key shown between brackets.
  std::string hotkeyString() const;
  engine::KeyCode hotkeyCode() const { return static_cast<engine::KeyCode>(49 + m_iHotkey); }
  engine::KeyCode hotkeyAltCode() const { return static_cast<engine::KeyCode>(257 + m_iHotkey); }
  // Read from the dialog key class.
  bool wasHotkeyPressed() const;
  void Click() { onClick.Invoke(); }

  void UpdateHotkeyText();
  void UpdateGamepadGlyph();

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
  static void ResetStatics() { m_fPopup = false; }
};
