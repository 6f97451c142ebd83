#pragma once
// The journal page: runs the script "journal" once when it starts and shows one line per SAY it
// says; any other command is logged and counts as done.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class Transform;
}  // namespace engine

class MEvalContext;
class MCommand;

class Journal : public engine::Component {
 public:
  static constexpr const char* SCRIPT = "journal";

  engine::Ref<engine::Transform> contentParent;
  engine::TemplateHandle sayPrefab;
  engine::Event<> onClose;

  // Nothing offers the journal: the tray never shows its button.
  static bool isAvailable() { return false; }

  // Bound to the journal's close button.
  void CloseButton() { onClose.Invoke(); }
  bool HandleCommand(MEvalContext& context, MCommand& cmd);
  int lineCount() const { return m_cLines; }

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  int m_cLines = 0;
};
