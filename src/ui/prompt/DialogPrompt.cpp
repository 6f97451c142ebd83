/*
 * Takes one typed answer from the player. Awake hooks the input field's callbacks, Start pushes
 * the prompt count, and Update reads keys each frame until Submit filters the text and invokes
 * onFilled. The window tracks focus itself in m_selFocused, which navigation keys and the end of
 * an edit move. Update acts only while the legend group seen in Awake is the active one.
 */
#include "ui/prompt/DialogPrompt.h"

#include <algorithm>

#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "data/records/MBucket.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/ui/SelectableExtensionMethods.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "script/MEvalContext.h"

namespace {

// Lengths and lookups work on code points, not bytes: "é" is two bytes in UTF-8 but counts as one
// character.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += engine::NextCodePoint(s, i);
  return out;
}

// Letters of the Latin scripts (ASCII and the accented letters of Latin-1 and Latin Extended-A/B)
// and ASCII digits.
bool FIsLetterOrDigit(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) return true;
  // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented letters.
  return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

void ReportStyle(const std::string& text) { MEvalContext::LogErrorStatic(text); }

}  // namespace

bool DialogPrompt::FIsForbidden(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case U'%': case U'@': case U'$': case U'^': case U'/': case U'\\': return true;
    default: return false;
  }
}

std::string DialogPrompt::text() const { return label.get() ? label.get()->text() : std::string(); }
void DialogPrompt::SetText(const std::string& question) {
  if (engine::Text* t = label.get()) t->SetText(question);
}
std::string DialogPrompt::defaultOutput() const {
  return inputPlaceholder.get() ? inputPlaceholder.get()->text() : std::string();
}
void DialogPrompt::SetDefaultOutput(const std::string& answer) {
  if (engine::Text* t = inputPlaceholder.get()) t->SetText(answer);
}

void DialogPrompt::SetMaxLength(int n) {
  characterLimit = n;
  engine::InputField* field = input.get();
  if (!field) return;
  // A negative limit reaches the field as 0; characterLimit keeps it, and OnValidateInput then
  // refuses every character as well.
  field->characterLimit = std::max(n, 0);
  auto* layout = field->GetComponent<engine::LayoutElement>();
  if (!layout) layout = field->gameObject().AddComponent<engine::LayoutElement>();
  // With the default sizes a limit of 20 gives 25 + 20 × 25 = 525.
  layout->SetPreferredWidth(static_cast<float>(extraSize + std::max(n, 0) * sizePerCharacter));
}

void DialogPrompt::Configure(const std::string& style) {
  MBucket* bucket = ModelManager::GetBucket(style);
  if (!bucket) {
    ReportStyle("Prompt style bucket [" + style + "] wasn't found!");
    return;
  }
  static constexpr std::string_view LENGTH = "length:";
  static constexpr std::string_view CHARACTERS = "characters:";
  // Lines apply in order, so a later line of the same kind replaces an earlier one. A length that
  // doesn't parse leaves the limit as it was.
  for (const std::string& line : bucket->lines) {
    if (line.starts_with(LENGTH)) {
      std::optional<int32_t> n = NumberText::ParseInt(std::string_view(line).substr(LENGTH.size()));
      if (!n)
        ReportStyle("Prompt style bucket [" + style + "] has invalid length specifier [" + line + "]");
      else
        SetMaxLength(*n);
    } else if (line.starts_with(CHARACTERS)) {
      allowedCharacters = line.substr(CHARACTERS.size());
      if (allowedCharacters.empty())
        ReportStyle("Prompt style bucket [" + style + "] seems to allow no characters due to [" + line + "]");
    } else {
      ReportStyle("Prompt style bucket [" + style + "] contains the unexpected line [" + line + "]");
    }
  }
}

char32_t DialogPrompt::OnValidateInput(const std::string& textSoFar, int, char32_t c) const {
  // Nothing can be typed during the wait frames, and a forbidden character is refused even when
  // the style lists it in allowedCharacters.
  if (m_cWaitFrames > 0 || FIsForbidden(c)) return 0;
  // The text so far doesn't include c: at a limit of 20, the 20th character still finds 19 and
  // passes, the 21st finds 20 and is refused.
  if (static_cast<int>(Decode(textSoFar).size()) >= characterLimit) return 0;
  if (allowedCharacters.empty()) {
    if (FIsLetterOrDigit(c)) return c;
    return Decode(DEFAULT_ALLOWED_SYMBOLS).find(c) != std::u32string::npos ? c : 0;
  }
  return Decode(allowedCharacters).find(c) != std::u32string::npos ? c : 0;
}

void DialogPrompt::Awake() {
  if (engine::InputField* field = input.get()) {
    field->onValidateInput = [this](const std::string& t, int i, char32_t c) { return OnValidateInput(t, i, c); };
    field->onEndEdit.Subscribe([this](const std::string&) { OnEndEdit(); });
  }
  SetFocus(input.get());
  m_cWaitFrames = INITIAL_WAIT_FRAMES;
  m_ctrlgrp = ControlLegend::activeGroup();
}

void DialogPrompt::Start() {
  Controls::PushPrompt();
  // Remembers the push, so that it is popped once whether Submit or OnDestroy comes first, and not
  // at all if Start never ran.
  m_fPopDisableControls = true;
  if (engine::InputField* field = input.get()) field->ActivateInputField();
}

bool DialogPrompt::FInsideWindow(engine::Selectable* sel) const {
  return sel && sel->transform().IsChildOf(transform());
}

void DialogPrompt::Update() {
  // With INITIAL_WAIT_FRAMES at 1, the first update only counts down and reads no keys.
  if (m_cWaitFrames > 0) {
    --m_cWaitFrames;
    return;
  }
  engine::InputField* field = input.get();
  engine::Selectable* inputSel = field;
  // Another legend group has taken over, so editing stops. The focus stays on the input, and the
  // field is activated again below once this group is back.
  if (ControlLegend::activeGroup() != m_ctrlgrp) {
    if (field && field->isFocused()) {
      m_fDontChangeFocus = true;
      field->DeactivateInputField();
      m_fDontChangeFocus = false;
    }
    return;
  }
  const Controls::InputProxy& keys = Controls::prompt();
  if (field && m_selFocused.get() == inputSel && !field->isFocused()) field->ActivateInputField();

  // Only a press seen since the window opened submits: a Return still held from the option that
  // opened the prompt does not.
  if (keys.GetKeycodeDown(engine::KeyCode::Return) || keys.GetKeycodeDown(engine::KeyCode::KeypadEnter)) {
    Submit();
    return;
  }
  if (!m_selFocused.get()) SetFocus(inputSel);

  using namespace engine::SelectableExtensionMethods;
  engine::Selectable* from = m_selFocused.get();
  engine::Selectable* to = nullptr;
  if (keys.GetKeyDown(Key::UI_Up)) to = SelNavUp(from);
  else if (keys.GetKeyDown(Key::UI_Left)) to = SelNavLeft(from);
  else if (keys.GetKeyDown(Key::UI_Down)) to = SelNavDown(from);
  else if (keys.GetKeyDown(Key::UI_Right)) to = SelNavRight(from);
  // Navigation may find a control outside this window; such a target is ignored, so the focus
  // can't leave the prompt.
  if (to && to != from && FInsideWindow(to)) {
    if (from == inputSel && field && field->isFocused()) {
      // Deactivating the field ends its edit, and OnEndEdit would move the focus to the confirm
      // button; the flag holds it back so that the focus goes to the chosen control.
      m_fDontChangeFocus = true;
      field->DeactivateInputField();
      m_fDontChangeFocus = false;
    }
    SetFocus(to);
  }

  // Reads m_selFocused afresh, so a confirm in the same frame as a move acts on the new control.
  if (keys.GetKeyDown(Key::UI_Confirm)) {
    engine::Selectable* sel = m_selFocused.get();
    if (auto* button = dynamic_cast<engine::Button*>(sel))
      button->Press();
    else if (auto* f = dynamic_cast<engine::InputField*>(sel))
      f->ActivateInputField();
  }
}

void DialogPrompt::OnEndEdit() {
  if (!m_fDontChangeFocus) SetFocus(confirmButton.get());
}

void DialogPrompt::SetFocus(engine::Selectable* sel) {
  if (!sel) return;
  m_selFocused = sel;
  // The key hint becomes a child of the focused control and so moves along with it.
  if (engine::Transform* hint = contextControls.get()) hint->SetParent(&sel->transform(), false);
}

void DialogPrompt::Submit() {
  if (m_fSubmitted) return;
  if (!onFilled.empty()) {
    // Set before the listeners run, so a Submit made from inside one returns at once. Without
    // listeners the flag stays clear, and a later Submit can still deliver an answer.
    m_fSubmitted = true;
    std::string answer;
    // Filters the whole text again, whatever the field let in: "a/b" becomes "ab". If nothing is
    // left, the default answer is used.
    if (engine::InputField* field = input.get())
      for (char32_t c : Decode(field->text()))
        if (!FIsForbidden(c)) engine::AppendUtf8(answer, c);
    if (answer.empty()) answer = defaultOutput();
    onFilled.Invoke(answer);
  }
  // A listener may have destroyed the window by now, but it lives to the end of the frame, so its
  // members can still be used.
  PopDisableKeys();
}

void DialogPrompt::PopDisableKeys() {
  if (!m_fPopDisableControls) return;
  m_fPopDisableControls = false;
  Controls::PopPrompt();
}

// Gives the prompt count back when the window closes without an answer; after a Submit this does
// nothing.
void DialogPrompt::OnDestroy() { PopDisableKeys(); }

void DialogPrompt::Reflect(engine::Reflector& r) {
  r.Ref("label", label);
  r.Ref("input", input);
  r.Ref("confirmButton", confirmButton);
  r.Ref("inputPlaceholder", inputPlaceholder);
  r.Ref("contextControls", contextControls);
  r.Event("onFilled", onFilled);
  r.Field("allowedCharacters", allowedCharacters);
  r.Field("characterLimit", characterLimit);
  r.Field("sizePerCharacter", sizePerCharacter);
  r.Field("extraSize", extraSize);
  r.Handler("Submit", &DialogPrompt::Submit);
}
