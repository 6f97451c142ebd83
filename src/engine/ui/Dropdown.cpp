/*
 * Shows one choice out of a list of options and opens a popup to change it. Show copies the
 * template, fills it with one toggle per option and puts a transparent full-screen button behind
 * it; picking an item or clicking outside leads to Hide, which removes both. The references to the
 * open list and blocker are the open state, so Show does nothing while a list exists. Value
 * changes made through Set update the caption before listeners hear of them.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void Dropdown::Set(int v, bool notify) {
  // Out-of-range values are pulled in, not refused: with three options, 7 becomes 2 and -1 becomes
  // 0. An empty list is handled apart because clamp needs its upper bound at or above the lower
  // one.
  v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (v == m_value) return;
  m_value = v;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(m_value);
}

void Dropdown::RefreshShownValue() {
  // The index is checked here because Reflect reads m_value without clamping it.
  if (Text* t = captionText.get())
    t->SetText(m_value >= 0 && m_value < static_cast<int>(options.size()) ? options[static_cast<size_t>(m_value)].text : "");
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}
// The value goes back to 0 without raising onValueChanged.
void Dropdown::ClearOptions() {
  options.clear();
  m_value = 0;
  RefreshShownValue();
}

GameObject* Dropdown::CreateDropdownList(GameObject& templateObject) {
  GameObject* list = Instantiate(templateObject, &transform());
  list->SetName("Dropdown List");
  return list;
}

// Catches clicks outside the list. It stretches over the root canvas and sorts one step below the
// list, so it covers the rest of that canvas but not the items.
GameObject* Dropdown::CreateBlocker(Canvas& root) {
  GameObject* blocker = GameObject::Create("Blocker", &root.transform());
  auto* rt = blocker->AddComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  rt->SetAnchoredPosition({0, 0});
  auto* canvas = blocker->AddComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingLayerID = root.sortingLayerID;
  canvas->sortingOrder = LIST_SORTING_ORDER - 1;
  auto* g = blocker->AddComponent<Graphic>();
  // Fully transparent, so Render skips it, yet it remains in the draw list and keeps its hit area.
  g->SetColor({0, 0, 0, 0});
  auto* b = blocker->AddComponent<Button>();
  b->transition = Selectable::Transition::None;
  b->navigation.mode = Navigation::Mode::None;
  b->onClick.Subscribe([this] { Hide(); });
  return blocker;
}

void Dropdown::Show() {
  if (!isActiveAndEnabled() || !IsInteractable() || m_list.get()) return;
  RectTransform* tmpl = templateRect.get();
  if (!tmpl) return;
  GameObject* list = CreateDropdownList(tmpl->gameObject());
  if (!list) return;
  m_list = Ref<GameObject>(list);
  auto* canvas = list->GetComponent<Canvas>();
  if (!canvas) canvas = list->AddComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = LIST_SORTING_ORDER;
  // OnEnable keeps the template inactive, so the copy has to be switched on.
  list->SetActive(true);
  // One copy of the template's item per option.
  Toggle* item = list->GetComponentInChildren<Toggle>(true);
  if (item) {
    GameObject& itemGo = item->gameObject();
    Transform* parent = itemGo.transform().parent();
    for (size_t i = 0; i < options.size(); ++i) {
      GameObject* copy = Instantiate(itemGo, parent);
      copy->SetName("Item " + std::to_string(i) + ": " + options[i].text);
      copy->SetActive(true);
      if (Text* label = copy->GetComponentInChildren<Text>(true)) label->SetText(options[i].text);
      auto* t = copy->GetComponent<Toggle>();
      // Set before the subscription and without notifying, so marking the current item does not
      // count as a pick.
      t->SetIsOnWithoutNotify(static_cast<int>(i) == m_value);
      int index = static_cast<int>(i);
      // The index is captured by value, one per item. The new state is ignored, so a click that
      // switches the current item off also picks it and closes the list.
      t->onValueChanged.Subscribe([this, index](bool) { OnSelectItem(index); });
      if (static_cast<int>(i) == m_value) t->Select();
    }
    // Hidden only after the loop has copied it; each copy was activated on its own.
    itemGo.SetActive(false);
  }
  Canvas* root = canvas->rootCanvas();
  // Without an enclosing canvas the list is its own root, and no blocker is made.
  if (root && root != canvas) m_blocker = Ref<GameObject>(CreateBlocker(*root));
  // Lays out the new objects now instead of at the next drawing.
  Canvas::ForceUpdateCanvases();
}

void Dropdown::Hide() {
  if (GameObject* list = m_list.get()) {
    // Walk leaves out inactive objects, so the list drops out of drawing at once, whenever the
    // destruction itself takes place.
    list->SetActive(false);
    Destroy(list);
  }
  if (GameObject* blocker = m_blocker.get()) {
    blocker->SetActive(false);
    Destroy(blocker);
  }
  // Cleared so that Show can open a new list.
  m_list = {};
  m_blocker = {};
  // Selection returns to the dropdown, except when it is closing because it was disabled.
  if (isActiveAndEnabled()) Select();
}

void Dropdown::OnSelectItem(int index) {
  SetValue(index);
  Hide();
}

void Dropdown::OnPointerClick(PointerEventData&) { Show(); }
void Dropdown::OnSubmit() { Show(); }
void Dropdown::OnCancel() { Hide(); }

void Dropdown::OnEnable() {
  Selectable::OnEnable();
  if (RectTransform* t = templateRect.get()) t->gameObject().SetActive(false);
  RefreshShownValue();
}
void Dropdown::OnDisable() {
  Selectable::OnDisable();
  if (m_list.get()) Hide();
}

void Dropdown::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Ref("template", templateRect);
  r.Ref("captionText", captionText);
  r.Field("value", m_value);
  r.List("options", options, [](Reflector& r, OptionData& o) {
    r.Field("text", o.text);
    r.Asset("image", o.image);
  });
  r.Event("onValueChanged", onValueChanged);
  r.Handler("Show", &Dropdown::Show);
  r.Handler("Hide", &Dropdown::Hide);
}

}  // namespace engine
