/*
 * Every unpaused Update derives the wanted screen from the area and the top game state, and
 * SetState rebuilds the button list when that screen changes. Direction keys then pick a new index
 * into the list, and confirm acts on the selected entry. The list, its neighbour records and the
 * index belong together: the list has to be rebuilt before SetMenuIndex points the label at an
 * entry. Buttons are held by reference, so an entry can turn null while its position in the list
 * stays.
 */
#include "ui/title/TitleScreenUI.h"

#include <cmath>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "app/states/GameStateMachine.h"
#include "app/states/ScreenStates.h"
#include "app/WorldTrackers.h"
#include "combat/CombatServices.h"
#include "data/keys/Key.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderComponent.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "render/RenderServices.h"
#include "world/WaaServices.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int ALIGN_UPPER_CENTER = 1;
constexpr int ALIGN_MIDDLE_LEFT = 3;

// Null while there is no application instance; callers have to check it.
GameStateMachine* StateMachine() { return Gulchward::instance ? &Gulchward::instance->state_machine() : nullptr; }

bool FTopIs(const char* name) {
  GameStateMachine* sm = StateMachine();
  GameState* top = sm ? sm->state() : nullptr;
  return top && top->name == name;
}

}  // namespace

void TitleScreenUI::Reflect(engine::Reflector& r) {
  r.Ref("saveStateMenu", saveStateMenu);
  r.Ref("showMenuButton", showMenuButton);
  r.Ref("clearSavesButton", clearSavesButton);
  r.Ref("selectButtonLabel", selectButtonLabel);
  r.Ref("backControlLegend", backControlLegend);
  r.Handler("Options", &TitleScreenUI::Options);
  r.Handler("OnBack", &TitleScreenUI::OnBack);
  r.Handler("ShowSaveStateMenu", &TitleScreenUI::ShowSaveStateMenu);
  r.Handler("HideSaveStateMenu", &TitleScreenUI::HideSaveStateMenu);
  r.Handler("ClearSaves", &TitleScreenUI::ClearSaves);
}

void TitleScreenUI::Awake() {
  for (auto* ref : {&saveStateMenu, &showMenuButton, &clearSavesButton})
    if (engine::GameObject* go = ref->get()) go->SetActive(false);
  // The legend group active now counts as this screen's own. Update ignores keys whenever another
  // group is active, so a menu opened on top does not also move this selection.
  m_ctrlgrp = ControlLegend::activeGroup();
  if (TrackWorldTransform* label = selectButtonLabel.get()) {
    label->screenOffset = {0, 0};
    label->screenOffsetAwayFromTarget = 27;
    if (auto* rt = label->GetComponent<engine::RectTransform>()) rt->SetPivot({0.5f, 0.5f});
  }
}

std::vector<engine::Transform*> TitleScreenUI::buttons() const {
  std::vector<engine::Transform*> out;
  // Destroyed buttons stay in the result as null, so positions still match selection().
  for (const auto& ref : m_aryXfmMenuButton) out.push_back(ref.get());
  return out;
}

void TitleScreenUI::Options() {
  GameStateMachine* sm = StateMachine();
  if (!sm) return;
  if (!sm->HasState("options")) {
    if (auto options = ScreenStates::Create("options")) sm->Push(options);
  } else if (FTopIs("options")) {
    sm->Pop("options");
  }
}

void TitleScreenUI::OnBack() {
  GameStateMachine* sm = StateMachine();
  if (!sm || !sm->HasState("create_character_waa")) return;
  SoundPlayer::Ricochet();
  CreatorServices& creator = CreatorServices::Instance();
  if (creator.FFindGallery(WaaServices::Instance().AreaObject()))
    creator.GalleryGoBack();
  else
    sm->Pop("create_character_waa");
}

void TitleScreenUI::Update() {
  if (ClockState::IsPaused(ClockState::Clock::World) || ControlLegend::activeGroup() != m_ctrlgrp) return;
  WaaServices& waa = WaaServices::Instance();
  // Idle covers a missing or loading area and all other top states. Passing through it empties the
  // list, so the buttons are collected afresh when the screen returns.
  State wanted = State::Idle;
  if (waa.FExists() && !waa.FIsLoadingOrGoingToLoad()) {
    if (FTopIs("title_waa"))
      wanted = State::Title;
    else if (FTopIs("create_character_waa"))
      wanted = State::CharacterCreation;
  }
  SetState(wanted);
  if ((m_state != State::Title && m_state != State::CharacterCreation) || m_aryXfmMenuButton.empty()) return;

  const auto& keys = Controls::player();
  Vec2 d{0, 0};
  if (keys.GetKeyDown(Key::UI_Up)) d = d + Vec2{0, 1};
  if (keys.GetKeyDown(Key::UI_Down)) d = d + Vec2{0, -1};
  if (keys.GetKeyDown(Key::UI_Left)) d = d + Vec2{-1, 0};
  if (keys.GetKeyDown(Key::UI_Right)) d = d + Vec2{1, 0};
  // Opposite keys pressed in the same frame cancel out and leave the selection alone.
  if (d.x != 0 || d.y != 0) {
    int i = IxfmBestInDirection(m_iXfm, d);
    if (i >= 0) SetMenuIndex(i);
  }
  const int c = static_cast<int>(m_aryXfmMenuButton.size());
  // A remembered index may lie past the end of a rebuilt list, or its button may be gone; both
  // count as nothing selected.
  engine::Transform* selected = m_iXfm >= 0 && m_iXfm < c ? m_aryXfmMenuButton[m_iXfm].get() : nullptr;
  bool fGamepad = false;
  if (selected && keys.GetKeyDownExtra(Key::UI_Confirm, fGamepad)) {
    isActingOnGamepadPress = fGamepad;
    // The action may destroy the button it was given, so the reference is asked again before the
    // automatic move.
    engine::Ref<engine::Transform> ref(selected);
    TryTriggerAction(*selected);
    if (engine::Transform* still = ref.get()) TryAutoNav(*still);
    isActingOnGamepadPress = false;
  } else if (keys.GetKeyDown(Key::Menus_CloseMenu) && m_state == State::CharacterCreation) {
    CreatorServices::Instance().GalleryGoBack();
  }
}

void TitleScreenUI::SetState(State state) {
  if (state == m_state) return;
  // Each screen remembers its own selection: leaving Title at index 2 and coming back later
  // selects 2 again. The old index must be stored before m_state changes. The state is used as an
  // index into four slots, so Max is not a valid argument.
  if (!Gulchward::SHOWFLOORDEMO) m_mpStateIxfm[static_cast<size_t>(m_state)] = m_iXfm;
  m_state = state;
  m_iXfm = Gulchward::SHOWFLOORDEMO ? 0 : m_mpStateIxfm[static_cast<size_t>(state)];
  UpdateGamepadMenuButtonList();
  SetMenuIndex(m_iXfm);
}

void TitleScreenUI::UpdateGamepadMenuButtonList() {
  m_aryXfmMenuButton.clear();
  m_mpXfmMb.clear();
  WaaServices& waa = WaaServices::Instance();
  engine::GameObject* area = waa.FExists() ? waa.AreaObject() : nullptr;
  if (!area) return;
  if (m_state == State::CharacterCreation) {
    for (const MenuButton& mb : CreatorServices::Instance().GalleryMenuButtons()) {
      if (!mb.button) continue;
      m_aryXfmMenuButton.emplace_back(mb.button);
      // Keyed by address for lookup only; the record supplies the neighbours that replace the
      // direction search.
      m_mpXfmMb[mb.button] = mb;
    }
    if (engine::GameObject* legend = backControlLegend.get()) legend->SetActive(true);
  } else if (m_state == State::Title) {
    CombatServices& combat = CombatServices::Instance();
    for (engine::Transform* sign : RenderServices::Instance().NamedSigns(*area)) {
      // A named sign that has no renderer and cannot be shot is not selectable.
      if (!sign->GetComponent<engine::RenderComponent>() && !combat.FHasShootable(sign->gameObject())) continue;
      m_aryXfmMenuButton.emplace_back(sign);
    }
    if (engine::GameObject* legend = backControlLegend.get()) legend->SetActive(false);
  }
}

const TitleScreenUI::MenuButton* TitleScreenUI::Record(const engine::Transform* xfm) const {
  auto it = m_mpXfmMb.find(xfm);
  return it == m_mpXfmMb.end() ? nullptr : &it->second;
}

int TitleScreenUI::IndexOf(const engine::Transform* xfm) const {
  // A destroyed entry also reads as null, so without this check a missing neighbour would match
  // it.
  if (!xfm) return -1;
  for (size_t i = 0; i < m_aryXfmMenuButton.size(); ++i)
    if (m_aryXfmMenuButton[i].get() == xfm) return static_cast<int>(i);
  return -1;
}

// The index is stored even when it points at nothing; only the label is hidden then.
void TitleScreenUI::SetMenuIndex(int i) {
  m_iXfm = i;
  TrackWorldTransform* label = selectButtonLabel.get();
  if (!label) return;
  engine::Transform* target =
      i >= 0 && i < static_cast<int>(m_aryXfmMenuButton.size()) ? m_aryXfmMenuButton[i].get() : nullptr;
  if (!target) {
    label->gameObject().SetActive(false);
    return;
  }
  label->gameObject().SetActive(true);
  label->targetTransform = &target->gameObject();
  if (m_state == State::CharacterCreation) {
    if (const MenuButton* mb = Record(target)) label->alignment = mb->left ? ALIGN_UPPER_CENTER : ALIGN_MIDDLE_LEFT;
  } else {
    label->alignment = ALIGN_MIDDLE_LEFT;
  }
}

int TitleScreenUI::IxfmBestInDirection(int current, Vec2 d) const {
  const int c = static_cast<int>(m_aryXfmMenuButton.size());
  if (c == 0) return current;
  // With nothing selected yet, any direction starts at the first button.
  if (current < 0) return 0;
  engine::Transform* cur = current < c ? m_aryXfmMenuButton[current].get() : nullptr;
  if (!cur) return current;
  // Gallery buttons go by their recorded neighbours alone. On a diagonal the horizontal part
  // decides, and a missing neighbour keeps the current selection.
  if (const MenuButton* mb = Record(cur)) {
    engine::Transform* next = nullptr;
    if (d.x > 0.1f)
      next = mb->right;
    else if (d.x < -0.1f)
      next = mb->left;
    else if (d.y > 0.1f)
      next = mb->up;
    else if (d.y < -0.1f)
      next = mb->down;
    int i = IndexOf(next);
    return i < 0 ? current : i;
  }
  const Vec3 p = cur->position();
  const Vec3 dir{d.x, d.y, 0};
  int iBest = -1;
  float fBest = 0;
  bool fBestAligned = false;
  Vec3 qBest;
  const bool fVertical = std::fabs(d.y) > std::fabs(d.x);
  for (int i = 0; i < c; ++i) {
    engine::Transform* xfm = m_aryXfmMenuButton[i].get();
    if (!xfm) continue;
    const Vec3 q = xfm->position();
    const Vec3 pq = q - p;
    // For a single key f is the distance forward and s the distance off that line. Pressing right
    // with a button 4 across and 6 up gives f = 4 and s = 6: within the limit of 8, so it
    // qualifies, but it is not aligned because 6 is not below 4.
    const float f = Vec3::Dot(dir, pq);
    // Also drops the current button itself, whose forward distance is 0.
    if (f < 1) continue;
    const float s = (pq - dir * f).Length();
    if (s > f * NAV_PERP_THRESH) continue;
    const bool fAligned = s < f;
    bool fWins = false;
    if (iBest < 0) {
      // An aligned button beats one that is not, whatever the distance. Between equals, one at
      // least 10 nearer wins: against a best of 30, 18 wins, 45 loses and 35 goes to the tie rule.
      fWins = true;
    } else if (fAligned != fBestAligned) {
      fWins = fAligned;
    } else if (f <= fBest - 10) {
      fWins = true;
    } else if (f > fBest + 10) {
      fWins = false;
    } else {
      // Near ties go to the leftmost button on vertical moves and to the topmost on horizontal
      // ones; on exact equality the later entry wins.
      fWins = fVertical ? q.x <= qBest.x : q.y >= qBest.y;
    }
    if (fWins) {
      iBest = i;
      fBest = f;
      fBestAligned = fAligned;
      qBest = q;
    }
  }
  return iBest;
}

void TitleScreenUI::TryTriggerAction(engine::Transform& button) {
  // The click is raised only when the fake shot was not taken, so one press does not act twice.
  if (CombatServices::Instance().FFakeShoot(button.gameObject())) return;
  if (auto* btn = button.GetComponent<engine::Button>()) btn->onClick.Invoke();
}

void TitleScreenUI::TryAutoNav(engine::Transform& button) {
  // Title signs have no record, so their selection stays put after the action.
  const MenuButton* mb = Record(&button);
  if (!mb) return;
  int i = IndexOf(mb->autoNav);
  if (i >= 0) SetMenuIndex(i);
}
