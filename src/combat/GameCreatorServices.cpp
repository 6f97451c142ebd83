#include "combat/GameCreatorServices.h"

#include "combat/aiming/TouchDetectors.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "engine/Log.h"

namespace {

void LogNoGallery() {
  static bool s_fLogged = false;
  if (s_fLogged) return;
  s_fLogged = true;
  engine::Log::Info("The character creator's shooting gallery is not available yet");
}

}  // namespace

bool GameCreatorServices::FFindGallery(engine::GameObject*) {
  LogNoGallery();
  return false;
}
void GameCreatorServices::ActivateGallery() {}
int GameCreatorServices::SubscribeGalleryFinished(std::function<void(bool)>) { return 0; }
void GameCreatorServices::UnsubscribeGalleryFinished(int) {}
CreatorServices::Character GameCreatorServices::GalleryCharacter() { return {}; }

int GameCreatorServices::SubscribeShootAnything(std::function<void(const engine::Vec3&)> handler) {
  return Shootable::onShootAnything().Subscribe(std::move(handler));
}
void GameCreatorServices::UnsubscribeShootAnything(int token) { Shootable::onShootAnything().Unsubscribe(token); }

void GameCreatorServices::AddTouchDetector(engine::GameObject& object, bool fWall, const std::vector<engine::Vec2>& points,
                                           std::function<void(const engine::Vec3&)> onTouch) {
  auto poly = std::make_shared<std::vector<engine::Vec2>>(points);
  if (fWall) {
    auto* wall = object.AddComponent<WallTouchDetector>();
    wall->SetPoly(poly);
    wall->safeDistance = -1;
    wall->onTouch.Subscribe(std::move(onTouch));
  } else {
    auto* ground = object.AddComponent<GroundTouchDetector>();
    ground->SetPoly(poly);
    ground->safeDistance = -1;
    ground->onTouch.Subscribe(std::move(onTouch));
  }
}
