#include "render/RenderServices.h"

namespace {

class NullRenderServices final : public RenderServices {
 public:
  void PushBlur() override {}
  void PopBlur() override {}
  void HideUIImmediately() override {}
  void HideWorldImmediately() override {}
  void PushFadeUI() override {}
  void PushFadeWorld() override {}
  void PopFadeUI() override {}
  void PopFadeWorld() override {}
  bool FIsFading() override { return false; }
  void TriggerRipple(const engine::Vec3&, const std::string&) override {}
  void SetLetterboxEdges(float, float) override {}
  void InitClouds(float, float) override {}
  void ClearPostEffects() override {}
  void AddPostEffect(const std::string&) override {}
};

}  // namespace

RenderServices& RenderServices::Instance() {
  static NullRenderServices null;
  return s_services ? *s_services : null;
}

RenderServices* RenderServices::Set(RenderServices* services) {
  RenderServices* previous = s_services;
  s_services = services;
  return previous;
}
