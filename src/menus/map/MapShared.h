#pragma once
// What the fixed and the scrolling map share: the root-area rule that finds an area's map node,
// the home area of the loaded area, running the journey script, and the reticle's focus on the
// nearest icon.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
}  // namespace engine
class MapIcon;

namespace MapShared {

constexpr const char* SCRIPT_RANDOM_ENCOUNTER = "randomencounter";

// The root area of an area id: empty input unchanged; the area record's "parentwaa" when not
// empty; otherwise the id up to its first underscore (the whole id without one).
std::string StrRootWaa(const std::string& waaid);
// The loaded area's "map_waa", else the root of its id; empty without an area.
std::string StrHomeWaa();
// Runs "randomencounter" with the player record and the loaded area's record.
void RunEncounterScript();
// The active icon whose centre lies nearest the reticle within reach (squared distance below
// radius² + 1); the focused icon's enlargement is taken out of its centre. None without a reticle.
MapIcon* IconNearReticle(const std::vector<MapIcon*>& icons, engine::GameObject* reticle, MapIcon* focused,
                         float reticleRadius, float focusedIconScale);

}  // namespace MapShared
