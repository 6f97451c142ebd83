#pragma once
// The caption with the area's name (and a journal line) that slides up into view after an area
// has loaded, stays showTime seconds of the Dialog clock and slides back down.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class MWaa;

class TitleCard : public engine::Component {
 public:
  enum class State { Nil = 0, Off = 1, PrepareToShow = 2, SlideOn = 3, On = 4, SlideOff = 5 };

  static constexpr const char* WAA_TITLECARD_SCRIPT = "ui_titlecard";

  engine::Ref<engine::Text> waaName;
  engine::Ref<engine::Text> journalInfo;
  // The card's body; its height is the slide distance.
  engine::Ref<engine::RectTransform> content;
  // Interface units per second of the Dialog clock.
  float slideSpeed = 100;
  float showTime = 2;

  // An area load ended: shows the card for that area's record unless the load or a fight hides it.
  void OnWaaLoaded(MWaa* waa, bool fSuppressTitleCard);
  State state() const { return m_state; }
  void SetState(State state);
  // Moves the card one step toward goal; true when it arrived this step.
  bool FSlideToward(engine::Vec3 goal);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
  ~TitleCard() override;

 private:
  engine::Vec3 m_posOff;
  engine::Vec3 m_posOn;
  State m_state = State::Nil;
  double m_tState = 0;
  // Ends itself with the card, whatever services are installed by then.
  engine::Subscription m_loaded;
};
