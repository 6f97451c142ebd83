/*
 * Builds reward lines by putting values into a format string and writing the result to the text
 * widget. Awake may replace both formats with command texts, and the insert setters read whichever
 * format is current, so text set before Awake is not rebuilt with the new one. Missing widgets are
 * skipped.
 */
#include "ui/dialog/OptionsIconAndSay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "script/MCommandText.h"
#include "ui/GulText.h"

// One pass from left to right: "{0} of {1}" with "3" and "5" gives "3 of 5". Inserted values are
// not scanned again, so braces inside them stay as they are.
std::string OptionsIconAndSay::StrFormat(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(format.size());
  for (size_t i = 0; i < format.size(); ++i) {
    // "{{" and "}}" are escapes for one brace.
    if ((format[i] == '{' || format[i] == '}') && i + 1 < format.size() && format[i + 1] == format[i]) {
      // The index moves past the first brace here and past the second in the loop header, so
      // "{{0}}" comes out as "{0}" and is not filled.
      out += format[i++];
      continue;
    }
    if (format[i] == '{') {
      size_t close = format.find('}', i);
      if (close != std::string::npos && close > i + 1) {
        std::string digits = format.substr(i + 1, close - i - 1);
        // The limit of three digits keeps std::stoi within range. Anything that is not a number
        // gets values.size() as its index, which fails the next test and leaves the place as
        // written.
        bool fNumber = digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 4;
        size_t index = fNumber ? static_cast<size_t>(std::stoi(digits)) : values.size();
        if (index < values.size()) {
          out += values[index];
          i = close;
          continue;
        }
      }
    }
    out += format[i];
  }
  return out;
}

void OptionsIconAndSay::Awake() {
  if (command.empty()) return;
  // An absent or empty entry leaves the template's own format in force; each format is replaced
  // independently.
  if (auto text = MCommandText::StrTextForCommand(command); text && !text->empty()) textFormat = *text;
  if (auto text = MCommandText::StrTextForCommand(command, 1); text && !text->empty()) alternateTextFormat = *text;
}

void OptionsIconAndSay::SetTextInsert(const std::string& value) {
  if (insertText) insertText->SetText(StrFormat(textFormat, {value}));
}

void OptionsIconAndSay::SetAlternateInsert(const std::string& str) {
  if (insertText) insertText->SetText(StrFormat(alternateTextFormat, {str}));
}

void OptionsIconAndSay::SetAlternateInserts(const std::vector<std::string>& values) {
  if (insertText) insertText->SetText(StrFormat(alternateTextFormat, values));
}

void OptionsIconAndSay::SetIcon(const std::shared_ptr<engine::Sprite>& sprite) {
  if (!iconImage) return;
  iconImage->SetSprite(sprite);
  // A null sprite hides the icon object, and a later sprite shows it again.
  iconImage->gameObject().SetActive(sprite != nullptr);
}

void OptionsIconAndSay::SetTooltipText(const std::string& text) {
  if (Link* link = gameObject().GetComponentInChildren<Link>(true)) link->href = "literal:" + text;
}

void OptionsIconAndSay::Reflect(engine::Reflector& r) {
  r.Ref("insertText", insertText);
  r.Field("textFormat", textFormat);
  r.Field("alternateTextFormat", alternateTextFormat);
  r.Ref("iconImage", iconImage);
  r.Field("command", command);
}

void OptionsLevelSkill::SetLevelUpMessage(const std::string& text) {
  if (!levelUpText) return;
  levelUpText->gameObject().SetActive(!text.empty());
  // The old message stays in the hidden widget and is overwritten before it can matter, when the
  // next non-empty text arrives.
  if (!text.empty()) levelUpText->SetText(text);
}

void OptionsLevelSkill::Reflect(engine::Reflector& r) {
  OptionsIconAndSay::Reflect(r);
  r.Ref("levelUpText", levelUpText);
}
