#include "combat/GameCreatorServices.h"

#include "combat/shooting/Shootable.h"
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
std::vector<CreatorServices::MenuButton> GameCreatorServices::GalleryMenuButtons() { return {}; }
void GameCreatorServices::GalleryGoBack() {}

int GameCreatorServices::SubscribeShootAnything(std::function<void(const engine::Vec3&)> handler) {
  return Shootable::onShootAnything().Subscribe(std::move(handler));
}
void GameCreatorServices::UnsubscribeShootAnything(int token) { Shootable::onShootAnything().Unsubscribe(token); }
