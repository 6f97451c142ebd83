#include "app/ControlComponents.h"

#include "app/ControlLegend.h"
#include "app/ControlLegendGroup.h"
#include "app/GamepadGlyph.h"
#include "app/GlyphTextures.h"
#include "app/HotkeySprites.h"
#include "app/SimulateKeyButton.h"
#include "engine/core/Reflect.h"

void RegisterControlComponents() {
  engine::ComponentRegistry::Register<ControlLegend>("ControlLegend");
  engine::ComponentRegistry::Register<ControlLegendGroup>("ControlLegendGroup");
  engine::ComponentRegistry::Register<GamepadGlyph>("GamepadGlyph");
  engine::ComponentRegistry::Register<GlyphTextures>("GlyphTextures");
  engine::ComponentRegistry::Register<HotkeySprites>("HotkeySprites");
  engine::ComponentRegistry::Register<SimulateKeyButton>("SimulateKeyButton");
}
