#pragma once
// The menu screens' answers to the rest of the game, installed by the composition root, and the
// registration of the menu components and of the menu screens' game states.

#include "menus/MenuServices.h"

class GameMenuServices final : public MenuServices {
 public:
  bool FIsMapAvailable() override;
  std::string StrRootWaa(const std::string& waa) override;
  bool JournalHandleCommand(MEvalContext& ctx, MCommand& cmd) override;
  engine::Event<bool>& onToggleTraysOpen() override;
};

void RegisterMenuComponents();
// The menu screens' states replace the stand-ins that PushStateByName makes by name.
void RegisterMenuScreens();
