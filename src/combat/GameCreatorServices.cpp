/*
 * Connects the application states to the character creator's gallery, the global shot event and
 * the touch planes of areas. FFindGallery has to come first for the gallery calls: it stores what
 * it finds in m_gallery, and without a gallery they do nothing or return empty results. Shot
 * subscriptions and touch detectors do not depend on it.
 */
#include "combat/GameCreatorServices.h"

#include "combat/aiming/TouchDetectors.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

CharacterCreatorShootingGallery* GameCreatorServices::gallery() const { return m_gallery.get(); }

bool GameCreatorServices::FFindGallery(engine::GameObject* areaObject) {
  // A null area or a search that finds nothing also clears the reference, so the gallery of an
  // earlier area is not used by mistake.
  m_gallery = areaObject ? areaObject->GetComponentInChildren<CharacterCreatorShootingGallery>(true) : nullptr;
  return m_gallery.get() != nullptr;
}

void GameCreatorServices::ActivateGallery() {
  if (CharacterCreatorShootingGallery* g = m_gallery.get()) g->Activate();
}

int GameCreatorServices::SubscribeGalleryFinished(std::function<void(bool)> handler) {
  CharacterCreatorShootingGallery* g = m_gallery.get();
  return g ? g->onFinished.Subscribe(std::move(handler)) : 0;
}

void GameCreatorServices::UnsubscribeGalleryFinished(int token) {
  // The token is applied to whichever gallery is held now, so unsubscribe before FFindGallery
  // switches to another one.
  if (CharacterCreatorShootingGallery* g = m_gallery.get()) g->onFinished.Unsubscribe(token);
}

CreatorServices::Character GameCreatorServices::GalleryCharacter() {
  Character c;
  if (CharacterCreatorShootingGallery* g = m_gallery.get()) {
    c.firstName = g->firstName();
    c.lastName = g->lastName();
    c.fullName = g->fullName();
    c.isCowgirl = g->isCowgirl();
    c.animal = g->animal();
    c.meatReward = g->meatReward();
  }
  return c;
}
std::vector<CreatorServices::MenuButton> GameCreatorServices::GalleryMenuButtons() {
  std::vector<MenuButton> buttons;
  // The braces fill MenuButton by position, so this order must follow the struct: button, up,
  // right, down, left, autoNav.
  if (CharacterCreatorShootingGallery* g = m_gallery.get())
    for (const auto& b : g->menuButtons)
      buttons.push_back({b.button.get(), b.up.get(), b.right.get(), b.down.get(), b.left.get(), b.autoTransform.get()});
  return buttons;
}

void GameCreatorServices::GalleryGoBack() {
  if (CharacterCreatorShootingGallery* g = m_gallery.get()) g->GoBack();
}

void GameCreatorServices::GalleryPlayAs(const Character& c) {
  // Only these four values are handed over; the fullName and animal of the given character are
  // ignored.
  if (CharacterCreatorShootingGallery* g = m_gallery.get()) g->PlayAs(c.isCowgirl, c.firstName, c.lastName, c.meatReward);
}

int GameCreatorServices::SubscribeShootAnything(std::function<void(const engine::Vec3&)> handler) {
  return Shootable::onShootAnything().Subscribe(std::move(handler));
}
void GameCreatorServices::UnsubscribeShootAnything(int token) { Shootable::onShootAnything().Unsubscribe(token); }

void GameCreatorServices::AddTouchDetector(engine::GameObject& object, bool fWall, const std::vector<engine::Vec2>& points,
                                           std::function<void(const engine::Vec3&)> onTouch) {
  // A copy shared with the detector, so the outline outlives the caller's vector. Each call adds a
  // further detector to the object.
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
