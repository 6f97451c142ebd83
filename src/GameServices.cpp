#include "GameServices.h"

#include "app/GameAppServices.h"
#include "script/ScriptLanguage.h"

// Interfaces whose subsystem is not built yet keep their null service until it is:
// WaaServices, DialogServices, ScreenServices, CombatServices, CreatorServices, MenuServices,
// RenderServices.

namespace GameServices {

namespace {

ScriptLanguage s_scriptLanguage;
GameAppServices s_app;

}  // namespace

void Install() {
  ScriptServices::Set(&s_scriptLanguage);
  AppServices::Set(&s_app);
}

void Uninstall() {
  ScriptServices::Set(nullptr);
  AppServices::Set(nullptr);
}

}  // namespace GameServices
