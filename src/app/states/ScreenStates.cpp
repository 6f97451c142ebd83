#include "app/states/ScreenStates.h"

#include <map>
#include <set>
#include <string>

#include "app/states/ChooseClassState.h"
#include "app/states/MenuOverlayState.h"
#include "app/options/OptionsState.h"
#include "engine/Log.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&ScreenStates::Reset);
}  // namespace

namespace {

using F = GameStateFlags;
constexpr F MENU_FLAGS = F::Default | F::BlurWorld | F::PauseWorld;                            // 2115
constexpr F MAP_FLAGS = F::AllowDebugOverlay | F::PauseWorld | F::NewControlLegendGroup | F::BlurWorld;  // 2113 + blur

// Screen names whose stand-in has said once that the screen is not built yet.
std::set<std::string>& Reported() {
  static std::set<std::string> s_reported;
  return s_reported;
}

// A menu screen that is not built yet: an empty overlay of its name stands in for it (so keys,
// toggling and closing work as they will), and says so once in the log.
ScreenStates::Entry Menu(const char* name, F flags) {
  return {[name, flags] {
            if (Reported().insert(name).second)
              engine::Log::Warning(std::string("The screen [") + name + "] is not available yet; an empty overlay stands in");
            return std::make_shared<MenuOverlayState>(name, flags);
          },
          nullptr};
}

std::map<std::string, ScreenStates::Entry> Defaults() {
  return {
      {"combat", {[] { return std::make_shared<GameState>("combat", F::Default); }, nullptr}},
      {"character_sheet", Menu("character_sheet", MENU_FLAGS)},
      {"charsheet", Menu("character_sheet", MENU_FLAGS)},
      {"journal", Menu("journal", F::Default)},
      {"choose_class", {[] { return std::make_shared<ChooseClassState>(); }, nullptr}},
      {"store", Menu("store", F::Default)},
      {"map", Menu("map", MAP_FLAGS)},
      {"options", {[] { return std::make_shared<OptionsState>(); }, nullptr}},
      {"inventory", Menu("inventory", MENU_FLAGS)},
  };
}

std::map<std::string, ScreenStates::Entry>& Table() {
  static std::map<std::string, ScreenStates::Entry> s_table = Defaults();
  return s_table;
}

}  // namespace

bool ScreenStates::FKnows(const std::string& name) { return Table().count(name) > 0; }

std::shared_ptr<GameState> ScreenStates::Create(const std::string& name) {
  auto it = Table().find(name);
  if (it == Table().end() || !it->second.create) return nullptr;
  return it->second.create();
}

bool ScreenStates::FFadeUIFirst(const std::string& name, const GameState& state) {
  auto it = Table().find(name);
  return it != Table().end() && it->second.fadeUIFirst && it->second.fadeUIFirst(state);
}

void ScreenStates::Register(const std::string& name, Entry entry) {
  if (FKnows(name)) Table()[name] = std::move(entry);
}

void ScreenStates::Reset() {
  Table() = Defaults();
  Reported().clear();
}
