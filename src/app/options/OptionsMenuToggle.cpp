/*
 * Keeps a toggle and one boolean of the player record in step in both directions. UpdateVisible
 * reads the flag into the toggle, picks the tooltip key and hands the resulting state to SetState,
 * which applies visibility and interactability. OnValueChanged takes the other way, writing a
 * change to the record and announcing it through Options::onOptionsChanged. m_fUpdatingValue keeps
 * the first path from setting off the second.
 */
#include "app/options/OptionsMenuToggle.h"

#include "app/options/Options.h"
#include "app/sound/SoundPlayer.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

std::string OptionsMenuToggle::labelText() const { return label.get() ? label->text() : std::string(); }

void OptionsMenuToggle::SetLabelText(const std::string& text) {
  if (engine::Text* t = label.get()) t->SetText(text);
}

void OptionsMenuToggle::Awake() {
  Toggle::Awake();
  onValueChanged.Subscribe([this](bool on) { OnValueChanged(on); });
}

void OptionsMenuToggle::Start() {
  UpdateVisible();
  if (newSticker.get() && !flagName.empty()) {
    MPlayer& player = MPlayer::instance();
    // The option is marked as seen as soon as its sticker is shown, so a later Start that finds
    // the mark hides the sticker.
    if (player.FHasSeenOption(flagName)) {
      newSticker->SetActive(false);
    } else {
      newSticker->SetActive(true);
      player.SetHasSeenOption(flagName);
    }
  }
}

void OptionsMenuToggle::UpdateVisible() {
  MPlayer& player = MPlayer::instance();
  // An empty flagName hides the toggle even when always is set; always only waives the FHasOption
  // test.
  if (flagName.empty() || (!always && !player.FHasOption(flagName))) {
    SetState(State::Hidden);
    return;
  }
  // With invert set, a stored true shows as off (true != true is false) and a flag that reads
  // false shows as on.
  bool on = player.GetBool(flagName, false) != invert;
  m_fUpdatingValue = true;
  SetIsOnWithoutNotify(on);
  m_fUpdatingValue = false;
  m_tooltipKey = Options::isTitle ? titleTooltip : on ? checkedTooltip : uncheckedTooltip;
  // The title screen is tested first, so there the title field decides and combat is not looked
  // at.
  if (Options::isTitle)
    SetState(title ? State::Enabled : State::Disabled);
  else if (Options::isCombat)
    SetState(combat ? State::Enabled : State::Disabled);
  else
    SetState(State::Enabled);
}

void OptionsMenuToggle::SetState(State state) {
  // m_state starts as Nil, so the first call with a real state gets past this check.
  if (state == m_state) return;
  m_state = state;
  if (state == State::Hidden) {
    gameObject().SetActive(false);
    return;
  }
  bool enabled = state == State::Enabled;
  gameObject().SetActive(true);
  SetInteractable(enabled);
  if (engine::CanvasGroup* g = disableGroup.get()) g->interactable = enabled;
  if (engine::GameObject* overlay = disableOverlay.get()) overlay->SetActive(!enabled);
}

void OptionsMenuToggle::OnValueChanged(bool on) {
  if (m_fUpdatingValue || flagName.empty()) return;
  SoundPlayer::ButtonSelect();
  // Comparing with invert again undoes the swap made in UpdateVisible: with invert set, switching
  // the toggle on stores false.
  MPlayer::instance().SetBool(flagName, on != invert);
  m_tooltipKey = on ? checkedTooltip : uncheckedTooltip;
  ShowTooltipOnScreen(m_tooltipKey);
  Options::onOptionsChanged().Invoke();
}

void OptionsMenuToggle::ShowTooltipOnScreen(const std::string& key) {
  if (Options* screen = gameObject().GetComponentInParent<Options>()) screen->SetTooltip(key);
}

void OptionsMenuToggle::OnPointerEnter(engine::PointerEventData& e) {
  Toggle::OnPointerEnter(e);
  ShowTooltipOnScreen(m_tooltipKey);
}

void OptionsMenuToggle::OnPointerExit(engine::PointerEventData& e) {
  Toggle::OnPointerExit(e);
  ShowTooltipOnScreen({});
}

void OptionsMenuToggle::Reflect(engine::Reflector& r) {
  Toggle::Reflect(r);
  r.Field("flagName", flagName);
  r.Ref("label", label);
  r.Ref("newSticker", newSticker);
  r.Ref("disableGroup", disableGroup);
  r.Ref("disableOverlay", disableOverlay);
  r.Field("checkedTooltip", checkedTooltip);
  r.Field("uncheckedTooltip", uncheckedTooltip);
  r.Field("titleTooltip", titleTooltip);
  r.Field("invert", invert);
  r.Field("always", always);
  r.Field("title", title);
  r.Field("combat", combat);
}
