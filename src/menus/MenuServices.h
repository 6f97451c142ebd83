#pragma once
// What the rest of the game asks of the menu screens: whether the travel map can open, the root
// area of an area id, and the journal's command handler. MapState, MapScroll and Journal
// implement it (named per method); until the composition root installs it, the null service
// answers from the records alone.

#include <string>

#include "engine/core/Event.h"
#include "engine/core/ServiceSlot.h"

class MEvalContext;
class MCommand;

class MenuServices : public engine::ServiceSlot<MenuServices> {
 public:
  virtual ~MenuServices() = default;

  // MapState::isMapAvailable: an area is loaded, it does not suppress the map, and the player's
  // "map" string is not empty.
  virtual bool FIsMapAvailable() = 0;
  // MapScroll::StrRootWaa: the area record's "parentwaa" when not empty, else the id up to its
  // first underscore.
  virtual std::string StrRootWaa(const std::string& waa) = 0;
  // Journal::HandleCommand: a SAY adds a line to the journal page; true for every op.
  virtual bool JournalHandleCommand(MEvalContext& ctx, MCommand& cmd) = 0;

  // OverlayButtonPanel::onToggleOpen: raised when the show/hide key toggles the menu button tray,
  // true when it is now open. Until the menus are installed, an event nothing raises.
  virtual engine::Event<bool>& onToggleTraysOpen();

  // The service in force until one is installed.
  static MenuServices& Null();
};
