#include "ui/ScreenServices.h"

namespace {

class NullScreenServices final : public ScreenServices {
 public:
  engine::Transform* UIRoot() override { return nullptr; }
  engine::Transform* DialogParent() override { return nullptr; }
  engine::Transform* WorldTrayParent() override { return nullptr; }
  bool FTitleActingOnGamepadPress(engine::GameObject&) override { return false; }
  void LoadMenuTrySelectSaveFile(engine::GameObject&, const std::optional<std::string>&) override {}
  void LoadMenuOnButton(engine::GameObject&, std::function<void(const std::string&)>) override {}
  bool FLoadMenuHasEntries(engine::GameObject&) override { return true; }
  void ChooseClassOnChose(engine::GameObject&, std::function<void()>) override {}
  void ConfirmDialogInit(engine::GameObject&, const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, bool, std::function<void(bool)>) override {}
  void ConfirmDialogSetMessage(engine::GameObject&, const std::string&) override {}
};

NullScreenServices& Null() {
  static NullScreenServices s_null;
  return s_null;
}

}  // namespace

ScreenServices& ScreenServices::Instance() { return s_services ? *s_services : Null(); }

ScreenServices* ScreenServices::Set(ScreenServices* services) {
  ScreenServices* previous = s_services;
  s_services = services;
  return previous;
}
