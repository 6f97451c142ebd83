/*
 * Builds digit pictures from templates and adapts engine controls and pointer events so that
 * screen templates can wire them by name through Reflect. The digit row is rebuilt whole from the
 * stored number, using templates that Awake loads. The dropdown puts its popup and its blocker on
 * the root canvas's sorting layer. The repeating button keeps one due time, which pressing,
 * releasing and enabling set and Update tests.
 */
#include "ui/Widgets.h"

#include "app/assets/PrefabLoader.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

// ---- DigitSprites ----

void DigitSprites::SetNumber(int n) {
  // An unchanged number costs no rebuild, so after a change to the templates alone UpdateDigits
  // has to be called directly.
  if (n == m_n) return;
  m_n = n;
  UpdateDigits();
}

void DigitSprites::Awake() {
  // Templates already put into digits from code win over the reflected names.
  if (digits.empty() && !m_digitNames.empty())
    for (const std::string& name : m_digitNames) digits.push_back(PrefabLoader::Load(name));
  if (m_n != 0) {
    m_n = 0;
    UpdateDigits();
  }
}

// Throws away the old pictures and builds the row anew from m_n. The value is widened before it is
// negated, because the lowest int has no positive counterpart in int.
void DigitSprites::UpdateDigits() {
  while (transform().childCount() > 0) {
    Transform* child = transform().GetChild(0);
    // Detaching lowers childCount at once. Destroy alone leaves the object in place until the end
    // of the frame, and this loop would not end.
    child->SetParent(nullptr);
    Destroy(&child->gameObject());
  }
  // A short template list gives an empty handle here instead of a read past its end; that position
  // is then skipped with a warning.
  auto at = [&](int i) { return static_cast<size_t>(i) < digits.size() ? digits[static_cast<size_t>(i)] : nullptr; };
  std::vector<TemplateHandle> list;
  // Below 0 there is no minus picture: the digits of the magnitude are shown.
  long long v = m_n < 0 ? -static_cast<long long>(m_n) : m_n;
  // Zero is handled apart as the single digit template 0.
  if (v == 0) {
    list.push_back(at(0));
  } else {
    // Digits come out lowest first, and a separator goes in before every third one: 1234 gives 4,
    // 3, 2, separator, 1, which the reversed walk below shows as 1, separator, 2, 3, 4. The test
    // on v stops before a leading separator, so 999 gets none.
    for (int i = 0;; ++i) {
      if (i > 0 && i % 3 == 0) list.push_back(at(10));
      list.push_back(at(static_cast<int>(v % 10)));
      if (v <= 9) break;
      v /= 10;
    }
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (*it) {
      Instantiate(**it, &transform(), false);
    } else {
      Log::Warning("DigitSprites on [" + name() + "] lacks a digit template");
    }
  }
}

void DigitSprites::Reflect(Reflector& r) {
  r.Field("digits", m_digitNames);
  r.Field("m_n", m_n);
  r.Handler("SetNumber", &DigitSprites::SetNumber);
}

// ---- GulDropdown ----

GameObject* GulDropdown::dropdown() const {
  for (Transform* child : transform().children())
    if (auto* c = child->gameObject().GetComponentInChildren<Canvas>()) return &c->gameObject();
  return nullptr;
}

void GulDropdown::Show() {
  // The base call comes first because it opens the list whose canvas is adjusted next.
  Dropdown::Show();
  UpdatePopupCanvas();
}

void GulDropdown::UpdatePopupCanvas() {
  GameObject* go = dropdown();
  Canvas* c = go ? go->GetComponent<Canvas>() : nullptr;
  // A closed list has no canvas to adjust, and a root canvas has no other root to copy from.
  if (!c || c->isRootCanvas()) return;
  if (Canvas* root = c->rootCanvas()) c->sortingLayerID = root->sortingLayerID;
}

GameObject* GulDropdown::CreateBlocker(Canvas& rootCanvas) {
  GameObject* blocker = Dropdown::CreateBlocker(rootCanvas);
  if (Canvas* c = blocker ? blocker->GetComponent<Canvas>() : nullptr) c->sortingLayerID = rootCanvas.sortingLayerID;
  return blocker;
}

// ---- GulScrollRect, detectors ----

void GulScrollRect::Awake() {
  // Replaces whatever sensitivity was set before, ahead of the base class's own setup.
  scrollSensitivity = SCROLL_SENSITIVITY;
  ScrollRect::Awake();
}

void ClickDetector::OnPointerClick(PointerEventData& e) {
  // Letting go at the end of a drag does not count as a click.
  if (!e.dragging) onClick();
}
void ClickDetector::Reflect(Reflector& r) { r.Event("onClick", onClick); }

void ScrollDetector::OnScroll(PointerEventData& e) { onScroll(e.scrollDelta, e.position); }
void ScrollDetector::Reflect(Reflector& r) { r.Event("onScroll", onScroll); }

// ---- RepeatingButton ----

void RepeatingButton::OnPointerDown(PointerEventData& e) {
  Button::OnPointerDown(e);
  m_tNextRepeat = static_cast<float>(Time::unscaledTime()) + RepeatStartTime;
}
void RepeatingButton::OnPointerUp(PointerEventData& e) {
  Button::OnPointerUp(e);
  m_tNextRepeat = -1;
}
void RepeatingButton::OnEnable() {
  Button::OnEnable();
  // Drops a repeat left over from a press that was cut short by disabling; a negative time means
  // nothing is due.
  m_tNextRepeat = -1;
}
void RepeatingButton::Update() {
  Button::Update();
  float now = static_cast<float>(Time::unscaledTime());
  if (m_tNextRepeat < 0 || now < m_tNextRepeat) return;
  // The next time is set before the listeners run, so a listener that cancels the repeat is not
  // overruled. With the defaults, a press at 10.0 is due at 11.0; if that frame comes at 11.1, the
  // next is due at 11.35. A long frame fires once, without catching up.
  m_tNextRepeat = now + RepeatInterval;
  onRepeat();
}
void RepeatingButton::Reflect(Reflector& r) {
  Button::Reflect(r);
  r.Field("RepeatStartTime", RepeatStartTime);
  r.Field("RepeatInterval", RepeatInterval);
  r.Event("onRepeat", onRepeat);
}

// ---- SliderShim, InputCaretFixer, BasicMenu, ReloadingSpinner ----

void SliderShim::Start() { m_slider.reset(GetComponent<Slider>()); }
void SliderShim::Increment() {
  // Steps by 1 but stops at the end: 9.5 with a maximum of 10 becomes 10. Before Start has found
  // the slider nothing happens.
  if (Slider* s = m_slider.get()) s->SetValue(std::min(s->value() + 1, s->maxValue()));
}
void SliderShim::Decrement() {
  if (Slider* s = m_slider.get()) s->SetValue(std::max(s->value() - 1, s->minValue()));
}
void SliderShim::Reflect(Reflector& r) {
  r.Handler("Increment", &SliderShim::Increment);
  r.Handler("Decrement", &SliderShim::Decrement);
}

void InputCaretFixer::OnSelect() {
  if (m_fAlreadyFixed) return;
  for (Transform* child : transform().children()) {
    // The flag is set only once the caret is found, so a selection that comes before the caret
    // exists leaves the fix for a later one.
    if (child->gameObject().name() != name() + " Input Caret") continue;
    Vec3 p = child->localPosition();
    child->SetLocalPosition({p.x + offset.x, p.y + offset.y, p.z});
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) rt->AdoptTransformPosition();
    m_fAlreadyFixed = true;
    return;
  }
}
void InputCaretFixer::Reflect(Reflector& r) { r.Field("offset", offset); }

void BasicMenu::OnButton(std::string name) {
  // Calling an empty std::function throws, so a menu without a callback ignores its buttons.
  if (onButton) onButton(name);
}
void BasicMenu::Reflect(Reflector& r) { r.Handler("OnButton", &BasicMenu::OnButton); }

void ReloadingSpinner::Awake() {
  if (CanvasGroup* g = fadeGroup.get()) Destroy(&g->gameObject());
}
void ReloadingSpinner::Reflect(Reflector& r) {
  r.Field("spinSpeed", spinSpeed);
  r.Field("fadeRate", fadeRate);
  r.Ref("fadeGroup", fadeGroup);
  r.Ref("statusText", statusText);
}
