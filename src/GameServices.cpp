#include "GameServices.h"

#include "app/GameAppServices.h"
#include "script/ScriptLanguage.h"
#include "world/areas/WaaAreaServices.h"

// Interfaces whose subsystem is not built yet keep their null service until it is:
// DialogServices, ScreenServices, CombatServices, CreatorServices, MenuServices,
// RenderServices.

namespace GameServices {

namespace {

ScriptLanguage s_scriptLanguage;
GameAppServices s_app;
WaaAreaServices s_waa;

}  // namespace

void Install() {
  ScriptServices::Set(&s_scriptLanguage);
  AppServices::Set(&s_app);
  WaaServices::Set(&s_waa);
}

void Uninstall() {
  ScriptServices::Set(nullptr);
  AppServices::Set(nullptr);
  WaaServices::Set(nullptr);
}

}  // namespace GameServices
