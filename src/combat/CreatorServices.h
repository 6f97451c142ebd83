#pragma once
// What the application states ask of combat's shooting: the character creator's shooting gallery
// among the children of the title area (its activation, finished event and the character it
// made) and the event raised by every pointer shot that hits a shootable shape.
// GameCreatorServices implements it through CharacterCreatorShootingGallery and Shootable; until
// the composition root installs it, the null service has no gallery and no shots.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ServiceSlot.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class CreatorServices : public engine::ServiceSlot<CreatorServices> {
 public:
  // What the gallery made of the new character.
  struct Character {
    std::string firstName;
    std::string lastName;
    std::string fullName;
    bool isCowgirl = false;
    std::optional<std::string> animal;
    int32_t meatReward = 0;
  };

  virtual ~CreatorServices() = default;

  // CharacterCreatorShootingGallery among the children of the area object: whether one exists,
  // Activate, a subscription to onFinished (a token for Unsubscribe) and its character.
  virtual bool FFindGallery(engine::GameObject* areaObject) = 0;
  virtual void ActivateGallery() = 0;
  virtual int SubscribeGalleryFinished(std::function<void(bool fAccepted)> handler) = 0;
  virtual void UnsubscribeGalleryFinished(int token) = 0;
  virtual Character GalleryCharacter() = 0;
  // The gallery's menuButtons (its navigation records, in order) and GoBack.
  struct MenuButton {
    engine::Transform* button = nullptr;
    engine::Transform* up = nullptr;
    engine::Transform* right = nullptr;
    engine::Transform* down = nullptr;
    engine::Transform* left = nullptr;
    engine::Transform* autoNav = nullptr;
  };
  virtual std::vector<MenuButton> GalleryMenuButtons() = 0;
  virtual void GalleryGoBack() = 0;
  // The gallery takes a character made elsewhere (the character form: no animal) and finishes
  // as its play target does. Without a gallery nothing happens.
  virtual void GalleryPlayAs(const Character& character) { (void)character; }

  // Shootable::onShootAnything.
  virtual int SubscribeShootAnything(std::function<void(const engine::Vec3&)> handler) = 0;
  virtual void UnsubscribeShootAnything(int token) = 0;

  // The floor (fWall false) or back-wall touch plane of an area on that object, with that outline
  // in the object's local x-y plane; onTouch receives each point the plane reports. Without
  // shooting there is no touch.
  virtual void AddTouchDetector(engine::GameObject& object, bool fWall, const std::vector<engine::Vec2>& points,
                                std::function<void(const engine::Vec3&)> onTouch);

  // The service in force until one is installed.
  static CreatorServices& Null();
};
