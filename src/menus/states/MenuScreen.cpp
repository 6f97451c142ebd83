/*
 * Gives the menu states their shared steps: making a screen under the interface root, playing a
 * sound, and lining a control legend up with a component. The only state is the set of screen
 * names already reported, which is emptied by the registered reset.
 */
#include "menus/states/MenuScreen.h"

#include <set>

#include "app/assets/PrefabLoader.h"
#include "app/input/ControlLegend.h"
#include "app/sound/SoundPlayer.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "ui/ScreenServices.h"

namespace MenuScreen {

namespace {
std::set<std::string>& Reported() {
  // Built at first use, so it does not depend on the order in which static objects are
  // initialised.
  static std::set<std::string> s_reported;
  return s_reported;
}
const bool s_registeredReset = engine::Resets::Register(&MenuScreen::Reset);
}  // namespace

engine::GameObject* Make(const std::string& prefab) {
  return PrefabLoader::Instantiate(prefab, ScreenServices::Instance().UIRoot());
}

void ReportNotBuilt(const std::string& name) {
  // The insert succeeds only for a new name, so each screen is logged once until the next reset.
  if (Reported().insert(name).second)
    engine::Log::Warning("The screen [" + name + "] is not available yet; an empty overlay stands in");
}

void Play(UISound sound) {
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlayUISound(sound);
}

void Reset() { Reported().clear(); }

void MoveBeside(ControlLegend* legend, engine::Component* target) {
  if (!legend || !target) return;
  auto* rect = target->GetComponent<engine::RectTransform>();
  if (!rect) return;
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  engine::Vec3 p = legend->transform().position();
  // Corners 0 and 2 are averaged for the middle height: 100 and 140 give 120. The legend's x and z
  // stay as they were.
  p.y = (c[0].y + c[2].y) * 0.5f;
  legend->transform().SetPosition(p);
}

}  // namespace MenuScreen
