#pragma once
// The text prompt's game state: shows the prompt window under the dialog parent, pops itself when
// the player answers and then hands the answer to the callback. It also pops itself, without an
// answer, when its window is gone.

#include <functional>
#include <string>

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

class DialogPrompt;

class PromptState : public GameState {
 public:
  static constexpr const char* NAME = "prompt";
  static constexpr const char* PREFAB_NAME = "prefabs/ui/dialog_prompt_switch";

  PromptState(std::string strStyle, std::string strDefault, std::string strText,
              std::function<void(const std::string&)> onFilled);

  ~PromptState() override;

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;
  // The window's answer: pops this state, then calls the callback (only while this state is on top).
  void OnFilled(const std::string& strValue);

  DialogPrompt* prompt() const;

 private:
  engine::Ref<DialogPrompt> m_prompt;
  std::string m_strStyle;
  std::string m_strDefault;
  std::string m_strText;
  std::function<void(const std::string&)> m_onFilled;
  int m_token = 0;
};
