#pragma once
// Full-screen pictures over the world and the interface chosen by player flags (the bucket
// "player_overlays": a condition and an asset per line), the post effects those rules ask for,
// and the night-mode dimmer.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class AspectRatioFitter;
}  // namespace engine

class WorldOverlay : public engine::Component {
 public:
  static constexpr const char* OVERLAYS_BUCKET = "player_overlays";
  static constexpr const char* NOTHING = "NOTHING_IS_HERE";

  enum class OverlayKind : int { World = 0, UI = 1, PostProcess = 2 };
  struct Flag {
    std::string name, asset;
    OverlayKind kind = OverlayKind::World;
  };
  struct Overlay {
    std::string strAsset;
    engine::Image* img = nullptr;
    engine::AspectRatioFitter* arf = nullptr;
  };

  engine::Ref<engine::Image> worldOverlayImage, UIOverlayImage, nightModeImage;
  int32_t m_loadCount = -1;
  std::vector<Flag> m_aryFlag;
  Overlay m_overlayWorld, m_overlayUI;

  static OverlayKind KindForAsset(const std::string& asset);

  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Show(Overlay& slot, const std::string& asset);
};
