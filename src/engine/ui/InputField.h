#pragma once
// A one-line text entry: while focused (activated by a click, a submit press or in code) it takes
// the frame's typed text character by character, each through the character check (which may
// change it, or refuse it by giving 0), up to the character limit, plus backspace, delete, the
// caret keys, Return (ends the edit) and Escape (ends it, keeping the text). Its text shows in
// textComponent; the placeholder shows while the text is empty. A caret child named after the
// object with " Input Caret" marks the caret while focused.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;
class Graphic;

class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler, public IUpdateSelectedHandler {
 public:
  // (text so far, caret index in characters, typed character) -> the character to insert, 0 to refuse.
  using OnValidateInput = std::function<char32_t(const std::string& text, int charIndex, char32_t addedChar)>;

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;  // 0: no limit
  OnValidateInput onValidateInput;
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  Event<std::string> onSubmit;

  const std::string& text() const { return m_text; }
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  bool isFocused() const { return m_fFocused; }
  int caretPosition() const { return m_caret; }
  void SetCaretPosition(int p);
  void MoveTextEnd(bool shift);

  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override;
  void OnUpdateSelected() override;
  void OnDeselect() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  void Append(char32_t c);
  void Changed(bool notify);
  void UpdateLabel();
  void EnsureCaret();
  bool m_fFocused = false;
  bool m_fSkipFirstUpdate = false;
  std::string m_text;
  int m_caret = 0;
  Ref<GameObject> m_caretObject;
  // Where the field last put its caret; a move made by others since (a caret fix) is kept.
  std::optional<Vec2> m_posCaretPlaced;
  Vec2 m_dCaretMoved;
};

}  // namespace engine
