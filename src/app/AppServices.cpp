/*
 * Answers for the application when none is installed: actions do nothing and queries give none, 0
 * or false. Null makes one shared object on its first call and returns it afterwards.
 */
#include "app/AppServices.h"

namespace {

class NullAppServices final : public AppServices {
 public:
  void PushStateByName(const std::string&) override {}
  std::optional<std::string> GameplayWaa() override { return std::nullopt; }
  void SetPlatformConstantsOnPlayer() override {}
  double TWorld() override { return 0; }
  void GiveAchievement(const std::string&) override {}
  bool FHasAchievement(const std::string&) override { return false; }
  void Track(const std::string&, int) override {}
};

}  // namespace

AppServices& AppServices::Null() {
  static NullAppServices s_null;
  return s_null;
}
