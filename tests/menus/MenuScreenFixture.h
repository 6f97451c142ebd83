#pragma once
// The menu screens over the main component on the demo's own templates: a gameplay state at the
// bottom of the stack, the interface and menu components, the demo's packs, the menu states by
// name, a counting render service, and a few items and gear slots on the player.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameAppServices.h"
#include "app/Gulchward.h"
#include "app/states/GameState.h"
#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/util/TFN.h"
#include "engine/core/SceneGraph.h"
#include "menus/GameMenuServices.h"
#include "menus/inventory/Inventory.h"
#include "support/FakeRenderServices.h"
#include "ui/ScreenStateFixture.h"

namespace menutest {

// Items of every kind the screen treats apart: gear for two slots, a stack with a use script
// that shows in the inventory popup and one that closes the inventory, a quest item.
constexpr const char* kData = R"({
  "items": {
    "hat": {"name": "Dusty Hat", "category": "gear", "slot": "hat", "sellvalue": 5, "icon": "body_hat"},
    "tophat": {"name": "Tall Hat", "category": "gear", "slot": "hat", "sellvalue": 9},
    "shirt": {"name": "Flannel Shirt", "category": "gear", "slot": "shirt", "sellvalue": 4, "icon": "gear_shirt"},
    "beans": {"name": "Can of Beans", "category": "food", "stackable": 1, "sellvalue": 1, "icon": "item_beans",
              "usescript": "eat_beans", "uselink": "Eat"},
    "map_scrap": {"name": "Map Scrap", "category": "quest", "sellvalue": 0, "usescript": "read_scrap"},
    "key": {"name": "Antique Key", "category": "quest", "sellvalue": 2, "icon": "item_dam_key"}
  },
  "buckets": {
    "player_inventory_filters": ["any,any,Everything,icon_asterisk", "gear,any,Gear,icon_gear", "gear,hat,Hats,body_hat",
      "gear,shirt,Shirts,gear_shirt", "food,any,Grub,item_beans", "quest,any,Important,item_dam_key"]
  },
  "scripts": {
    "ui_button_inventory": {"start": [["EXIT", "inventory"]]},
    "ui_playerstats_inv": {"start": [["SAY", "Meat: @meat@"]]},
    "eat_beans": {"invpopup": [["REMOVEITEM", "beans"], ["INCFLAG", "beans_eaten"]]},
    "read_scrap": {"start": [["INCFLAG", "scrap_read"]]}
  }
})";

// Gameplay as far as the menus care: its step reads the menu keys.
class PlayState : public GameState {
 public:
  PlayState() : GameState("gameplay", GameStateFlags::Default) {}
  void OnUpdate() override { Gulchward::HandleMenuKeys(); }
};

class MenuScreenFixture : public uitest::ScreenStateFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpScreens({{Key::Menus_Inventory, engine::KeyCode::I},
                                          {Key::Menus_CharacterSheet, engine::KeyCode::C}}));
    RegisterMenuComponents();
    RegisterMenuScreens();
    RenderServices::Set(&render);
    AppServices::Set(&app);
    ModelManager::Instance().Parse(kData, false);
    MPlayer& player = MPlayer::instance();
    player.SetInt("meat", 12);
    for (const char* slot : {"hat", "shirt"}) player.gear.Set(slot, 0);
    ASSERT_NO_FATAL_FAILURE(MakeMainWithInterface());
    sm().Push(std::make_shared<PlayState>());
    Frames(1);
  }
  void TearDown() override {
    ScreenStateFixture::TearDown();
    RenderServices::Set(nullptr);
    AppServices::Set(nullptr);
  }

  int32_t Give(const std::string& id, int32_t count = 1) { return MPlayer::instance().AddItem(id, count, TFN::False); }

  std::string Top() { return sm().state() ? sm().state()->name : ""; }
  Inventory* Screen() { return engine::SceneGraph::instance().FindObjectOfType<Inventory>(); }
  // Opens the inventory by its key and lets every row be made.
  Inventory* OpenInventory(int frames = 4) {
    Tap(engine::KeyCode::I);
    Frames(frames);
    return Screen();
  }

  FakeRenderServices render;
  GameAppServices app;
};

}  // namespace menutest
