/*
 * Update rebuilds its rules from the bucket whenever the model load count changes, then tests
 * their conditions every frame. The first true rule in bucket order wins the world picture and
 * another the interface picture, while every true post-process rule adds its effect. Show receives
 * the two names and touches an image only when its name has changed.
 */
#include "world/scene/WorldOverlay.h"

#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "app/assets/SpriteLoader.h"
#include "data/text/CommaSplit.h"
#include "data/records/MBucket.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutFitters.h"
#include "render/RenderServices.h"
#include "script/MEvalContext.h"

// Only the start of the name counts, and case matters: "ui_frame" is an interface picture, but
// "build_ui" belongs to the world.
WorldOverlay::OverlayKind WorldOverlay::KindForAsset(const std::string& asset) {
  if (asset.rfind("postprocess", 0) == 0) return OverlayKind::PostProcess;
  if (asset.rfind("ui", 0) == 0) return OverlayKind::UI;
  return OverlayKind::World;
}

void WorldOverlay::Update() {
  int32_t loadCount = ModelManager::Instance().loadCount;
  if (loadCount != m_loadCount) {
    m_loadCount = loadCount;
    m_aryFlag.clear();
    // The placeholder differs from the empty name, so the next Show acts even when no rule is true
    // and switches the image off; starting from an empty name, it would return early and leave the
    // image as it was.
    m_overlayWorld = {NOTHING, worldOverlayImage.get(), nullptr};
    m_overlayUI = {NOTHING, UIOverlayImage.get(), nullptr};
    if (m_overlayWorld.img) m_overlayWorld.arf = m_overlayWorld.img->gameObject().GetComponent<engine::AspectRatioFitter>();
    if (m_overlayUI.img) m_overlayUI.arf = m_overlayUI.img->gameObject().GetComponent<engine::AspectRatioFitter>();
    if (MBucket* bucket = ModelManager::GetBucket(OVERLAYS_BUCKET)) {
      for (const std::string& line : bucket->lines) {
        std::vector<std::string_view> parts = CommaPieces(line);
        // Lines without exactly two pieces are skipped. The pieces are views, so the rule stores
        // its own string copies.
        if (parts.size() != 2) continue;
        std::string asset(parts[1]);
        m_aryFlag.push_back({std::string(parts[0]), asset, KindForAsset(asset)});
      }
    }
  }

  // Effects are collected afresh each frame, so they must be cleared first or they would pile up;
  // doing it before the gameplay test also removes them once gameplay ends.
  RenderServices::Instance().ClearPostEffects();
  std::string world, ui;
  Gulchward* main = Gulchward::instance;
  // No main component counts as gameplay. Outside gameplay both names stay empty, which makes Show
  // hide both pictures.
  if (!main || main->state_machine().HasState("gameplay")) {
    bool fWorld = false, fUI = false;
    for (const Flag& flag : m_aryFlag) {
      // Once a slot is taken, later conditions of that kind are not even evaluated.
      if (flag.kind == OverlayKind::World && fWorld) continue;
      if (flag.kind == OverlayKind::UI && fUI) continue;
      if (!MEvalContext::GetBool(flag.name)) continue;
      switch (flag.kind) {
        case OverlayKind::World:
          world = flag.asset;
          fWorld = true;
          break;
        case OverlayKind::UI:
          ui = flag.asset;
          fUI = true;
          break;
        case OverlayKind::PostProcess:
          RenderServices::Instance().AddPostEffect(flag.asset);
          break;
      }
    }
  }
  Show(m_overlayWorld, world);
  Show(m_overlayUI, ui);

  if (engine::Image* night = nightModeImage.get()) {
    MPlayer& player = MPlayer::instance();
    if (player.nightmodeEnabled()) {
      night->gameObject().SetActive(true);
      engine::Color c = night->color();
      // The dimmer's opacity runs against the level: 0.3 gives an alpha of 0.7, and 1 makes it
      // fully transparent.
      c.a = 1 - player.nightmodeLevel();
      night->SetColor(c);
    } else {
      night->gameObject().SetActive(false);
    }
  }
}

void WorldOverlay::Show(Overlay& slot, const std::string& asset) {
  if (asset == slot.strAsset) return;
  // The name is stored before loading, so a sprite that cannot be found hides the image once and
  // is not looked up again every frame.
  slot.strAsset = asset;
  if (!slot.img) return;
  auto sprite = asset.empty() ? nullptr : SpriteLoader::SpriteForName(asset, -1);
  if (!sprite) {
    slot.img->gameObject().SetActive(false);
    return;
  }
  slot.img->SetSprite(sprite);
  slot.img->gameObject().SetActive(true);
  // The floor on the height avoids a division by zero; a 200 by 100 sprite gives a ratio of 2.
  if (slot.arf) slot.arf->SetAspectRatio(sprite->size().x / std::max(sprite->size().y, 1e-6f));
}

void WorldOverlay::Reflect(engine::Reflector& r) {
  r.Ref("worldOverlayImage", worldOverlayImage);
  r.Ref("UIOverlayImage", UIOverlayImage);
  r.Ref("nightModeImage", nightModeImage);
}
