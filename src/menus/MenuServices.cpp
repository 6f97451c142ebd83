#include "menus/MenuServices.h"

#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"

namespace {

// No map screen and no journal page yet; the root area is read from the records.
class DefaultMenuServices final : public MenuServices {
 public:
  bool FIsMapAvailable() override { return false; }
  std::string StrRootWaa(const std::string& waa) override {
    if (MWaa* record = ModelManager::GetWaa(waa)) {
      std::string parent = record->GetStr("parentwaa");
      if (!parent.empty()) return parent;
    }
    return waa.substr(0, waa.find('_'));
  }
  bool JournalHandleCommand(MEvalContext&, MCommand&) override { return true; }
};

}  // namespace

engine::Event<bool>& MenuServices::onToggleTraysOpen() {
  static engine::Event<bool> s_never;
  return s_never;
}

MenuServices& MenuServices::Null() {
  static DefaultMenuServices s_null;
  return s_null;
}
