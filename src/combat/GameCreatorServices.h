#pragma once
// Combat's answer to CreatorServices: the character creator's shooting gallery found under the
// area object, the static shot event of the shootable shapes and the touch planes of areas.

#include "combat/CreatorServices.h"
#include "engine/core/Ref.h"

class CharacterCreatorShootingGallery;

class GameCreatorServices final : public CreatorServices {
 public:
  bool FFindGallery(engine::GameObject* areaObject) override;
  void ActivateGallery() override;
  int SubscribeGalleryFinished(std::function<void(bool fAccepted)> handler) override;
  void UnsubscribeGalleryFinished(int token) override;
  Character GalleryCharacter() override;
  std::vector<MenuButton> GalleryMenuButtons() override;
  void GalleryGoBack() override;
  void GalleryPlayAs(const Character& character) override;
  int SubscribeShootAnything(std::function<void(const engine::Vec3&)> handler) override;
  void UnsubscribeShootAnything(int token) override;

  CharacterCreatorShootingGallery* gallery() const;
  // A GroundTouchDetector or WallTouchDetector on the object.
  void AddTouchDetector(engine::GameObject& object, bool fWall, const std::vector<engine::Vec2>& points,
                        std::function<void(const engine::Vec3&)> onTouch) override;

 private:
  engine::Ref<CharacterCreatorShootingGallery> m_gallery;
};
