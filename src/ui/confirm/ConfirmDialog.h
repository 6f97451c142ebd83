#pragma once
// The yes/no box: a title, a message and one or two buttons, with a controller hint that sits on
// the highlighted button. It reads keys only while the game state it belongs to is the top of the
// main stack and the Dialog clock runs; the answer goes to the onConfirm listeners.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

class GameState;

class ConfirmDialog : public engine::Component {
 public:
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> messageText;
  engine::Ref<engine::Text> yesText;
  engine::Ref<engine::Text> noText;
  engine::Ref<engine::GameObject> yesButton;
  engine::Ref<engine::GameObject> noButton;
  engine::Ref<engine::Transform> contextControls;
  engine::Event<bool> onConfirm;

  // Writes the four texts; an empty no text hides the no button. Yes starts highlighted.
  void Init(const std::string& strTitle, const std::string& strMessage, const std::string& strYes,
            const std::string& strNo);
  // Stores the highlight and moves the controller hint under the highlighted button.
  void SetHighlight(bool fYes);
  // Calls the onConfirm listeners.
  void Confirm(bool f);

  bool highlightYes() const { return m_fHighlightYes; }
  const std::string& stateName() const { return m_stateName; }
  void SetStateName(std::string name) { m_stateName = std::move(name); }
  bool alwaysGetInput() const { return m_alwaysGetInput; }
  void SetAlwaysGetInput(bool f) { m_alwaysGetInput = f; }
  // The state object that must be on top for the box to read keys. Two boxes of the same state
  // name stacked on each other then never both read one key press.
  void SetState(std::weak_ptr<GameState> state);

  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool FOwnStateOnTop() const;

  bool m_fHighlightYes = true;
  std::string m_stateName = "confirm";
  bool m_alwaysGetInput = false;
  std::weak_ptr<GameState> m_state;
  bool m_fHasState = false;
};
