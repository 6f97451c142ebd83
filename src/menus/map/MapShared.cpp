/*
 * Resolves area ids to map nodes through the area records, starts the journey script and picks an
 * icon by distance. The home rule falls back on the root rule. Nothing is kept between calls, so
 * the caller passes the focused icon in each time.
 */
#include "menus/map/MapShared.h"

#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "menus/map/MapIcon.h"
#include "script/ScriptContext.h"
#include "world/WaaServices.h"

namespace MapShared {

std::string StrRootWaa(const std::string& waaid) {
  if (waaid.empty()) return waaid;
  if (MWaa* record = ModelManager::GetWaa(waaid)) {
    std::string parent = record->GetStr("parentwaa");
    if (!parent.empty()) return parent;
  }
  // Without an underscore, find gives npos and substr returns the whole id; "mill_cellar" gives
  // "mill".
  return waaid.substr(0, waaid.find('_'));
}

std::string StrHomeWaa() {
  MWaa* waa = WaaServices::Instance().LoadedWaa();
  if (!waa) return {};
  std::string home = waa->GetStr("map_waa");
  return home.empty() ? StrRootWaa(waa->id) : home;
}

void RunEncounterScript() {
  ScriptContext ctx(SCRIPT_RANDOM_ENCOUNTER, &MPlayer::instance(), WaaServices::Instance().LoadedWaa(), nullptr, false);
  ctx.Run();
}

MapIcon* IconNearReticle(const std::vector<MapIcon*>& icons, engine::GameObject* reticle, MapIcon* focused,
                         float reticleRadius, float focusedIconScale) {
  if (!reticle) return nullptr;
  engine::Vec3 posReticle = reticle->transform().position();
  MapIcon* best = nullptr;
  // The extra 1 with the strict comparison below lets an icon exactly at the radius count: radius
  // 30 gives a limit of 901, and 900 passes. On a tie the earlier icon in the list stays.
  float bestD2 = reticleRadius * reticleRadius + 1;
  for (MapIcon* icon : icons) {
    if (!icon || !icon->gameObject().activeInHierarchy()) continue;
    engine::Transform& xfm = icon->transform();
    engine::Vec3 pos = xfm.position();
    engine::Vec3 offset{};
    if (auto* rt = icon->GetComponent<engine::RectTransform>()) {
      engine::Rect r = rt->rect();
      engine::Vec3 centre{r.x + r.width / 2, r.y + r.height / 2, 0};
      offset = xfm.TransformPoint(centre) - pos;
    }
    // At a focus scale of 1.2 a centre offset of 12 goes back to 10, so enlarging an icon does not
    // move the point it is measured by.
    if (icon == focused && focusedIconScale != 0) offset = offset * (1 / focusedIconScale);
    engine::Vec3 c = pos + offset;
    float dx = c.x - posReticle.x, dy = c.y - posReticle.y;
    float d2 = dx * dx + dy * dy;
    if (d2 < bestD2) {
      bestD2 = d2;
      best = icon;
    }
  }
  return best;
}

}  // namespace MapShared
