#pragma once
// The root of the game's interface: the one canvas under which menu screens, modal boxes, speech
// bubbles and the gameplay tray are placed, with its three named parents. The screen services of
// the application states place their screens here.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "ui/ScreenServices.h"

class UI : public engine::Component {
 public:
  // Sprite names of the corner decorations that dialog frames choose from.
  std::vector<std::string> dialogCorners;
  engine::Ref<engine::Transform> speechBubble;
  engine::Ref<engine::Transform> worldTray;
  engine::Ref<engine::Transform> dialog;

  static inline UI* instance = nullptr;

  // The root's own transform and its parents; none without a live root.
  static engine::Transform* uiParent();
  static engine::Transform* speechBubbleParent();
  static engine::Transform* worldTrayParent();
  static engine::Transform* dialogParent();

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~UI() override;
};

// Placement under the interface root (none while no root lives: the top of the scene); the
// screens' own behaviour belongs to their components.
class GameScreenServices final : public ScreenServices {
 public:
  engine::Transform* UIRoot() override;
  engine::Transform* DialogParent() override;
  engine::Transform* WorldTrayParent() override;
  engine::Transform* SpeechBubbleParent() override;
  bool FTitleActingOnGamepadPress(engine::GameObject&) override;
  void LoadMenuTrySelectSaveFile(engine::GameObject&, const std::optional<std::string>&) override;
  void LoadMenuOnButton(engine::GameObject&, std::function<void(const std::string&)>) override;
  bool FLoadMenuHasEntries(engine::GameObject&) override;
  void ChooseClassOnChose(engine::GameObject&, std::function<void()>) override;
  void CharacterFormOnButtons(engine::GameObject& form, std::function<void()> onPlay, std::function<void()> onBack) override;
  std::optional<FormCharacter> CharacterFormCharacter(engine::GameObject& form) override;
  bool FCharacterFormTyping(engine::GameObject& form) override;
  void ConfirmDialogInit(engine::GameObject&, const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, bool, std::function<void(bool)>) override;
  void ConfirmDialogSetMessage(engine::GameObject&, const std::string&) override;
  bool FFadeAwayHoofprint(engine::GameObject& print, float dT) override;
  bool FSetFirstLinkAddress(engine::GameObject& object, const std::string& address) override;
};
