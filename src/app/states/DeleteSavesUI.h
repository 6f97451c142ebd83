#pragma once
// The delete-all-saves screen: a choice panel, then a confirmation or a cancelled panel; its
// buttons are bound by the screen's template.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class DeleteSavesUI : public engine::Component {
 public:
  engine::Ref<engine::GameObject> choiceUI;
  engine::Ref<engine::GameObject> confirmationUI;
  engine::Ref<engine::GameObject> cancelledUI;
  std::function<void()> onClose;
  bool deletedSaves = false;

  void Start() override;
  void Reflect(engine::Reflector& r) override;

  void DeleteSaves();
  void Cancel();
  void Close();

 private:
  void Show(engine::GameObject* panel);
};
