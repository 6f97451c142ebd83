/*
 * Carries one text prompt from push to answer: the push builds and configures the window and
 * subscribes to onFilled, and the answer pops the state before the callback runs. The callback can
 * therefore push another state without this one on top. As the subscription captures this, both
 * the pop and the destructor drop it.
 */
#include "ui/prompt/PromptState.h"

#include "app/assets/PrefabLoader.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "ui/UI.h"
#include "ui/confirm/ModalState.h"
#include "ui/prompt/DialogPrompt.h"

using F = GameStateFlags;

PromptState::PromptState(std::string strStyle, std::string strDefault, std::string strText,
                         std::function<void(const std::string&)> onFilled)
    : GameState(NAME, F::AllowDebugOverlay | F::BlurWorld | F::PauseWorld | F::NewControlLegendGroup),
      m_strStyle(std::move(strStyle)),
      m_strDefault(std::move(strDefault)),
      m_strText(std::move(strText)),
      m_onFilled(std::move(onFilled)) {}

void PromptState::OnPush() {
  engine::TemplateHandle tmpl = PrefabLoader::Load(PREFAB_NAME);
  engine::GameObject* go = tmpl ? engine::Instantiate(*tmpl, UI::dialogParent(), false) : nullptr;
  DialogPrompt* prompt = go ? go->GetComponentInChildren<DialogPrompt>(true) : nullptr;
  if (!prompt) {
    engine::Log::Error(std::string("No text prompt in the template [") + PREFAB_NAME + "]");
    if (go) engine::Destroy(*go);
    return;
  }
  m_prompt = prompt;
  prompt->Configure(m_strStyle);
  prompt->SetDefaultOutput(m_strDefault);
  prompt->SetText(m_strText);
  m_token = prompt->onFilled.Subscribe([this](const std::string& value) { OnFilled(value); });
}

void PromptState::OnUpdate() {
  // Also ends a push that found no prompt in the template, one update later.
  if (!m_prompt.get()) PopSelf();
}

void PromptState::OnFilled(const std::string& strValue) {
  if (!ModalState::FIsTop(*this)) return;
  // Callback and value become locals, so nothing after PopSelf relies on this object or on the
  // window that the pop destroys.
  auto callback = std::move(m_onFilled);
  std::string value = strValue;
  PopSelf();
  if (callback) callback(value);
}

void PromptState::OnPop() {
  // The window lives to the end of the frame: a later answer from it must not reach this state.
  if (DialogPrompt* prompt = m_prompt.get()) {
    prompt->onFilled.Unsubscribe(m_token);
    engine::Destroy(prompt->gameObject());
  }
}

PromptState::~PromptState() {
  // Covers a state that is destroyed while its window still exists.
  if (DialogPrompt* prompt = m_prompt.get()) prompt->onFilled.Unsubscribe(m_token);
}

DialogPrompt* PromptState::prompt() const { return m_prompt.get(); }
