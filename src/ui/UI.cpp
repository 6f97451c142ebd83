#include "ui/UI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "ui/ScreenServices.h"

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

namespace {

// Placement under the interface root; the screens' own behaviour belongs to their components.
class RootScreenServices final : public ScreenServices {
 public:
  engine::Transform* UIRoot() override { return UI::uiParent(); }
  engine::Transform* DialogParent() override { return UI::dialogParent(); }
  engine::Transform* WorldTrayParent() override { return UI::worldTrayParent(); }
  bool FTitleActingOnGamepadPress(engine::GameObject&) override { return false; }
  void LoadMenuTrySelectSaveFile(engine::GameObject&, const std::optional<std::string>&) override {}
  void LoadMenuOnButton(engine::GameObject&, std::function<void(const std::string&)>) override {}
  bool FLoadMenuHasEntries(engine::GameObject&) override { return true; }
  void ChooseClassOnChose(engine::GameObject&, std::function<void()>) override {}
  void ConfirmDialogInit(engine::GameObject&, const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, bool, std::function<void(bool)>) override {}
  void ConfirmDialogSetMessage(engine::GameObject&, const std::string&) override {}
};

}  // namespace

void InstallScreenServices() {
  static RootScreenServices s_services;
  ScreenServices::Set(&s_services);
}
