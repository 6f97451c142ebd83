/*
 * Provides the stand-by service used until a real one is installed. It holds no state: parent
 * queries answer null and event handlers are dropped, so a callback passed to it never runs.
 * Methods that already have a default body in ScreenServices are inherited unchanged.
 */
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
  // Answers true, as GameScreenServices does for an object without a LoadMenu, so a missing list
  // isn't taken for an emptied one.
  bool FLoadMenuHasEntries(engine::GameObject&) override { return true; }
  void ChooseClassOnChose(engine::GameObject&, std::function<void()>) override {}
  void ConfirmDialogInit(engine::GameObject&, const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, bool, std::function<void(bool)>) override {}
  void ConfirmDialogSetMessage(engine::GameObject&, const std::string&) override {}
};

}  // namespace

ScreenServices& ScreenServices::Null() {
  // Built on the first call, so it can be used during static initialisation of other files.
  static NullScreenServices s_null;
  return s_null;
}
