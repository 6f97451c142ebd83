#pragma once
// The character form over the creation gallery: cowboy or cowgirl, names typed or drawn, sliders
// that make the Meat reward, and a portrait of the figure. Its play button hands the character
// to the gallery, which finishes as if its own play target had been shot; its back button (or
// Escape) closes the form and leaves the gallery as it was. The form opens its own control-legend
// group, so the gallery's key navigation rests while it shows.

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class CharacterFormState : public GameState {
 public:
  static constexpr const char* NAME = "character_form";
  static constexpr const char* FORM_TEMPLATE = "prefabs/ui/character_form";

  CharacterFormState();

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;

  engine::GameObject* form() const { return m_form.get(); }

 private:
  enum class Answer { None, Play, Back };

  engine::Ref<engine::GameObject> m_form;
  Answer m_answer = Answer::None;
  bool m_fTyping = false;  // a name field was being typed in at the last step
};
