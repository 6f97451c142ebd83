/*
 * Connects the menu screens to the rest of the game in three ways: it forwards service calls to
 * the screen classes, registers the menu components by name, and registers how each screen's state
 * is made. The forwarding methods keep no state of their own. The two registration functions are
 * independent of the service object and fill the registries that templates and screen names are
 * looked up in.
 */
#include "menus/GameMenuServices.h"

#include <memory>

#include "app/states/ScreenStates.h"
#include "engine/core/Reflect.h"
#include "menus/charsheet/CharacterSheet.h"
#include "menus/charsheet/SkillListing.h"
#include "engine/core/SceneGraph.h"
#include "menus/hud/OverlayButtonPanel.h"
#include "menus/inventory/Inventory.h"
#include "menus/inventory/InventoryButtons.h"
#include "menus/inventory/InventoryGear.h"
#include "menus/inventory/InventoryItem.h"
#include "menus/inventory/InventorySwitch.h"
#include "menus/journal/Journal.h"
#include "menus/map/Map.h"
#include "menus/map/MapIcon.h"
#include "menus/map/MapScroll.h"
#include "menus/states/CharacterSheetState.h"
#include "menus/states/InventoryState.h"
#include "menus/states/JournalState.h"
#include "menus/states/MapState.h"
#include "menus/states/StoreState.h"
#include "menus/store/NpcStore.h"
#include "menus/store/NpcStoreItem.h"
#include "menus/store/NpcStorePreview.h"

bool GameMenuServices::FIsMapAvailable() { return MapState::isMapAvailable(); }

std::string GameMenuServices::StrRootWaa(const std::string& waa) { return MapScroll::StrRootWaa(waa); }

bool GameMenuServices::JournalHandleCommand(MEvalContext& ctx, MCommand& cmd) {
  // The journal is looked up on each call, so no pointer to it is kept that could outlast its
  // scene. Without one, the null service takes the command, adds no line and still reports true.
  if (Journal* journal = engine::SceneGraph::instance().FindObjectOfType<Journal>()) return journal->HandleCommand(ctx, cmd);
  return MenuServices::Null().JournalHandleCommand(ctx, cmd);
}

engine::Event<bool>& GameMenuServices::onToggleTraysOpen() { return OverlayButtonPanel::onToggleOpen(); }

// Template files refer to the components by these strings, so a renamed class should keep its
// string or have its templates changed with it.
void RegisterMenuComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<Inventory>("Inventory");
  ComponentRegistry::Register<InventorySwitch>("InventorySwitch");
  ComponentRegistry::Register<InventoryItem>("InventoryItem");
  ComponentRegistry::Register<InventoryGear>("InventoryGear");
  ComponentRegistry::Register<InventoryFilterButton>("InventoryFilterButton");
  ComponentRegistry::Register<InventoryFilterButtonSwitch>("InventoryFilterButtonSwitch");
  ComponentRegistry::Register<InventoryUseItemButton>("InventoryUseItemButton");
  ComponentRegistry::Register<InventoryEquipUnequipButton>("InventoryEquipUnequipButton");
  ComponentRegistry::Register<SkillListing>("SkillListing");
  ComponentRegistry::Register<SkillListingLine>("SkillListingLine");
  ComponentRegistry::Register<CharacterSheet>("CharacterSheet");
  ComponentRegistry::Register<CharacterSheetSwitch>("CharacterSheetSwitch");
  ComponentRegistry::Register<CharacterSheetFilterSwitch>("CharacterSheetFilterSwitch");
  ComponentRegistry::Register<OverlayButtonPanel>("OverlayButtonPanel");
  ComponentRegistry::Register<MeatDisplay>("MeatDisplay");
  ComponentRegistry::Register<Journal>("Journal");
  ComponentRegistry::Register<MapIcon>("MapIcon");
  ComponentRegistry::Register<Map>("Map");
  ComponentRegistry::Register<MapScroll>("MapScroll");
  ComponentRegistry::Register<NpcStore>("NpcStore");
  ComponentRegistry::Register<NpcStoreItem>("NpcStoreItem");
  ComponentRegistry::Register<NpcStorePreview>("NpcStorePreview");
}

void RegisterMenuScreens() {
  // The tag carries the state's type without constructing a state. Each entry makes a fresh state
  // whenever its function is called, so nothing carries over from an earlier opening through the
  // object itself.
  auto make = [](auto tag) {
    using S = typename decltype(tag)::type;
    return ScreenStates::Entry{[] { return std::make_shared<S>(); }, nullptr};
  };
  ScreenStates::Register("inventory", make(std::type_identity<InventoryState>{}));
  ScreenStates::Register("character_sheet", make(std::type_identity<CharacterSheetState>{}));
  // A second name for the same state; both must stay while callers may use either.
  ScreenStates::Register("charsheet", make(std::type_identity<CharacterSheetState>{}));
  ScreenStates::Register("store", make(std::type_identity<StoreState>{}));
  ScreenStates::Register("journal", make(std::type_identity<JournalState>{}));
  // The map is the one entry here with a second function, which asks the state itself whether the
  // interface fades first.
  ScreenStates::Register("map", {[] { return std::make_shared<MapState>(); },
                                 [](const GameState& state) {
                                   // The function receives the base type, and a state of another
                                   // type gives null and so false.
                                   auto* map = dynamic_cast<const MapState*>(&state);
                                   return map && map->fadeUIFirst();
                                 }});
}
