#include "ui/UI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

engine::Transform* UI::uiParent() { return instance ? &instance->transform() : nullptr; }
engine::Transform* UI::speechBubbleParent() { return instance ? instance->speechBubble.get() : nullptr; }
engine::Transform* UI::worldTrayParent() { return instance ? instance->worldTray.get() : nullptr; }
engine::Transform* UI::dialogParent() { return instance ? instance->dialog.get() : nullptr; }

void UI::Awake() { instance = this; }
void UI::OnDestroy() {
  if (instance == this) instance = nullptr;
}
UI::~UI() {
  if (instance == this) instance = nullptr;
}

void UI::Reflect(engine::Reflector& r) {
  r.Field("dialogCorners", dialogCorners);
  r.Ref("speechBubble", speechBubble);
  r.Ref("worldTray", worldTray);
  r.Ref("dialog", dialog);
}

engine::Transform* RootScreenServices::UIRoot() { return UI::uiParent(); }
engine::Transform* RootScreenServices::DialogParent() { return UI::dialogParent(); }
engine::Transform* RootScreenServices::WorldTrayParent() { return UI::worldTrayParent(); }
bool RootScreenServices::FTitleActingOnGamepadPress(engine::GameObject&) { return false; }
void RootScreenServices::LoadMenuTrySelectSaveFile(engine::GameObject&, const std::optional<std::string>&) {}
void RootScreenServices::LoadMenuOnButton(engine::GameObject&, std::function<void(const std::string&)>) {}
bool RootScreenServices::FLoadMenuHasEntries(engine::GameObject&) { return true; }
void RootScreenServices::ChooseClassOnChose(engine::GameObject&, std::function<void()>) {}
void RootScreenServices::ConfirmDialogInit(engine::GameObject&, const std::string&, const std::string&,
                                           const std::string&, const std::string&, const std::string&, bool,
                                           std::function<void(bool)>) {}
void RootScreenServices::ConfirmDialogSetMessage(engine::GameObject&, const std::string&) {}
