#pragma once
// One slot of the saved-game menu: a saved character described by the script "ui_charslot" (its
// SAY lines, or the character's name), a select button, and a delete toggle that arms the delete
// button, which asks before the slot's save is deleted.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
class MCommand;
class MEvalContext;

class LoadMenuItem : public engine::Component {
 public:
  static constexpr const char* DESCRIBE_SAVE_FILE_SCRIPT = "ui_charslot";

  engine::Ref<engine::Button> selectButton;
  engine::Ref<engine::Toggle> deleteToggle;
  engine::Ref<engine::Button> deleteButton;
  engine::Ref<engine::Text> textText;
  engine::Ref<engine::GameObject> selectedIndicator;
  std::function<void(LoadMenuItem&)> onDelete;

  // Loads the save into the player record (no teleport, the last saved game kept) and describes it.
  void SetSave(const std::string& strFile);
  const std::string& saveFile() const { return m_saveFile; }
  std::string text() const;
  void SetText(const std::string& text);
  void SetSelected(bool fSelected);
  // Collects the script's SAY lines; every other command runs as usual.
  bool HandleSaveFile(MEvalContext& ectx, MCommand& cmd);

  // The delete button and UI_Sort: asks (once at a time) whether to delete.
  void OnDelete();
  void OnToggleDelete(bool f);
  void OnConfirmDelete(bool f);

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::optional<std::string> m_strb;
  bool m_fCancellingDelete = false;
  std::string m_saveFile;
};
