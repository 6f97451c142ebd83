/*
 * Edits a UTF-8 string through a caret index counted in code points, so each edit decodes the
 * text, changes it and encodes it again. Activation starts SDL text input and sets the focus flag;
 * while that is set, OnUpdateSelected applies the frame's pressed keys and then its typed text.
 * Edits that notify end in Changed, which refreshes the label, placeholder and caret before
 * telling listeners. Return, Escape, deselection and disabling all end the edit through
 * DeactivateInputField.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
// One element per code point, so sizes and indices here match m_caret; "é" typed as a single code
// point is two bytes but one element.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += NextCodePoint(s, i);
  return out;
}
std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) AppendUtf8(out, cp);
  return out;
}
}  // namespace

// Setting the text already held returns early, without an event or a caret move. The limit cuts by
// code points: with a limit of 3, "héllo" becomes "hél", and the caret goes to the end.
void InputField::SetText(std::string text) {
  if (text == m_text) return;
  m_text = std::move(text);
  if (characterLimit > 0) {
    std::u32string u = Decode(m_text);
    if (static_cast<int>(u.size()) > characterLimit) m_text = Encode(u.substr(0, static_cast<size_t>(characterLimit)));
  }
  m_caret = static_cast<int>(Decode(m_text).size());
  Changed(true);
}

// The caret stays where it was unless the new text is shorter: caret 5 with "abc" becomes 3.
void InputField::SetTextWithoutNotify(std::string text) {
  m_text = std::move(text);
  m_caret = std::min(m_caret, static_cast<int>(Decode(m_text).size()));
  Changed(false);
}

void InputField::SetCaretPosition(int p) {
  m_caret = std::clamp(p, 0, static_cast<int>(Decode(m_text).size()));
  UpdateLabel();
}
void InputField::MoveTextEnd(bool) { SetCaretPosition(static_cast<int>(Decode(m_text).size())); }

void InputField::Changed(bool notify) {
  UpdateLabel();
  if (notify) onValueChanged.Invoke(m_text);
}

// The caret child is looked up by name before one is made, so an existing child is reused rather
// than doubled. Its present position becomes the baseline, and so does not count as a move made by
// others.
void InputField::EnsureCaret() {
  if (m_caretObject.get()) return;
  std::string name = gameObject().name() + " Input Caret";
  m_dCaretMoved = {};
  if (Transform* existing = transform().Find(name)) {
    m_caretObject = Ref<GameObject>(&existing->gameObject());
    auto* rt = existing->gameObject().GetComponent<RectTransform>();
    m_posCaretPlaced = rt ? std::optional<Vec2>(rt->anchoredPosition()) : std::nullopt;
    return;
  }
  GameObject* caret = GameObject::Create(name, &transform());
  auto* rt = caret->AddComponent<RectTransform>();
  // Anchored to the field's left edge over its full height: two units wide, with the x position
  // measured from that edge.
  rt->SetAnchors({0, 0}, {0, 1});
  rt->SetPivot({0, 0.5f});
  rt->SetSizeDelta({2, 0});
  auto* g = caret->AddComponent<Graphic>();
  g->raycastTarget = false;
  if (Text* t = textComponent.get()) g->SetColor(t->color());
  caret->SetActive(false);
  m_caretObject = Ref<GameObject>(caret);
  m_posCaretPlaced = rt->anchoredPosition();
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent.get()) t->SetText(m_text);
  if (Graphic* p = placeholder.get()) p->gameObject().SetActive(m_text.empty());
  GameObject* caret = m_caretObject.get();
  if (!caret) return;
  caret->SetActive(m_fFocused);
  if (!m_fFocused) return;
  // The caret stands after the character before it, in the text's rectangle.
  float x = 0;
  if (Text* t = textComponent.get()) {
    // Called for its effect, as the result is dropped: the character positions read next come from
    // the text's cached generator.
    t->mesh();
    const auto& chars = t->cachedTextGenerator().characters();
    auto* trt = t->rectTransform();
    if (trt && !chars.empty()) {
      size_t i = static_cast<size_t>(std::min<int>(m_caret, static_cast<int>(chars.size())));
      // Before a character the caret takes that character's x; past the last one it takes the
      // right edge. With the last character at 10 and 6 wide, that is 16, or 8 layout units at 2
      // pixels per unit.
      float px = i < chars.size() ? chars[i].cursorPos.x : chars.back().cursorPos.x + chars.back().charWidth;
      Vec3 world = t->transform().TransformPoint({px / t->pixelsPerUnit(), 0, 0});
      // The way through world space allows for the text and the field having different transforms.
      // Subtracting the rectangle's x gives the distance from the left edge: local -72 in a
      // rectangle starting at -80 gives 8.
      x = transform().InverseTransformPoint(world).x - GetComponent<RectTransform>()->rect().x;
    } else if (trt) {
      Vec3 world = t->transform().TransformPoint({trt->rect().x, 0, 0});
      x = transform().InverseTransformPoint(world).x - GetComponent<RectTransform>()->rect().x;
    }
  }
  if (auto* rt = caret->GetComponent<RectTransform>()) {
    // If the caret was placed at 8 and is now found at 11, the offset grows by 3, and a computed x
    // of 20 is then placed at 23. Storing the placed position keeps the same move from being added
    // twice.
    if (m_posCaretPlaced) m_dCaretMoved = m_dCaretMoved + (rt->anchoredPosition() - *m_posCaretPlaced);
    m_posCaretPlaced = Vec2{x, 0} + m_dCaretMoved;
    rt->SetAnchoredPosition(*m_posCaretPlaced);
  }
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  EnsureCaret();
  if (!m_fFocused) {
    m_fFocused = true;
    m_fSkipFirstUpdate = false;
    SDL_StartTextInput();
  }
  // The focus flag is already set here, and selection is requested only if another object holds
  // it. The caret move that follows also refreshes the label, which shows the caret.
  if (EventSystem::instance().currentSelectedGameObject() != &gameObject()) Select();
  MoveTextEnd(false);
}

void InputField::DeactivateInputField() {
  if (!m_fFocused) return;
  // Cleared before the event, so a listener that deselects or disables the field returns at the
  // check above and onEndEdit fires once per edit.
  m_fFocused = false;
  SDL_StopTextInput();
  UpdateLabel();
  onEndEdit.Invoke(m_text);
}

void InputField::Append(char32_t c) {
  std::u32string u = Decode(m_text);
  // A full field refuses the character before the validator is asked. The validator's replacement
  // still has to pass the control-character check below.
  if (characterLimit > 0 && static_cast<int>(u.size()) >= characterLimit) return;
  if (onValidateInput) c = onValidateInput(m_text, m_caret, c);
  if (c == 0) return;
  // Control characters never enter a one-line field.
  if (c < 32 || c == 127) return;
  int at = std::clamp(m_caret, 0, static_cast<int>(u.size()));
  u.insert(u.begin() + at, c);
  m_text = Encode(u);
  m_caret = at + 1;
  Changed(true);
}

void InputField::OnUpdateSelected() {
  if (!m_fFocused) return;
  const UIInputFrame& f = EventSystem::instance().frame();
  for (KeyCode k : f.keysPressed) {
    // Decoded anew for each key, because an earlier key in the same frame may have changed the
    // text.
    std::u32string u = Decode(m_text);
    switch (k) {
      case KeyCode::Backspace:
        if (m_caret > 0 && !u.empty()) {
          u.erase(u.begin() + (m_caret - 1));
          --m_caret;
          m_text = Encode(u);
          Changed(true);
        }
        break;
      case KeyCode::Delete:
        if (m_caret < static_cast<int>(u.size())) {
          u.erase(u.begin() + m_caret);
          m_text = Encode(u);
          Changed(true);
        }
        break;
      case KeyCode::LeftArrow: SetCaretPosition(m_caret - 1); break;
      case KeyCode::RightArrow: SetCaretPosition(m_caret + 1); break;
      case KeyCode::Home: SetCaretPosition(0); break;
      case KeyCode::End: SetCaretPosition(static_cast<int>(u.size())); break;
      case KeyCode::Return:
      case KeyCode::KeypadEnter:
        // onSubmit comes before onEndEdit. Leaving here skips the frame's remaining keys and its
        // typed text.
        onSubmit.Invoke(m_text);
        DeactivateInputField();
        return;
      case KeyCode::Escape: DeactivateInputField(); return;
      default: break;
    }
  }
  // Typed text follows the keys: "ab" with the caret at 2, Backspace and a typed "c" in one frame
  // gives "ac".
  for (char32_t c : Decode(f.textInput)) Append(c);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnSubmit() {
  // Activating again would move the caret to the end, so a submit during an edit is ignored.
  if (!m_fFocused) ActivateInputField();
}
void InputField::OnDeselect() {
  DeactivateInputField();
  Selectable::OnDeselect();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  // Comes before UpdateLabel, which can only place a caret that exists.
  EnsureCaret();
  UpdateLabel();
}
void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Ref("textComponent", textComponent);
  r.Ref("placeholder", placeholder);
  r.Field("characterLimit", characterLimit);
  r.Field("text", m_text);
  r.Event("onValueChanged", onValueChanged);
  r.Event("onEndEdit", onEndEdit);
  r.Event("onSubmit", onSubmit);
  r.Handler("ActivateInputField", &InputField::ActivateInputField);
  r.Handler("DeactivateInputField", &InputField::DeactivateInputField);
}

}  // namespace engine
