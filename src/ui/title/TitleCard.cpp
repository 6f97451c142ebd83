/*
 * Runs the area caption as a small state machine on one object. A load event fills in the text and
 * enters PrepareToShow, where SetState measures the card and works out its two end positions;
 * Update then steps through sliding on, holding and sliding off. SetState also stamps the Dialog
 * time, from which the holding time is counted.
 */
#include "ui/title/TitleCard.h"

#include "app/ClockState.h"
#include "combat/CombatServices.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "render/RenderServices.h"
#include "script/MCommand.h"
#include "world/WaaServices.h"

using engine::Vec3;

void TitleCard::Reflect(engine::Reflector& r) {
  r.Ref("waaName", waaName);
  r.Ref("journalInfo", journalInfo);
  r.Ref("content", content);
  r.Field("slideSpeed", slideSpeed);
  r.Field("showTime", showTime);
}

void TitleCard::Awake() {
  m_loaded = WaaServices::Instance().SubscribeWaaLoaded(
      [this](MWaa* waa, bool fSuppressTitleCard) { OnWaaLoaded(waa, fSuppressTitleCard); });
}

void TitleCard::OnDestroy() { m_loaded.Reset(); }

TitleCard::~TitleCard() = default;

void TitleCard::OnWaaLoaded(MWaa* record, bool fSuppressTitleCard) {
  if (!record || fSuppressTitleCard || CombatServices::Instance().FIsCombatStateActive()) return;
  if (engine::Text* name = waaName.get()) {
    name->SetText(MCommand::MadlibString(record->GetString("name", std::string()).value_or(std::string())));
    name->gameObject().SetActive(true);
  }
  // The journal is not built yet: its line stays hidden.
  if (engine::Text* journal = journalInfo.get()) journal->gameObject().SetActive(false);
  SetState(State::PrepareToShow);
}

void TitleCard::SetState(State state) {
  // Only the first change of state samples the resting place. A later one can come in the middle
  // of a slide, when the current position is not the hidden one.
  if (m_state == State::Nil) m_posOff = transform().localPosition();
  m_state = state;
  m_tState = ClockState::T(ClockState::Clock::Dialog);
  if (state == State::PrepareToShow) {
    gameObject().SetActive(true);
    // The new text must be laid out on an active object before its height is read, or the slide
    // distance would belong to the previous text.
    engine::Canvas::ForceUpdateCanvases();
    float height = 0;
    if (engine::RectTransform* body = content.get()) {
      engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*body);
      height = body->rect().height;
    }
    m_posOn = m_posOff + Vec3{0, height, 0};
    transform().SetLocalPosition(m_posOff);
  } else if (state == State::Off) {
    gameObject().SetActive(false);
  }
}

bool TitleCard::FSlideToward(Vec3 goal) {
  const float step = ClockState::Dt(ClockState::Clock::Dialog) * slideSpeed;
  // While the Dialog clock stands still the card holds its place; this also keeps a zero distance
  // from being divided into a zero step below.
  if (step <= 0) return false;
  const Vec3 pos = transform().localPosition();
  const Vec3 d = goal - pos;
  const float dist = d.Length();
  // With a speed of 100 and a frame of 0.02 s the step is 2: a card 5 away goes to 3, then 1, then
  // lands exactly on the goal.
  if (dist < step) {
    transform().SetLocalPosition(goal);
    return true;
  }
  transform().SetLocalPosition(pos + d * (step / dist));
  return false;
}

void TitleCard::Update() {
  switch (m_state) {
    case State::Nil:
      SetState(State::Off);
      break;
    case State::PrepareToShow:
      // The slide waits until the fade is over and the world clock runs.
      if (!RenderServices::Instance().FIsFading() && ClockState::Dt(ClockState::Clock::World) > 0)
        SetState(State::SlideOn);
      break;
    case State::SlideOn:
      if (FSlideToward(m_posOn)) SetState(State::On);
      break;
    case State::On:
      if (ClockState::T(ClockState::Clock::Dialog) - m_tState >= showTime) SetState(State::SlideOff);
      break;
    case State::SlideOff:
      if (FSlideToward(m_posOff)) SetState(State::Off);
      break;
    case State::Off:
      break;
  }
}
