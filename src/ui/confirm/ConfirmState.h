#pragma once
// The modal yes/no question: shows the box under the interface root, waits for the answer, pops
// itself and then calls the caller's callback with true for yes. An empty no text makes a
// one-button notice.

#include <functional>
#include <string>

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

class ConfirmDialog;

class ConfirmState : public GameState {
 public:
  static constexpr const char* NAME = "confirm";
  static constexpr const char* PREFAB_NAME = "prefabs/ui/confirm_dialog_switch";

  ConfirmState(std::string strTitle, std::string strMessage, std::string strYes, std::string strNo,
               std::function<void(bool)> onConfirm);

  ~ConfirmState() override;

  void OnPush() override;
  void OnPop() override;
  // The box's answer: pops this state, then calls the callback. An answer that reaches a state
  // which is not the top (a box below another) is ignored.
  void OnConfirm(bool f);

  ConfirmDialog* confirm() const;

 private:
  std::string m_strTitle;
  std::string m_strMessage;
  std::string m_strYes;
  std::string m_strNo;
  std::function<void(bool)> m_onConfirm;
  engine::Ref<ConfirmDialog> m_confirm;
  int m_token = 0;
};
