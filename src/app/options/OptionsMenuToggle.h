#pragma once
// A toggle of the options screen bound to one player flag, made from the game-option table: it
// shows the flag (inverted on request), hides itself while the option is locked, and is greyed
// out where the option does not apply (on the title screen, in a fight).

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Button.h"

class OptionsMenuToggle : public engine::Toggle {
 public:
  enum class State : int32_t { Nil = 0, Hidden = 1, Enabled = 2, Disabled = 3 };

  std::string flagName;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::GameObject> newSticker;
  engine::Ref<engine::CanvasGroup> disableGroup;
  engine::Ref<engine::GameObject> disableOverlay;

  // Tooltip keys ("literal:" + text, or another key the tooltip resolver knows).
  std::string checkedTooltip, uncheckedTooltip, titleTooltip;
  bool invert = false, always = false, title = false, combat = false;

  std::string labelText() const;
  void SetLabelText(const std::string& text);
  // The key the toggle's tooltip shows now.
  const std::string& tooltipKey() const { return m_tooltipKey; }
  State state() const { return m_state; }

  void UpdateVisible();
  void SetState(State state);

  void Awake() override;
  void Start() override;
  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;
  void Reflect(engine::Reflector& r) override;

 private:
  void OnValueChanged(bool on);
  void ShowTooltipOnScreen(const std::string& key);

  State m_state = State::Nil;
  bool m_fUpdatingValue = false;
  std::string m_tooltipKey;
};
