/*
 * Holds the steps the inventory screens share, as free functions that keep no state of their own.
 * They act on the row, zone or object passed in, and the use script works on the player's current
 * items.
 */
#include "menus/inventory/InventoryScreens.h"

#include <memory>

#include "app/sound/SoundPlayer.h"
#include "data/player/MPlayer.h"
#include "data/records/MItem.h"
#include "data/records/MWaa.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "menus/inventory/InventoryItem.h"
#include "script/ScriptContext.h"
#include "world/WaaServices.h"

namespace InventoryDefs {

MItem* SeenItemOfRow(InventoryItem* row, const char* how) {
  if (!row || !row->item()) {
    engine::Log::Error(std::string("Error: An inventory item [") + (row ? "row" : "null") + "] was " + how +
                       ", but there's no item there!");
    return nullptr;
  }
  MItem* item = row->item();
  // The record and the row each keep a new flag, so both are cleared; otherwise the mark would
  // stay on screen or return when it is read from the record.
  item->SetBool("new", false);
  row->SetIsNew(false);
  return item;
}

bool FInsideZone(engine::RectTransform* zone, engine::Vec2 canvasPoint) {
  if (!zone) return false;
  engine::Vec2 local;
  if (!zone->CanvasPointToLocal(canvasPoint, local)) return false;
  const engine::Rect r = zone->rect();
  // The left and lower edges count as inside and the far edges don't, so a point on the border of
  // two adjoining zones falls in only one.
  return r.x <= local.x && local.x < r.x + r.width && r.y <= local.y && local.y < r.y + r.height;
}

bool FInsideAnyZone(const std::vector<engine::Ref<engine::RectTransform>>& zones, engine::Vec2 canvasPoint) {
  for (const auto& zone : zones)
    if (FInsideZone(zone.get(), canvasPoint)) return true;
  return false;
}

engine::GameObject* MakeDragCopy(engine::GameObject& source, engine::Transform& parent) {
  engine::GameObject* copy = engine::Instantiate(source, &parent, false);
  if (!copy) return nullptr;
  // The copy lies under the pointer, so its graphics must not catch rays meant for what is
  // beneath.
  for (engine::Graphic* g : copy->GetComponentsInChildren<engine::Graphic>(true)) g->raycastTarget = false;
  return copy;
}

void RunUseScript(const std::string& script, int32_t invid, const std::function<void()>& closeScreen) {
  SoundPlayer::ButtonClick();
  MPlayer& player = MPlayer::instance();
  std::shared_ptr<MItem>* held = player.items.Find(invid);
  if (!held) return;
  std::shared_ptr<MItem> item = *held;  // the script may remove it from the player
  ScriptContext ctx(script, &player, WaaServices::Instance().LoadedWaa(), item.get(), true);
  if (ctx.evalContext()) ctx.evalContext()->AddNamespace("item", std::static_pointer_cast<MData>(item));
  // The context already knows the script's type before it runs, so the screen can be closed ahead
  // of Run.
  if (ctx.type != ScriptType::InventoryPopup && closeScreen) closeScreen();
  ctx.Run();
}

}  // namespace InventoryDefs
