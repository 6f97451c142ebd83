#pragma once
// The key remapping screen's game state. The menu keys close it at once while no binding is
// awaited; while one is, and in the frame it ends, the keys belong to the binding.

#include "app/states/MenuOverlayState.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "app/options/RemapKeys.h"

class RemapKeysState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "remap_keys";
  static constexpr const char* PREFAB = "prefabs/ui/remap_keys";

  RemapKeysState() : MenuOverlayState(NAME, GameStateFlags::Default) {}

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;

  RemapKeys* screen() const { return m_remapkeys.get(); }

 private:
  engine::Ref<engine::GameObject> m_goScreen;
  engine::Ref<RemapKeys> m_remapkeys;
};
