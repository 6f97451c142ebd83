/*
 * Keeps the new mark in step with the icon's flags: the setters and Update both go through
 * UpdateLabel, where new overrides unvisited.
 */
#include "menus/map/MapIcon.h"

#include <cmath>

#include "app/ClockState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void MapIcon::Awake() { m_tStart = ClockState::T(ClockState::Clock::Dialog); }

void MapIcon::UpdateLabel() {
  engine::GameObject* mark = newLabel.get();
  if (!mark) return;
  bool fOn = m_fIsUnvisited;
  if (m_fIsNew) {
    float period = newOnTime + newOffTime;
    if (period > 0) {
      // Only the fraction of the phase counts: with 0.5 on and 0.25 off, 0.6 s gives 0.8, past
      // 0.667, so off; 1.0 s gives 0.333, so on.
      double phase = (ClockState::T(ClockState::Clock::Dialog) - m_tStart) / period;
      fOn = phase - std::floor(phase) < newOnTime / period;
    } else {
      // Without a positive period there is nothing to divide by, so the mark stays on.
      fOn = true;
    }
  }
  // Update repeats this check, so the object is touched only on a change.
  if (mark->activeSelf() != fOn) mark->SetActive(fOn);
}

std::shared_ptr<engine::Sprite> MapIcon::sprite() const { return icon ? icon->sprite() : nullptr; }

void MapIcon::sprite(std::shared_ptr<engine::Sprite> s) {
  if (engine::Image* img = icon.get()) img->SetSprite(std::move(s));
}

std::string MapIcon::text() const { return label ? label->text() : std::string(); }

void MapIcon::text(const std::string& s) {
  if (engine::Text* t = label.get()) t->SetText(s);
}

void MapIcon::isNew(bool f) {
  m_fIsNew = f;
  UpdateLabel();
}

void MapIcon::isUnvisited(bool f) {
  m_fIsUnvisited = f;
  UpdateLabel();
}

void MapIcon::Reflect(engine::Reflector& r) {
  r.Ref("label", label);
  r.Ref("icon", icon);
  r.Ref("newLabel", newLabel);
  r.Field("newOnTime", newOnTime);
  r.Field("newOffTime", newOffTime);
  r.Handler("OnButton", &MapIcon::OnButton);
}
