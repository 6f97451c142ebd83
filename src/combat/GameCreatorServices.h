#pragma once
// Combat's answer to CreatorServices: the static shot event of the shootable shapes. The shooting
// gallery is not built yet, so there is no gallery to find, activate or finish.

#include "combat/CreatorServices.h"

class GameCreatorServices final : public CreatorServices {
 public:
  bool FFindGallery(engine::GameObject* areaObject) override;
  void ActivateGallery() override;
  int SubscribeGalleryFinished(std::function<void(bool fAccepted)> handler) override;
  void UnsubscribeGalleryFinished(int token) override;
  Character GalleryCharacter() override;
  std::vector<MenuButton> GalleryMenuButtons() override;
  void GalleryGoBack() override;
  int SubscribeShootAnything(std::function<void(const engine::Vec3&)> handler) override;
  void UnsubscribeShootAnything(int token) override;
};
