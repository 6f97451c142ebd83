#pragma once
// The video options screen's game state. The menu keys close it, except while the confirmation
// of a new screen mode counts down.

#include "app/states/MenuOverlayState.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "app/options/VideoOptions.h"

class VideoOptionsState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "video_options";
  static constexpr const char* PREFAB = "prefabs/ui/video_options";

  VideoOptionsState() : MenuOverlayState(NAME, GameStateFlags::Default) {}

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;

  VideoOptions* screen() const { return m_vidopt.get(); }

 private:
  engine::Ref<engine::GameObject> m_goScreen;
  engine::Ref<VideoOptions> m_vidopt;
};
