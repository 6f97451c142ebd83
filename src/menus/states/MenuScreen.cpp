#include "menus/states/MenuScreen.h"

#include <set>

#include "app/assets/PrefabLoader.h"
#include "app/sound/SoundPlayer.h"
#include "engine/Log.h"
#include "engine/core/Resets.h"
#include "ui/ScreenServices.h"

namespace MenuScreen {

namespace {
std::set<std::string>& Reported() {
  static std::set<std::string> s_reported;
  return s_reported;
}
const bool s_registeredReset = engine::Resets::Register(&MenuScreen::Reset);
}  // namespace

engine::GameObject* Make(const std::string& prefab) {
  return PrefabLoader::Instantiate(prefab, ScreenServices::Instance().UIRoot());
}

void ReportNotBuilt(const std::string& name) {
  if (Reported().insert(name).second)
    engine::Log::Warning("The screen [" + name + "] is not available yet; an empty overlay stands in");
}

void Play(UISound sound) {
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlayUISound(sound);
}

void Reset() { Reported().clear(); }

}  // namespace MenuScreen
