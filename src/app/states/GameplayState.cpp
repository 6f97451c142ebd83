/*
 * Runs a play session from push to pop. Pushing loads the save and makes the player object and two
 * trays, each update either serves the menu keys or gives up on a failed load, and popping saves
 * and tears down. The flag m_fLoadFailed, settled in OnPush, decides both what the updates do and
 * whether the pop autosaves. The area to show is read from the pending teleport in WaaServices
 * whenever it is asked for.
 */
#include "app/states/GameplayState.h"

#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/saves/SavedGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "ui/DialogServices.h"
#include "ui/ScreenServices.h"
#include "world/WaaServices.h"
#include "world/WaaServices.h"
#include "engine/core/Template.h"

GameplayState::GameplayState(std::optional<std::string> strSave)
    : GameState(NAME, GameStateFlags::Default), m_strSave(std::move(strSave)) {}

std::optional<std::string> GameplayState::strWaaRestore() { return WaaServices::Instance().WaareqTeleport().waaid; }

bool GameplayState::FTryGetWaareq(WaaRequest& waareq) {
  waareq = WaaServices::Instance().WaareqTeleport();
  return true;
}

void GameplayState::OnPush() {
  // Failure is assumed until a non-empty save name, a successful load and a teleport to an area
  // the model manager finds have all been confirmed.
  m_fLoadFailed = true;
  WaaServices& waa = WaaServices::Instance();
  if (m_strSave && !m_strSave->empty() && SavedGame::LoadFile(*m_strSave)) {
    WaaRequest teleport = waa.WaareqTeleport();
    if (!teleport.isNone() && ModelManager::GetWaa(*teleport.waaid)) {
      waa.FadeUINextTeleport();
      m_fLoadFailed = false;
    }
  }
  if (Gulchward::instance && Gulchward::instance->playerPrefab)
    m_player = engine::Instantiate(*Gulchward::instance->playerPrefab);
  engine::Transform* tray = ScreenServices::Instance().WorldTrayParent();
  m_gobjOverlay = PrefabLoader::Instantiate("prefabs/ui/overlay_buttons_switch", tray);
  m_gobjEffects = PrefabLoader::Instantiate("prefabs/ui/effects_tray", tray);
}

void GameplayState::OnUpdate() {
  if (!m_fLoadFailed) {
    Gulchward::HandleMenuKeys();
    return;
  }
  Gulchward* main = Gulchward::instance;
  if (!main) return;
  main->ReturnToTitle();
  DialogServices::Instance().PushConfirm(
      "Something went wrong!",
      "That save didn't load properly. Please contact customer support, and we'll help you get your character back!",
      "I will!", "", nullptr);
}

void GameplayState::OnExit() {
  WaaServices& waa = WaaServices::Instance();
  // A teleport already loading or queued must not be replaced by one to the current position.
  if (waa.FIsLoadingOrGoingToLoad()) return;
  WaaRequest teleport = waa.WaareqTeleport();
  std::string waaid = waa.Waaid();
  engine::GameObject* player = m_player.get();
  if (player && !waaid.empty() && teleport.waaid == waaid)
    waa.TeleportWithPoint(waaid, player->transform().position(), true);
}

void GameplayState::OnPop() {
  // After a failed load the record is not worth saving. The autosave has to come before Clear,
  // which empties that record.
  if (!m_fLoadFailed) Gulchward::AutoSave();
  for (auto* ref : {&m_gobjOverlay, &m_gobjEffects, &m_player})
    if (engine::GameObject* go = ref->get()) engine::Destroy(*go);
  MPlayer::instance().Clear();
}
