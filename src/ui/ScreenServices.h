#pragma once
// What the application states ask of the interface screens that the dialog subsystem builds: the
// interface root and its parents, the title screen, the saved-game list, the class chooser and
// the yes/no box. The states instantiate the screens' templates themselves and hand the objects
// here. GameScreenServices implements it through UI, TitleScreenUI, LoadMenu, ChooseClass and
// ConfirmDialog (named per method); until the composition root installs it, the null service
// places screens at the top of the scene, binds nothing and reports no controller press.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include "engine/core/ServiceSlot.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class ScreenServices : public engine::ServiceSlot<ScreenServices> {
 public:
  virtual ~ScreenServices() = default;

  // UI::instance, UI::dialogParent and UI::worldTrayParent (none: at the top of the scene).
  virtual engine::Transform* UIRoot() = 0;
  virtual engine::Transform* DialogParent() = 0;
  virtual engine::Transform* WorldTrayParent() = 0;
  // UI::speechBubbleParent, where speech bubbles go (none: at the top of the scene).
  virtual engine::Transform* SpeechBubbleParent() { return nullptr; }

  // TitleScreenUI::isActingOnGamepadPress of the title screen object.
  virtual bool FTitleActingOnGamepadPress(engine::GameObject& titleScreen) = 0;

  // LoadMenu on the saved-game list object: TrySelectSaveFile, its onButton event, and whether
  // its content still holds entries.
  virtual void LoadMenuTrySelectSaveFile(engine::GameObject& loadMenu, const std::optional<std::string>& saveId) = 0;
  virtual void LoadMenuOnButton(engine::GameObject& loadMenu, std::function<void(const std::string&)> handler) = 0;
  virtual bool FLoadMenuHasEntries(engine::GameObject& loadMenu) = 0;

  // ChooseClass on the class chooser object: its onChose event.
  virtual void ChooseClassOnChose(engine::GameObject& chooser, std::function<void()> handler) = 0;

  // CharacterCreator on the character form object: its play and back buttons' events, and the
  // character it holds (none without a form).
  struct FormCharacter {
    bool isCowgirl = false;
    std::string firstName, lastName, fullName;
    int32_t meatReward = 0;
  };
  virtual void CharacterFormOnButtons(engine::GameObject& form, std::function<void()> onPlay,
                                      std::function<void()> onBack) {
    (void)form;
    (void)onPlay;
    (void)onBack;
  }
  virtual std::optional<FormCharacter> CharacterFormCharacter(engine::GameObject& form) {
    (void)form;
    return std::nullopt;
  }
  // Whether one of the form's name fields is being typed in.
  virtual bool FCharacterFormTyping(engine::GameObject& form) {
    (void)form;
    return false;
  }

  // ConfirmDialog on a yes/no box object: Init with the four texts, the state name it reads keys
  // under, whether it takes input always, its answer; and a later change of its message text.
  virtual void ConfirmDialogInit(engine::GameObject& box, const std::string& title, const std::string& message,
                                 const std::string& yes, const std::string& no, const std::string& stateName,
                                 bool alwaysGetInput, std::function<void(bool)> onConfirm) = 0;
  virtual void ConfirmDialogSetMessage(engine::GameObject& box, const std::string& message) = 0;
  // The first link (Link) among the object's active children takes the address; false without one.
  virtual bool FSetFirstLinkAddress(engine::GameObject& object, const std::string& address) {
    (void)object;
    (void)address;
    return false;
  }

  // Hoofprint::FadeAway on the travel-map step mark the object carries: over dT seconds, or the
  // mark's own fade-away time when dT is negative. False when it carries none.
  virtual bool FFadeAwayHoofprint(engine::GameObject& print, float dT) {
    (void)print;
    (void)dT;
    return false;
  }

  // The service in force until one is installed.
  static ScreenServices& Null();
};
