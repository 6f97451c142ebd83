#pragma once
// The text prompt window: a question, a one-line input with a character check, and a confirm
// button. While it exists it holds one push of the open-prompt count, so only prompt keys are
// read elsewhere; Return (pressed after the window opened) or the confirm button submits. The
// answer is the typed text, or the placeholder's default answer when nothing was typed.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {
class Button;
class InputField;
class Text;
class Transform;
}  // namespace engine

class DialogPrompt : public engine::Component {
 public:
  static constexpr const char* DEFAULT_ALLOWED_SYMBOLS = " '\"()";
  static constexpr int INITIAL_WAIT_FRAMES = 1;

  engine::Ref<engine::Text> label;
  engine::Ref<engine::InputField> input;
  engine::Ref<engine::Button> confirmButton;
  engine::Ref<engine::Text> inputPlaceholder;
  engine::Ref<engine::Transform> contextControls;
  engine::Event<std::string> onFilled;
  // Characters the player may type; empty: letters, digits and DEFAULT_ALLOWED_SYMBOLS.
  std::string allowedCharacters;
  // Most characters; 0 accepts none.
  int characterLimit = 20;
  int sizePerCharacter = 25;
  int extraSize = 25;

  // The question.
  std::string text() const;
  void SetText(const std::string& question);
  // The placeholder, which holds the default answer.
  std::string defaultOutput() const;
  void SetDefaultOutput(const std::string& answer);
  // The character limit, and the input's preferred width extraSize + limit × sizePerCharacter.
  int maxLength() const { return characterLimit; }
  void SetMaxLength(int n);

  // Reads the style bucket's "length:" and "characters:" lines; problems go to the script error
  // sink and the other lines still apply.
  void Configure(const std::string& strPromptStyle);
  // Calls the listeners once with the answer, then lets go of the prompt count.
  void Submit();
  void SetFocus(engine::Selectable* sel);
  // Pops the prompt count when this window still holds it.
  void PopDisableKeys();

  // The character check of the input: the character to insert, or 0 to refuse it.
  char32_t OnValidateInput(const std::string& textSoFar, int charIndex, char32_t c) const;
  // Characters that never enter a typed value: control characters, the text-substitution
  // delimiters and path separators.
  static bool FIsForbidden(char32_t c);

  engine::Selectable* focused() const { return m_selFocused.get(); }
  bool holdsPromptCount() const { return m_fPopDisableControls; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void OnEndEdit();
  bool FInsideWindow(engine::Selectable* sel) const;

  int m_cWaitFrames = 0;
  bool m_fPopDisableControls = false;
  engine::Ref<engine::Selectable> m_selFocused;
  int m_ctrlgrp = 0;
  bool m_fDontChangeFocus = false;
  bool m_fSubmitted = false;
};
