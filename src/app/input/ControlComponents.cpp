/*
 * Ties each input component class to the string that templates use for it. The call has to come
 * before a template naming one of them is built.
 */
#include "app/input/ControlComponents.h"

#include "app/input/ControlLegend.h"
#include "app/input/ControlLegendGroup.h"
#include "app/input/GamepadGlyph.h"
#include "app/input/GlyphTextures.h"
#include "app/input/HotkeySprites.h"
#include "app/input/SimulateKeyButton.h"
#include "engine/core/Reflect.h"

void RegisterControlComponents() {
  // The string is independent of the C++ name, so renaming a class must leave it unchanged for
  // existing templates.
  engine::ComponentRegistry::Register<ControlLegend>("ControlLegend");
  engine::ComponentRegistry::Register<ControlLegendGroup>("ControlLegendGroup");
  engine::ComponentRegistry::Register<GamepadGlyph>("GamepadGlyph");
  engine::ComponentRegistry::Register<GlyphTextures>("GlyphTextures");
  engine::ComponentRegistry::Register<HotkeySprites>("HotkeySprites");
  engine::ComponentRegistry::Register<SimulateKeyButton>("SimulateKeyButton");
}
