#pragma once
// Shows the name of the character whose save was last played.

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class LastSavedGameNameText : public engine::Component {
 public:
  engine::Ref<engine::Text> nameText;

  // The character name in a save id ("save-Amy-3" gives Amy, "save_Bob.json" Bob); none when
  // the id holds no name.
  static std::optional<std::string> StrNameFromSaveid(const std::string& id);
  void UpdateName();

  void Awake() override { UpdateName(); }
  void Update() override { UpdateName(); }
  void Reflect(engine::Reflector& r) override;

 private:
  std::optional<std::string> m_strSaveLast;
  std::optional<std::string> m_strStoredLast;
  bool m_fLooked = false;
};
