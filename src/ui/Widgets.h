#pragma once
// Small interface widgets that screen templates are made of: a number as digit pictures, a
// dropdown and a scroll view with fixed settings, click, scroll and press-and-hold detectors,
// slider steps, a caret fix for input fields, a menu that forwards button names, and two
// components without lasting behaviour.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

// A number of 0 or more as digit pictures, most significant first, with a separator every three
// digits: templates 0 to 9 are the digits, template 10 the separator.
class DigitSprites : public engine::Component {
 public:
  std::vector<engine::TemplateHandle> digits;
  int number() const { return m_n; }
  void SetNumber(int n);
  void UpdateDigits();
  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::vector<std::string> m_digitNames;
  int m_n = 0;
};

class GulDropdown : public engine::Dropdown {
 public:
  // The open list's object (the first canvas among the children), or none while closed.
  engine::GameObject* dropdown() const;
  void Show() override;
  void UpdatePopupCanvas();

 protected:
  engine::GameObject* CreateBlocker(engine::Canvas& rootCanvas) override;
};

class GulScrollRect : public engine::ScrollRect {
 public:
  static constexpr float SCROLL_SENSITIVITY = 50.0f;
  void Awake() override;
};

class ClickDetector : public engine::Component, public engine::IPointerClickHandler {
 public:
  engine::Event<> onClick;
  void OnPointerClick(engine::PointerEventData& e) override;
  void Reflect(engine::Reflector& r) override;
};

class ScrollDetector : public engine::Component, public engine::IScrollHandler {
 public:
  engine::Event<engine::Vec2, engine::Vec2> onScroll;  // scroll delta, pointer position
  void OnScroll(engine::PointerEventData& e) override;
  void Reflect(engine::Reflector& r) override;
};

// A button that, while held, repeats: first after RepeatStartTime seconds of real time, then every
// RepeatInterval, each scheduled from the frame the previous one fired. Times are kept and added
// in single precision, so a repeat due on the frame time itself fires on that frame.
class RepeatingButton : public engine::Button {
 public:
  float RepeatStartTime = 1.0f;
  float RepeatInterval = 0.25f;
  engine::Event<> onRepeat;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnEnable() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  float m_tNextRepeat = -1;
};

class SliderShim : public engine::Component {
 public:
  void Start() override;
  void Increment();
  void Decrement();
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::Slider> m_slider;
};

// Moves the input field's caret child (named after the object + " Input Caret") by an offset,
// the first time the field is selected while the caret exists.
class InputCaretFixer : public engine::Component, public engine::ISelectHandler {
 public:
  engine::Vec2 offset;
  bool alreadyFixed() const { return m_fAlreadyFixed; }
  void OnSelect() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool m_fAlreadyFixed = false;
};

class BasicMenu : public engine::Component {
 public:
  std::function<void(const std::string&)> onButton;
  void OnButton(std::string name);
  void Reflect(engine::Reflector& r) override;
};

class HideUI : public engine::Component {};

class ReloadingSpinner : public engine::Component {
 public:
  float spinSpeed = 1;
  float fadeRate = 4;
  engine::Ref<engine::CanvasGroup> fadeGroup;
  engine::Ref<engine::Text> statusText;
  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};
