/*
 * Builds and drives a row of dials over one shared list of entries. Each Dial holds its own index,
 * but its listener calls NextValue here, which does the wrapping and picks the text. A single
 * number, m_iXfmSelected, covers the dials and, one past the last, the submit button. Update turns
 * keys into selection moves, dial steps or a button press, and Submit raises onSubmit, whose
 * listener can then read the values and indexes. The options, optionCount and defaults must be set
 * before Init.
 */
#include "ui/prompt/Dials.h"

#include <algorithm>

#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "data/text/TextExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/prompt/Dial.h"

namespace {

// The world centre of an object's rectangle (its position without one).
engine::Vec3 WorldCentre(engine::Transform& t) {
  // The rectangle's centre is in local coordinates and need not lie at the object's position, so
  // it is converted to world space.
  if (auto* rt = t.gameObject().GetComponent<engine::RectTransform>()) {
    engine::Vec2 c = rt->rect().center();
    return t.TransformPoint({c.x, c.y, 0});
  }
  return t.position();
}

}  // namespace

void Dials::Awake() {
  m_ctrlgrp = ControlLegend::activeGroup();
  engine::Transform* hint = controlPrompt.get();
  if (!hint || !hint->parent()) return;
  auto* layout = hint->parent()->gameObject().GetComponent<engine::LayoutElement>();
  if (!layout) return;
  // The hint's row gets the height of its tallest child: heights of 30 and 42 give 42. Children
  // without a rectangle don't count.
  float tallest = 0;
  for (engine::Transform* child : hint->children())
    if (auto* rt = child->gameObject().GetComponent<engine::RectTransform>()) tallest = std::max(tallest, rt->rect().height);
  layout->SetMinHeight(tallest);
}

void Dials::Init() {
  engine::Transform* parent = dialParent.get();
  engine::Button* button = submitButton.get();
  engine::Transform* buttonHolder = nullptr;
  if (parent) {
    // The loop runs over a copy, so removing children can't disturb it.
    std::vector<engine::Transform*> children = parent->children();
    for (engine::Transform* child : children) {
      // The submit button sits somewhere under the same parent as the dials; the child that holds
      // it must survive the clearing.
      if (button && button->transform().IsChildOf(*child)) {
        buttonHolder = child;
        continue;
      }
      // A destroyed object lives to the end of the frame, so it is switched off first to keep it
      // out of the layout rebuilt below.
      child->gameObject().SetActive(false);
      engine::Destroy(child->gameObject());
    }
  }
  m_aryDial.clear();

  // Negative means not measured yet; the first dial with a label sets the width for the rest.
  float minWidth = -1;
  for (int i = 0; i < optionCount && dialPrefab && parent; ++i) {
    engine::GameObject* go = engine::Instantiate(*dialPrefab, parent, false);
    Dial* dial = go ? go->GetComponent<Dial>() : nullptr;
    if (!dial) continue;
    m_aryDial.emplace_back(dial);
    dial->onValueChange = [this](int nCur, int dN, int& nOut, std::string& strOut) { NextValue(nCur, dN, nOut, strOut); };
    int index = 0;
    // With entries A, B, C and defaults holding only "C", dial 0 starts at index 2 and dial 1 at
    // 0.
    if (defaults && i < static_cast<int>(defaults->size())) {
      auto it = std::find(options.begin(), options.end(), (*defaults)[static_cast<size_t>(i)]);
      if (it != options.end()) index = static_cast<int>(it - options.begin());
    }
    // Comes after the listener is set, since SetIndex shows its text through it.
    dial->SetIndex(index);
    if (engine::Text* text = dial->label.get()) {
      auto* layout = text->GetComponent<engine::LayoutElement>();
      if (!layout) layout = text->gameObject().AddComponent<engine::LayoutElement>();
      // The same width for every dial: the widest entry.
      if (minWidth < 0) minWidth = options.empty() ? layout->minWidth() : TextExtensions::DxMax(*text, options);
      layout->SetMinWidth(minWidth);
    }
  }
  // The submit button stays to the right of the dials.
  if (buttonHolder) buttonHolder->SetAsLastSibling();
  // The dials must have their final places first, because SetSelected puts the hint at the centre
  // of the selected one.
  Relayout();
  SetSelected(0);
}

void Dials::Relayout() {
  if (auto* rt = GetComponent<engine::RectTransform>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
}

void Dials::SetSelected(int i) {
  int n = static_cast<int>(m_aryDial.size());
  // With three dials, 0 to 2 select a dial and 3 the button; a step right from 3 stays at 3.
  m_iXfmSelected = std::clamp(i, 0, n);
  engine::Transform* hint = controlPrompt.get();
  if (!hint) return;
  bool active = hint->gameObject().activeInHierarchy();
  // The hint has just become active, so its own layout is rebuilt once before it is placed.
  if (active && !m_fPromptActive) {
    if (auto* rt = hint->gameObject().GetComponent<engine::RectTransform>())
      engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
  }
  m_fPromptActive = active;
  engine::Transform* target = nullptr;
  if (m_iXfmSelected < n) {
    if (Dial* dial = m_aryDial[static_cast<size_t>(m_iXfmSelected)].get()) target = &dial->transform();
  } else if (engine::Button* button = submitButton.get()) {
    target = &button->transform();
  }
  if (!target) return;
  // Only x follows the target; the hint keeps its height and depth.
  engine::Vec3 pos = hint->position();
  pos.x = WorldCentre(*target).x;
  hint->SetPosition(pos);
}

void Dials::NextValue(int nCur, int dN, int& nOut, std::string& strOut) const {
  int n = static_cast<int>(options.size());
  // Also keeps the remainder below from dividing by zero.
  if (n == 0) {
    nOut = nCur + dN;
    strOut = std::to_string(nOut);
    return;
  }
  // The remainder keeps the sign of the dividend in C++: with 4 entries, a step of -1 from 0 gives
  // -1, which becomes 3, while +1 from 3 gives 0.
  int next = (std::clamp(nCur, 0, n) + dN) % n;
  if (next < 0) next += n;
  nOut = next;
  strOut = options[static_cast<size_t>(next)];
}

void Dials::Submit() { onSubmit.Invoke(); }

std::string Dials::text() const { return label.get() ? label.get()->text() : std::string(); }
void Dials::SetText(const std::string& description) {
  if (engine::Text* t = label.get()) t->SetText(description);
}

std::vector<std::string> Dials::currentValues() const {
  std::vector<std::string> values;
  for (const auto& ref : m_aryDial) {
    // A dial that is gone counts as -1 and yields an empty string, so the other values keep their
    // positions.
    int i = ref.get() ? ref.get()->value() : -1;
    values.push_back(i >= 0 && i < static_cast<int>(options.size()) ? options[static_cast<size_t>(i)] : std::string());
  }
  return values;
}

std::vector<int> Dials::currentIndexes() const {
  std::vector<int> indexes;
  for (const auto& ref : m_aryDial) indexes.push_back(ref.get() ? ref.get()->value() : 0);
  return indexes;
}

void Dials::Update() {
  if (ControlLegend::activeGroup() != m_ctrlgrp) return;
  const Controls::InputProxy& keys = Controls::dialog();
  // Left and right pressed in the same frame cancel out.
  int dx = (keys.GetKeyDown(Key::UI_Right) ? 1 : 0) - (keys.GetKeyDown(Key::UI_Left) ? 1 : 0);
  if (dx != 0) SetSelected(m_iXfmSelected + dx);
  int n = static_cast<int>(m_aryDial.size());
  // Worked out after the move, so the images and the up and down keys already follow the new
  // selection.
  bool onDial = m_iXfmSelected >= 0 && m_iXfmSelected < n;
  if (engine::GameObject* art = dialPromptImage.get()) art->SetActive(onDial);
  if (engine::GameObject* art = buttonPromptImage.get()) art->SetActive(!onDial);
  if (onDial) {
    Dial* dial = m_aryDial[static_cast<size_t>(m_iXfmSelected)].get();
    if (!dial) return;
    if (keys.GetKeyDown(Key::UI_Up)) dial->ChangeValue(1);
    if (keys.GetKeyDown(Key::UI_Down)) dial->ChangeValue(-1);
  } else if (m_iXfmSelected == n && keys.GetKeyDown(Key::UI_Confirm)) {
    if (engine::Button* button = submitButton.get()) button->Press();
  }
}

void Dials::Reflect(engine::Reflector& r) {
  r.Event("onSubmit", onSubmit);
  r.Asset("dialPrefab", dialPrefab);
  r.Ref("dialParent", dialParent);
  r.Ref("label", label);
  r.Ref("submitButton", submitButton);
  r.Ref("controlPrompt", controlPrompt);
  r.Ref("dialPromptImage", dialPromptImage);
  r.Ref("buttonPromptImage", buttonPromptImage);
  r.Field("options", options);
  r.Field("optionCount", optionCount);
  r.Handler("Submit", &Dials::Submit);
}
