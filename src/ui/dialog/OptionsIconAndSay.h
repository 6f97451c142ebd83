#pragma once
// A reward line of a dialog page: an icon and a text made from a composite format ("{0}" places),
// with one value or several. A template may name a "commandtext" entry that replaces both formats.
// The level-up line adds a message under it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

class OptionsIconAndSay : public engine::Component {
 public:
  engine::Ref<engine::Text> insertText;
  std::string textFormat = "{0}";
  std::string alternateTextFormat = "{0}";
  engine::Ref<engine::Image> iconImage;
  std::string command;

  void SetTextInsert(const std::string& value);
  void SetAlternateInsert(const std::string& str);
  void SetAlternateInserts(const std::vector<std::string>& values);
  void SetIcon(const std::shared_ptr<engine::Sprite>& sprite);
  // The first link of the line (inactive ones too) shows the text as its tooltip.
  void SetTooltipText(const std::string& text);

  // The format with values in places 0, 1, 2 ...; a place without value stays as written, and
  // "{{" and "}}" write one brace.
  static std::string StrFormat(const std::string& format, const std::vector<std::string>& values);

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};

class OptionsLevelSkill : public OptionsIconAndSay {
 public:
  engine::Ref<engine::Text> levelUpText;

  // Empty hides the message.
  void SetLevelUpMessage(const std::string& text);
  void Reflect(engine::Reflector& r) override;
};
