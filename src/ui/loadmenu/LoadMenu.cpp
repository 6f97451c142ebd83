/*
 * Builds the list of saved games and moves highlight, selection and scroll position over it. Awake
 * sorts the save ids and fills one slot per id, wiring its click and delete back to this menu. The
 * highlight is an index into the slot list and the selection a reference to a slot, so removing a
 * slot must repair both. Either one, when it moves to a slot, calls ScrollTo, which only records a
 * normalised target; Update then glides there, unless SnapToScrollTarget or Scroll ends the glide
 * first.
 */
#include "ui/loadmenu/LoadMenu.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "app/states/GameStateMachine.h"
#include "data/keys/Key.h"
#include "data/saves/SavedGame.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/loadmenu/LastSavedGameNameText.h"
#include "ui/loadmenu/LoadMenuItem.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// The game's culture (en-US) compares names.
int NCmpCulture(const std::string& a, const std::string& b) {
  // Built once, on the first comparison, and kept; if ICU cannot create it the pointer stays null
  // and names compare by bytes.
  static std::unique_ptr<icu::Collator> s_collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getUS(), status));
    return U_FAILURE(status) ? nullptr : std::move(c);
  }();
  if (s_collator) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = s_collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                 icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  }
  // Also reached when the collator finds the names equal, so two different strings do not tie.
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// The name part of an id: the name itself when the id holds one, else what follows "save-".
std::string StrSortName(const std::string& id) {
  if (auto name = LastSavedGameNameText::StrNameFromSaveid(id)) return *name;
  return id.size() > 5 ? id.substr(5) : std::string();
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The lower-left and upper-right corners of a rectangle in another rectangle's local space.
void CornersIn(const engine::RectTransform& rect, const engine::RectTransform& space, Vec2& lo, Vec2& hi) {
  Vec3 corners[4];
  rect.GetWorldCorners(corners);
  Vec3 a = space.transform().InverseTransformPoint(corners[0]);
  Vec3 b = space.transform().InverseTransformPoint(corners[2]);
  lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
  hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// The whole id settles equal names as text, not as numbers: save-Amy-10 comes before save-Amy-3.
void LoadMenu::SortSaveIds(std::vector<std::string>& ids) {
  std::stable_sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
    if (int c = NCmpCulture(StrSortName(a), StrSortName(b))) return c < 0;
    return NCmpCulture(a, b) < 0;
  });
}

void LoadMenu::Reflect(engine::Reflector& r) {
  r.Asset("itemPrefab", itemPrefab);
  r.Ref("contentParent", contentParent);
  r.Ref("scrollUpButton", scrollUpButton);
  r.Ref("scrollDownButton", scrollDownButton);
  r.Ref("contextControls", contextControls);
  r.Field("autoScrollSpeed", autoScrollSpeed);
  r.Event("onButton", onButton);
  r.Handler("ScrollUp", &LoadMenu::ScrollUp);
  r.Handler("ScrollDown", &LoadMenu::ScrollDown);
  r.Handler("Close", &LoadMenu::Close);
  r.Handler("OnButton", &LoadMenu::OnButton);
}

void LoadMenu::Awake() {
  // Remembered so FHandlesKeys can tell later whether another control group has taken over.
  m_ctrlgrp = ControlLegend::activeGroup();
  engine::RectTransform* content = contentParent.get();
  if (Gulchward::instance && itemPrefab && content) {
    std::vector<std::string> ids = SavedGame::AstrGetSaveFileList().value_or(std::vector<std::string>{});
    SortSaveIds(ids);
    for (const std::string& id : ids) {
      auto* item = engine::Instantiate<LoadMenuItem>(*itemPrefab, &content->transform(), false);
      if (!item) {
        engine::Log::Warning("LoadMenu: the slot template has no LoadMenuItem");
        break;
      }
      m_aryItem.emplace_back(item);
      // The click handler holds a Ref rather than the raw pointer; should the slot be gone,
      // SetSelected receives null and only clears the selection.
      engine::Ref<LoadMenuItem> ref(item);
      if (engine::Button* select = item->selectButton.get())
        select->onClick.Subscribe([this, ref] {
          SetSelected(ref.get());
          OnButton("back");
        });
      item->onDelete = [this](LoadMenuItem& slot) { DeleteSave(slot); };
      item->SetSelected(false);
      item->SetSave(id);
    }
  } else {
    // Without a game, template or content parent the slots already below this object are used;
    // they get no save id or click handler here.
    for (LoadMenuItem* item : GetComponentsInChildren<LoadMenuItem>(true)) {
      m_aryItem.emplace_back(item);
      item->onDelete = [this](LoadMenuItem& slot) { DeleteSave(slot); };
    }
  }
  if (content) m_scroll = content->GetComponentInParent<engine::ScrollRect>(true);
}

int LoadMenu::IndexOf(const LoadMenuItem* item) const {
  for (size_t i = 0; i < m_aryItem.size(); ++i)
    if (m_aryItem[i].get() == item) return static_cast<int>(i);
  return -1;
}

void LoadMenu::TrySelectSaveFile(const std::optional<std::string>& strSaveid) {
  if (!strSaveid) return;
  for (size_t i = 0; i < m_aryItem.size(); ++i) {
    LoadMenuItem* item = m_aryItem[i].get();
    if (!item || item->saveFile() != *strSaveid) continue;
    // ScrollTo measures the slots' places, so the layout has to be settled first. The snap comes
    // last because SetSelected and SetHighlight can both start a glide.
    if (engine::RectTransform* content = contentParent.get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    SetSelected(item);
    SetHighlight(static_cast<int>(i));
    SnapToScrollTarget();
    return;
  }
}

std::optional<std::string> LoadMenu::selected() const {
  if (LoadMenuItem* item = m_itemSelected.get()) return item->text();
  return std::nullopt;
}

void LoadMenu::OnButton(const std::string& strName) {
  SoundPlayer::ButtonClick();
  onButton.Invoke(strName);
}

// An index outside the list clears the highlight and is stored as given; the hint then returns to
// the menu, so destroying a slot does not take the hint with it. Passing the current index does
// nothing, so DeleteSave clears the highlight before setting an index that may now mean another
// slot.
void LoadMenu::SetHighlight(int i) {
  engine::RectTransform* hint = contextControls.get();
  if (i < 0 || i >= static_cast<int>(m_aryItem.size())) {
    m_iItemHighlight = i;
    if (hint) {
      hint->transform().SetParent(&transform(), false);
      hint->gameObject().SetActive(false);
    }
    return;
  }
  if (i == m_iItemHighlight) return;
  m_iItemHighlight = i;
  LoadMenuItem* item = m_aryItem[i].get();
  if (!item) return;
  if (hint) {
    hint->transform().SetParent(&item->transform(), false);
    hint->gameObject().SetActive(true);
  }
  ScrollTo(*item);
}

// Selecting also records the slot's save as the last saved game at once; null drops the selection
// but leaves that record as it was.
void LoadMenu::SetSelected(LoadMenuItem* item) {
  if (LoadMenuItem* previous = m_itemSelected.get()) previous->SetSelected(false);
  m_itemSelected = item;
  if (!item) return;
  item->SetSelected(true);
  SavedGame::SetLastSaved(item->saveFile());
  ScrollTo(*item);
}

void LoadMenu::ConfirmDeleteSave() {
  if (m_iItemHighlight < 0 || m_iItemHighlight >= static_cast<int>(m_aryItem.size())) return;
  if (LoadMenuItem* item = m_aryItem[m_iItemHighlight].get()) item->OnDelete();
}

// The order matters: the save is deleted first, then the hint leaves the slot, then the slot
// leaves the list, and the object is destroyed last. A selected slot passes the selection to the
// one now at its index, or to the new last one: removing index 2 of 3 gives min(2, 1) = 1.
// Otherwise the old highlight index is kept, clamped to the shorter list.
void LoadMenu::DeleteSave(LoadMenuItem& item) {
  const int i = IndexOf(&item);
  if (i < 0) return;
  // The slot goes only with its save: a failed delete keeps it and says so.
  if (!SavedGame::DeleteSaveFile(item.saveFile())) {
    engine::Log::Warning("LoadMenu: could not delete the saved game [" + item.saveFile() + "]");
    item.SetText("Could not delete this saved game:\n" + item.saveFile());
    return;
  }
  const int h = m_iItemHighlight;
  SetHighlight(-1);
  const bool fWasSelected = m_itemSelected.get() == &item;
  m_aryItem.erase(m_aryItem.begin() + i);
  const int c = static_cast<int>(m_aryItem.size());
  if (fWasSelected) {
    // Cleared first so that SetSelected does not touch the slot being removed.
    m_itemSelected = nullptr;
    if (c > 0) {
      const int iNew = std::min(i, c - 1);
      SetSelected(m_aryItem[iNew].get());
      SetHighlight(iNew);
    }
  } else if (c > 0) {
    SetHighlight(std::clamp(h, 0, c - 1));
  }
  item.transform().SetParent(nullptr, false);
  engine::Destroy(item.gameObject());
}

// Vertically, position 0 shows the bottom and 1 the top. The slot is fully in view while the
// position lies between b / H and a / H, and the present position moves only as far as that range.
// Without padding, content 1000 high, a view of 300 and a slot from 600 to 700 give H = 700 and a
// range of 400/700 to 600/700, so position 1 becomes about 0.857. Horizontally d, c and W do the
// same.
void LoadMenu::ScrollTo(LoadMenuItem& item) {
  engine::ScrollRect* scroll = m_scroll.get();
  engine::RectTransform* content = scroll ? scroll->content.get() : nullptr;
  engine::RectTransform* view = scroll ? scroll->viewRect() : nullptr;
  auto* slot = item.GetComponent<engine::RectTransform>();
  if (!content || !view || !slot) return;
  Vec2 lo, hi;
  CornersIn(*slot, *content, lo, hi);
  const engine::Rect rc = content->rect();
  const Vec2 sizeView{view->rect().width, view->rect().height};
  float a = lo.y - rc.y;
  float c = lo.x - rc.x;
  float b = a + (hi.y - lo.y) - sizeView.y;
  float d = c + (hi.x - lo.x) - sizeView.x;
  if (auto* group = content->GetComponent<engine::LayoutGroup>()) {
    const auto& pad = group->padding();
    a -= pad.top;
    b += pad.bottom;
    c -= pad.left;
    d += pad.right;
  }
  // The distance the content can travel; at zero or below it fits the view and that axis keeps its
  // position, which also avoids dividing by zero.
  const float H = rc.height - sizeView.y;
  const float W = rc.width - sizeView.x;
  Vec2 target = scroll->normalizedPosition();
  // The least move that shows the whole slot (its far edge first when it is larger than the view).
  if (H > 0) target.y = std::min(std::max(target.y, b / H), a / H);
  if (W > 0) target.x = std::min(std::max(target.x, d / W), c / W);
  m_vecScrollTarget = target;
  m_fScrollingToFocusedItem = true;
  m_uScrollingToFocusedItem = 0;
}

void LoadMenu::SnapToScrollTarget() {
  if (engine::ScrollRect* scroll = m_scroll.get()) scroll->SetNormalizedPosition(m_vecScrollTarget);
  m_fScrollingToFocusedItem = false;
}

// During a glide this is where it will end, so a step or an arrow's visibility is worked out from
// the final place rather than a passing one.
Vec2 LoadMenu::PosScrollNow() const {
  if (m_fScrollingToFocusedItem) return m_vecScrollTarget;
  engine::ScrollRect* scroll = m_scroll.get();
  return scroll ? scroll->normalizedPosition() : Vec2{0, 0};
}

// u counts slots, negative towards position 1. With 700 of travel, position 1 and a step of 70, u
// = 1 gives (700 - 70) / 700 = 0.9. The first slot's size stands for the others, and the jump ends
// a running glide.
void LoadMenu::Scroll(float u) {
  engine::ScrollRect* scroll = m_scroll.get();
  if (!scroll || m_aryItem.size() <= 1 || std::fabs(u) < 0.0001f) return;
  engine::RectTransform* content = scroll->content.get();
  engine::RectTransform* view = scroll->viewRect();
  LoadMenuItem* first = m_aryItem.front().get();
  auto* slot = first ? first->GetComponent<engine::RectTransform>() : nullptr;
  if (!content || !view || !slot) return;
  float step = 0;
  if (auto* vertical = content->GetComponent<engine::VerticalLayoutGroup>())
    step = slot->rect().height + vertical->spacing;
  else if (auto* horizontal = content->GetComponent<engine::HorizontalOrVerticalLayoutGroup>())
    step = slot->rect().width + horizontal->spacing;
  else
    step = slot->rect().width;
  const Vec2 p = PosScrollNow();
  const float E_y = content->rect().height - view->rect().height;
  const float E_x = content->rect().width - view->rect().width;
  Vec2 pos{E_x > 0 ? Clamp01((E_x * p.x - step * u) / E_x) : 0.0f, E_y > 0 ? Clamp01((E_y * p.y - step * u) / E_y) : 0.0f};
  scroll->SetNormalizedPosition(pos);
  m_fScrollingToFocusedItem = false;
}

// Keys count only while the control group from Awake is active, the Dialog clock runs and the top
// state is named load, so a differently named state pushed above the menu silences them.
bool LoadMenu::FHandlesKeys() const {
  if (ControlLegend::activeGroup() != m_ctrlgrp) return false;
  if (ClockState::IsPaused(ClockState::Clock::Dialog)) return false;
  if (!Gulchward::instance) return false;
  GameState* top = Gulchward::instance->state_machine().state();
  return top && top->name == "load";
}

void LoadMenu::Update() {
  if (FHandlesKeys()) {
    const int c = static_cast<int>(m_aryItem.size());
    // Gives the keys a starting slot on the first handled frame, and again whenever the index lies
    // outside the list.
    if (c > 0 && (m_iItemHighlight < 0 || m_iItemHighlight >= c)) SetHighlight(0);
    if (contextControls && c > 0) {
      const auto& keys = Controls::ui();
      if (keys.GetKeyDown(Key::UI_Up)) {
        SetHighlight(m_iItemHighlight <= 0 ? c - 1 : m_iItemHighlight - 1);
      } else if (keys.GetKeyDown(Key::UI_Down)) {
        SetHighlight(m_iItemHighlight >= c - 1 ? 0 : m_iItemHighlight + 1);
      } else if (keys.GetKeyDown(Key::UI_Confirm) && m_iItemHighlight >= 0 && m_iItemHighlight < c) {
        SetSelected(m_aryItem[m_iItemHighlight].get());
        OnButton("back");
      } else if (keys.GetKeyDown(Key::UI_Sort)) {
        ConfirmDeleteSave();
      }
    }
    if (m_fScrollingToFocusedItem) {
      m_uScrollingToFocusedItem += ClockState::Dt(ClockState::Clock::Dialog) * autoScrollSpeed;
      if (engine::ScrollRect* scroll = m_scroll.get()) {
        if (m_uScrollingToFocusedItem < 1) {
          Vec2 cur = scroll->normalizedPosition();
          // The fraction applies to the distance still left, so the glide closes in faster than
          // linearly: at progress 0.25, 0.5 and 0.75 the remainder is 0.75, 0.375 and about 0.094
          // of the start.
          scroll->SetNormalizedPosition(cur + (m_vecScrollTarget - cur) * m_uScrollingToFocusedItem);
        } else {
          // A long frame lands on the target rather than stopping short of it.
          SnapToScrollTarget();
        }
      } else {
        m_fScrollingToFocusedItem = false;
      }
    }
  }
  UpdateScrollButtons();
}

// An arrow shows only when more than 20 units remain in its direction: with 500 of travel,
// position 0.97 is 485, not below 480, so up is hidden. If the content fits the view, both are
// hidden.
void LoadMenu::UpdateScrollButtons() {
  engine::ScrollRect* scroll = m_scroll.get();
  if (m_aryItem.empty() || !scroll) return;
  engine::RectTransform* content = scroll->content.get();
  engine::RectTransform* view = scroll->viewRect();
  if (!content || !view) return;
  const bool fVertical = scroll->vertical;
  const float E = fVertical ? content->rect().height - view->rect().height : content->rect().width - view->rect().width;
  bool fUp = false, fDown = false;
  if (E > 0) {
    const Vec2 pos = PosScrollNow();
    const float p = fVertical ? pos.y : pos.x;
    fUp = E * p < E - 20;
    fDown = E * p > 20;
  }
  if (engine::GameObject* up = scrollUpButton.get(); up && up->activeSelf() != fUp) up->SetActive(fUp);
  if (engine::GameObject* down = scrollDownButton.get(); down && down->activeSelf() != fDown) down->SetActive(fDown);
}
