#pragma once
// What both inventory screens do alike: the player-record keys their choices are kept under and
// their drag states (a base both screens take), the item of a pressed row, whether a canvas point
// falls in a drop zone, the
// copy of a row or slot that follows the pointer in a drag, and running an item's use script.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class RectTransform;
class Transform;
}  // namespace engine
class InventoryItem;
class MItem;

namespace InventoryDefs {

struct ScreenKeys {
  static constexpr const char* KEY_STYLE = "__ITEM_DISPLAY_STYLE";
  static constexpr const char* KEY_ORDER = "__ITEM_DISPLAY_ORDER";
  static constexpr const char* KEY_FILTER = "__ITEM_DISPLAY_FILTER";
  static constexpr const char* KEY_FILTERS_HIDDEN = "__ITEM_DISPLAY_FILTERS_HIDDEN";
  static constexpr const char* KEY_FILTERS_AVAILABLE = "__ITEM_DISPLAY_FILTERS_AVAILABLE";
  static constexpr const char* DEFAULT_FILTER_STRING = "any,any";

  enum class DragState : int32_t { None = 0, Item = 1, Gear = 2 };
};

// The item of a row the player pressed (how: "clicked", "double-clicked"), marked as seen in its
// record and on the row; none, with a log line, when the row holds no item.
MItem* SeenItemOfRow(InventoryItem* row, const char* how);
// Whether a canvas point lies inside the zone's rectangle (none: never).
bool FInsideZone(engine::RectTransform* zone, engine::Vec2 canvasPoint);
bool FInsideAnyZone(const std::vector<engine::Ref<engine::RectTransform>>& zones, engine::Vec2 canvasPoint);
// A copy of the dragged object under the parent that no pointer ray stops at; none if it could
// not be made.
engine::GameObject* MakeDragCopy(engine::GameObject& source, engine::Transform& parent);
// The click of a use button: runs the script on the held item of that id with the item in its
// "item" namespace, closing the screen first (closeScreen) unless the script is an inventory
// popup. Nothing runs when the player no longer holds the item.
void RunUseScript(const std::string& script, int32_t invid, const std::function<void()>& closeScreen);

}  // namespace InventoryDefs
