#pragma once
// What the menu states share: making a screen from its template under the interface root, the
// one log line for a screen whose own component is not built yet, playing an interface sound, and
// keeping a controller screen's key legend level with what it speaks of.

#include <string>

#include "app/sound/UISound.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine
class ControlLegend;

namespace MenuScreen {

// The screen's object made from the template under the interface root, or none (logged by the
// template loader).
engine::GameObject* Make(const std::string& prefab);
// Once per screen name and run: the screen is shown as an empty overlay until it is built.
void ReportNotBuilt(const std::string& name);
void Play(UISound sound);
// Moves a legend so that its world height is the middle of the target's rectangle (nothing
// without either or without a rectangle).
void MoveBeside(ControlLegend* legend, engine::Component* target);
// Forgets which screens were reported (tests).
void Reset();

}  // namespace MenuScreen
