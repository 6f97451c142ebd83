#pragma once
// The developer console over the interface: a command line with slash commands, integer
// expressions and single script commands, and developer hot-keys (delete all saves, jump to the
// test area). It is dormant in this game: its keys are read through the developer key class,
// which reads no keys; the command line's character check refuses every character; nothing
// pushes its state and nothing submits a line. RunString is the interpreter, reached by nothing.

#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/KeyCode.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class InputField;
class Text;
}  // namespace engine

class DebugOverlay : public engine::Component {
 public:
  static constexpr engine::KeyCode TOGGLE_VISIBLE_KEY = engine::KeyCode::BackQuote;
  static constexpr engine::KeyCode TELEPORT_TO_TWILIGHT_ZONE_KEYCODE = engine::KeyCode::D;
  static constexpr const char* RE_COMMAND = "(^[^\\(]+)\\(";
  static constexpr const char* RE_ARGS = "\\((.*)\\)\\s*$";

  engine::Ref<engine::InputField> commandLine;
  engine::Ref<engine::CanvasGroup> consoleGroup;
  engine::Ref<engine::GameObject> playerPositionObject;
  engine::Ref<engine::Text> playerPositionText;
  engine::Ref<engine::GameObject> clutterInfoObject;
  engine::Ref<engine::Text> clutterInfoText;
  engine::Ref<engine::GameObject> debugInfoObject;
  engine::Ref<engine::Text> debugInfoText;
  engine::Ref<engine::GameObject> bugAlertObject;
  engine::Ref<engine::Image> bugAlertImage;
  engine::Ref<engine::GameObject> fpsInfoObject;

  static DebugOverlay* instance() { return s_instance; }
  static void Show();
  static void Hide();
  static void SetInteractable(bool interactable);

  bool visible() const;
  void SetVisible(bool visible);
  bool interactable() const;
  void SetInteractableSelf(bool interactable);
  bool fixedCursor() const { return m_fFixedCursor; }

  // The command interpreter.
  void RunString(const std::string& text);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~DebugOverlay() override;

 private:
  void RunSlashCommand(const std::string& text);
  void StartCaretFix();

  static inline DebugOverlay* s_instance = nullptr;
  bool m_fFixedCursor = true;
};

class DebugOverlayState : public GameState {
 public:
  static constexpr const char* NAME = "debug_overlay";
  DebugOverlayState();
  uint32_t frames() const { return m_cFrame; }

  void OnPush() override;
  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override;
  void OnPop() override;

 private:
  uint32_t m_cFrame = 0;
};
