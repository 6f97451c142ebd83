/*
 * Holds the interface root and answers the application states' screen requests from the live
 * screen objects. The root publishes itself in a static pointer while it exists, and the static
 * parent getters read through it, giving null when there is no root. GameScreenServices keeps no
 * state in the methods here: each call looks up the wanted component on the object passed in, then
 * forwards the request or returns a neutral answer if the component isn't there.
 */
#include "ui/UI.h"

#include "ui/helpers/Hoofprint.h"

#include "app/Gulchward.h"
#include "app/states/GameStateMachine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "ui/GulText.h"
#include "ui/confirm/ConfirmDialog.h"
#include "ui/confirm/ModalState.h"
#include "ui/creator/CharacterCreator.h"
#include "ui/creator/ChooseClass.h"
#include "ui/loadmenu/LoadMenu.h"
#include "ui/title/TitleScreenUI.h"

engine::Transform* UI::uiParent() { return instance ? &instance->transform() : nullptr; }
engine::Transform* UI::speechBubbleParent() { return instance ? instance->speechBubble.get() : nullptr; }
engine::Transform* UI::worldTrayParent() { return instance ? instance->worldTray.get() : nullptr; }
engine::Transform* UI::dialogParent() { return instance ? instance->dialog.get() : nullptr; }

// The root that wakes last takes over the pointer.
void UI::Awake() { instance = this; }
void UI::OnDestroy() {
  // Clears the pointer only if it is still this root's, so an old root destroyed after its
  // replacement woke doesn't wipe out the new one. The destructor repeats the check for a root
  // that goes away without OnDestroy.
  if (instance == this) instance = nullptr;
}
UI::~UI() {
  if (instance == this) instance = nullptr;
}

// The quoted names are the keys for the stored data, so they must stay in step with the templates.
// The static instance is left out, as Awake sets it.
void UI::Reflect(engine::Reflector& r) {
  r.Field("dialogCorners", dialogCorners);
  r.Ref("speechBubble", speechBubble);
  r.Ref("worldTray", worldTray);
  r.Ref("dialog", dialog);
}

engine::Transform* GameScreenServices::UIRoot() { return UI::uiParent(); }
engine::Transform* GameScreenServices::DialogParent() { return UI::dialogParent(); }
engine::Transform* GameScreenServices::WorldTrayParent() { return UI::worldTrayParent(); }
engine::Transform* GameScreenServices::SpeechBubbleParent() { return UI::speechBubbleParent(); }
bool GameScreenServices::FTitleActingOnGamepadPress(engine::GameObject& titleScreen) {
  // Passing true makes the search include inactive children, so a hidden title screen is still
  // found.
  auto* title = titleScreen.GetComponentInChildren<TitleScreenUI>(true);
  return title && title->isActingOnGamepadPress;
}
void GameScreenServices::LoadMenuTrySelectSaveFile(engine::GameObject& loadMenu, const std::optional<std::string>& id) {
  if (auto* menu = loadMenu.GetComponent<LoadMenu>()) menu->TrySelectSaveFile(id);
}
void GameScreenServices::LoadMenuOnButton(engine::GameObject& loadMenu, std::function<void(const std::string&)> handler) {
  if (auto* menu = loadMenu.GetComponent<LoadMenu>()) menu->onButton.Subscribe(std::move(handler));
}
bool GameScreenServices::FLoadMenuHasEntries(engine::GameObject& loadMenu) {
  auto* menu = loadMenu.GetComponent<LoadMenu>();
  // Only a menu that exists and has no items answers false; an object without a LoadMenu counts as
  // having entries.
  return !menu || !menu->items().empty();
}
void GameScreenServices::ChooseClassOnChose(engine::GameObject& chooser, std::function<void()> handler) {
  if (auto* cc = chooser.GetComponentInChildren<ChooseClass>(true)) cc->onChose.Subscribe(std::move(handler));
}
void GameScreenServices::CharacterFormOnButtons(engine::GameObject& form, std::function<void()> onPlay,
                                                std::function<void()> onBack) {
  auto* cc = form.GetComponentInChildren<CharacterCreator>(true);
  // Without a form both handlers are dropped, so neither will be called.
  if (!cc) return;
  cc->onPlayButton.Subscribe(std::move(onPlay));
  cc->onBackButton.Subscribe(std::move(onBack));
}
std::optional<ScreenServices::FormCharacter> GameScreenServices::CharacterFormCharacter(engine::GameObject& form) {
  auto* cc = form.GetComponentInChildren<CharacterCreator>(true);
  if (!cc) return std::nullopt;
  // The values are matched to FormCharacter's fields by position, so reordering that struct means
  // reordering this list; the two name strings could swap without a compile error. The result is a
  // copy that doesn't follow later typing.
  return FormCharacter{cc->isCowgirl, cc->firstName(), cc->lastName(), cc->fullname(), cc->meatReward};
}
bool GameScreenServices::FCharacterFormTyping(engine::GameObject& form) {
  auto* cc = form.GetComponentInChildren<CharacterCreator>(true);
  if (!cc) return false;
  // Either input reference may be empty, so each is tested before it is asked about focus.
  for (engine::InputField* field : {cc->firstNameInput.get(), cc->lastNameInput.get()})
    if (field && field->isFocused()) return true;
  return false;
}
// The box reads keys while the state that shows it, found by name from the top, is on top.
void GameScreenServices::ConfirmDialogInit(engine::GameObject& box, const std::string& title,
                                           const std::string& message, const std::string& yes, const std::string& no,
                                           const std::string& stateName, bool alwaysGetInput,
                                           std::function<void(bool)> onConfirm) {
  ConfirmDialog* dialog = box.GetComponentInChildren<ConfirmDialog>(true);
  if (!dialog) return;
  // The name, input flag and owning state are all in place before Init fills in the texts.
  dialog->SetStateName(stateName);
  dialog->SetAlwaysGetInput(alwaysGetInput);
  if (Gulchward::instance) {
    const auto& states = Gulchward::instance->state_machine().states();
    // Walks from the end of the list, so if two states share the name the later one is chosen, and
    // the break keeps an earlier one from replacing it. With no match, or no Gulchward instance,
    // SetState isn't called and the box has only the name.
    for (auto it = states.rbegin(); it != states.rend(); ++it)
      if ((*it)->name == stateName) {
        dialog->SetState(ModalState::WeakSelf(**it));
        break;
      }
  }
  dialog->Init(title, message, yes, no);
  // An empty std::function throws when called, so it is never subscribed.
  if (onConfirm) dialog->onConfirm.Subscribe(std::move(onConfirm));
}

bool GameScreenServices::FSetFirstLinkAddress(engine::GameObject& object, const std::string& address) {
  // Passing false limits the search to active objects, unlike the other lookups here, so a link
  // that is switched off is passed over.
  Link* link = object.GetComponentInChildren<Link>(false);
  if (!link) return false;
  link->href = address;
  return true;
}

void GameScreenServices::ConfirmDialogSetMessage(engine::GameObject& box, const std::string& message) {
  ConfirmDialog* dialog = box.GetComponentInChildren<ConfirmDialog>(true);
  // The box may lack a message text, in which case the new message is dropped silently.
  if (dialog && dialog->messageText.get()) dialog->messageText.get()->SetText(message);
}

bool GameScreenServices::FFadeAwayHoofprint(engine::GameObject& print, float dT) {
  Hoofprint* mark = print.GetComponent<Hoofprint>();
  if (!mark) return false;
  mark->FadeAway(dT);
  // True means that a mark was found and told to fade, not that the fade has finished.
  return true;
}
