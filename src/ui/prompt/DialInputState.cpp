/*
 * Runs the dials window as a game state: the push builds and fills it, a submit collects its
 * values, pops the state and calls back, and the pop destroys it. State and window are tied by
 * m_dials and the subscription token; the subscribed lambda captures this, so the pop and the
 * destructor both unsubscribe. When the window is missing or gone, the next update pops the state
 * without calling back.
 */
#include "ui/prompt/DialInputState.h"

#include "app/assets/PrefabLoader.h"
#include "data/records/MBucket.h"
#include "data/store/ModelManager.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "ui/UI.h"
#include "ui/confirm/ModalState.h"
#include "ui/prompt/Dials.h"

using F = GameStateFlags;

DialInputState::DialInputState(std::string strBucket, int cStrOut, std::string strDefault, std::string strText,
                               OnSubmitFn onSubmit)
    : GameState(NAME, F::AllowDebugOverlay | F::BlurWorld | F::PauseWorld | F::NewControlLegendGroup),
      m_strBucket(std::move(strBucket)),
      m_cStrOut(cStrOut),
      m_strDefault(std::move(strDefault)),
      m_strText(std::move(strText)),
      m_onSubmit(std::move(onSubmit)) {}

void DialInputState::OnPush() {
  engine::TemplateHandle tmpl = PrefabLoader::Load(PREFAB_NAME);
  engine::GameObject* go = tmpl ? engine::Instantiate(*tmpl, UI::dialogParent(), false) : nullptr;
  Dials* dials = go ? go->GetComponentInChildren<Dials>(true) : nullptr;
  if (!dials) {
    engine::Log::Error(std::string("No dials in the template [") + PREFAB_NAME + "]");
    if (go) engine::Destroy(*go);
    return;
  }
  m_dials = dials;
  m_token = dials->onSubmit.Subscribe([this] { OnSubmit(); });
  dials->optionCount = m_cStrOut;
  dials->defaults.reset();
  if (!m_strDefault.empty()) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are kept so that positions match the dials: "a||c" gives "a", "" and "c", the
    // last one pushed after the loop.
    for (size_t bar; (bar = m_strDefault.find('|', start)) != std::string::npos; start = bar + 1)
      parts.push_back(m_strDefault.substr(start, bar - start));
    parts.push_back(m_strDefault.substr(start));
    dials->defaults = std::move(parts);
  }
  dials->SetText(m_strText);
  if (MBucket* bucket = ModelManager::GetBucket(m_strBucket)) {
    dials->options = bucket->lines;
    // Init reads options, optionCount and defaults, so it comes after all three are set.
    dials->Init();
  }
}

void DialInputState::OnUpdate() {
  if (!m_dials.get()) PopSelf();
}

void DialInputState::OnSubmit() {
  Dials* dials = m_dials.get();
  if (!dials || !ModalState::FIsTop(*this)) return;
  std::string combined;
  for (const std::string& v : dials->currentValues()) combined += v;
  std::vector<int> indexes = dials->currentIndexes();
  // Taken out before the pop, so that nothing after PopSelf needs this object.
  auto callback = std::move(m_onSubmit);
  PopSelf();
  if (callback) callback(combined, indexes);
}

void DialInputState::OnPop() {
  // The window lives to the end of the frame: a second submit from it must not reach this state.
  if (Dials* dials = m_dials.get()) {
    dials->onSubmit.Unsubscribe(m_token);
    engine::Destroy(dials->gameObject());
  }
}

DialInputState::~DialInputState() {
  if (Dials* dials = m_dials.get()) dials->onSubmit.Unsubscribe(m_token);
}

Dials* DialInputState::dials() const { return m_dials.get(); }
