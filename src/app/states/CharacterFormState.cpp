#include "app/states/CharacterFormState.h"

#include <optional>

#include "app/assets/PrefabLoader.h"
#include "app/input/Controls.h"
#include "combat/CreatorServices.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "ui/ScreenServices.h"

using F = GameStateFlags;

CharacterFormState::CharacterFormState() : GameState(NAME, F::AllowDebugOverlay | F::NewControlLegendGroup) {}

void CharacterFormState::OnPush() {
  ScreenServices& screens = ScreenServices::Instance();
  m_form = PrefabLoader::Instantiate(FORM_TEMPLATE, screens.UIRoot());
  engine::GameObject* go = m_form.get();
  if (!go) {
    engine::Log::Error("CharacterFormState: no template [" + std::string(FORM_TEMPLATE) + "]");
    m_answer = Answer::Back;
    return;
  }
  // The buttons answer during the interface's event handling: the answer is acted on in the
  // state's own step.
  screens.CharacterFormOnButtons(*go, [this] { m_answer = Answer::Play; }, [this] { m_answer = Answer::Back; });
}

void CharacterFormState::OnUpdate() {
  // Escape that ends the typing of a name leaves the form open. Otherwise it is acted on in the
  // next frame: in its own frame the gallery and the title's keys, which rest only while the form
  // is open, would take it as leaving the gallery as well.
  engine::GameObject* go = m_form.get();
  const bool fWasTyping = m_fTyping;
  m_fTyping = go && ScreenServices::Instance().FCharacterFormTyping(*go);
  if (m_answer == Answer::None && !fWasTyping && Controls::ui().GetKeycodeDown(engine::KeyCode::Escape)) {
    m_answer = Answer::Back;
    return;
  }
  if (m_answer == Answer::None) return;
  std::optional<ScreenServices::FormCharacter> character;
  if (m_answer == Answer::Play && go) character = ScreenServices::Instance().CharacterFormCharacter(*go);
  PopSelf();
  // The gallery's state is on top again: its finish asks whether to play as this character.
  if (character) {
    CreatorServices::Character c;
    c.firstName = character->firstName;
    c.lastName = character->lastName;
    c.fullName = character->fullName;
    c.isCowgirl = character->isCowgirl;
    c.meatReward = character->meatReward;
    CreatorServices::Instance().GalleryPlayAs(c);
  }
}

void CharacterFormState::OnPop() {
  if (engine::GameObject* go = m_form.get()) engine::Destroy(*go);
}
