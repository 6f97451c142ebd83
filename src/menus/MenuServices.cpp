#include "menus/MenuServices.h"

#include "menus/map/MapShared.h"

namespace {

// No map screen and no journal page; the root area is read from the records.
class DefaultMenuServices final : public MenuServices {
 public:
  bool FIsMapAvailable() override { return false; }
  std::string StrRootWaa(const std::string& waa) override { return MapShared::StrRootWaa(waa); }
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
