#pragma once
// Key and controller navigation over the shootable buttons of the title area (its swinging
// signs) and of the character creator's gallery: a selection moved by direction keys (a cone
// search, or the gallery's own neighbours), a label that follows it on screen, and a fake shot
// on confirm, so the sign or target reacts as if hit. Also the options and back buttons.

#include <array>
#include <map>
#include <vector>

#include "app/WorldTrackers.h"
#include "combat/CreatorServices.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class TitleScreenUI : public engine::Component {
 public:
  enum class State { Nil = 0, Idle = 1, Title = 2, CharacterCreation = 3, Max = 4 };
  using MenuButton = CreatorServices::MenuButton;

  // Largest ratio of sideways to forward distance in the direction search.
  static constexpr float NAV_PERP_THRESH = 2;

  engine::Ref<engine::GameObject> saveStateMenu;
  engine::Ref<engine::GameObject> showMenuButton;
  engine::Ref<engine::GameObject> clearSavesButton;
  engine::Ref<TrackWorldTransform> selectButtonLabel;
  engine::Ref<engine::GameObject> backControlLegend;
  // True only while a confirm press from a controller is acted on.
  bool isActingOnGamepadPress = false;

  // Pushes the options state unless one is on the stack; pops it when it is on top.
  void Options();
  // Out of character creation: the gallery's step back, else the creation state pops.
  void OnBack();
  void ShowSaveStateMenu() {}
  void HideSaveStateMenu() {}
  void ClearSaves() {}

  State state() const { return m_state; }
  int selection() const { return m_iXfm; }
  // The buttons of the current screen, in discovery order (none for a destroyed one).
  std::vector<engine::Transform*> buttons() const;
  void SetState(State state);
  void SetMenuIndex(int i);
  // The index of the best button from current in direction d; -1 when none qualifies.
  int IxfmBestInDirection(int current, engine::Vec2 d) const;
  void TryTriggerAction(engine::Transform& button);
  void TryAutoNav(engine::Transform& button);

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void UpdateGamepadMenuButtonList();
  const MenuButton* Record(const engine::Transform* xfm) const;
  int IndexOf(const engine::Transform* xfm) const;

  std::vector<engine::Ref<engine::Transform>> m_aryXfmMenuButton;
  std::map<const engine::Transform*, MenuButton> m_mpXfmMb;
  int m_iXfm = -1;
  int m_ctrlgrp = -1;
  State m_state = State::Nil;
  std::array<int, 4> m_mpStateIxfm{0, 0, 0, 0};
};
