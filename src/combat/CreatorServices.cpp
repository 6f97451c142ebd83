/*
 * Answers the application states when there is no gallery and no shooting: lookups find nothing,
 * subscriptions discard the handler and return token 0, and actions do nothing, all without a log
 * entry.
 */
#include "combat/CreatorServices.h"

namespace {

class NullCreatorServices final : public CreatorServices {
 public:
  bool FFindGallery(engine::GameObject*) override { return false; }
  void ActivateGallery() override {}
  int SubscribeGalleryFinished(std::function<void(bool)>) override { return 0; }
  void UnsubscribeGalleryFinished(int) override {}
  // The struct's defaults: empty names, no animal and a reward of 0.
  Character GalleryCharacter() override { return {}; }
  std::vector<MenuButton> GalleryMenuButtons() override { return {}; }
  void GalleryGoBack() override {}
  int SubscribeShootAnything(std::function<void(const engine::Vec3&)>) override { return 0; }
  void UnsubscribeShootAnything(int) override {}
};

}  // namespace

void CreatorServices::AddTouchDetector(engine::GameObject&, bool, const std::vector<engine::Vec2>&,
                                       std::function<void(const engine::Vec3&)>) {}

CreatorServices& CreatorServices::Null() {
  static NullCreatorServices s_null;
  return s_null;
}
