/*
 * Answers rendering requests while no real service is installed, and supplies the base-class
 * defaults for operations an implementation does not override. The null service remembers just
 * fade counts and hide flags, so code asking whether a cover is on gets an immediate answer; its
 * other operations do nothing or return an empty result. The defaults either report that nothing
 * was found or pass through LogUnavailableOnce. All the state is static and is cleared by
 * callbacks registered with engine::Resets.
 */
#include "render/RenderServices.h"

#include <set>

#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"

namespace {

class NullRenderServices final : public RenderServices {
 public:
  void PushBlur() override {}
  void PopBlur() override {}
  void HideUIImmediately() override { s_fHiddenUI = true; }
  void HideWorldImmediately() override { s_fHiddenWorld = true; }
  void PushFadeUI() override { ++s_cFadeUI; }
  void PushFadeWorld() override { ++s_cFadeWorld; }
  void PopFadeUI() override {
    // The guard keeps an unmatched pop from driving the count to -1, where the next push would
    // only bring it back to 0 and show no cover.
    if (s_cFadeUI > 0) --s_cFadeUI;
  }
  void PopFadeWorld() override {
    if (s_cFadeWorld > 0) --s_cFadeWorld;
  }
  // A cover here is either on or off with no transition between, so no fade is ever in progress.
  bool FIsFading() override { return false; }
  // Pushes nest: after two pushes and one pop the count is 1 and the cover is still on.
  bool FIsUIFaderOn() override { return s_cFadeUI > 0 || s_fHiddenUI; }
  bool FIsWorldFaderOn() override { return s_cFadeWorld > 0 || s_fHiddenWorld; }
  void TriggerRipple(const engine::Vec3&, const std::string&) override {}
  void SetLetterboxEdges(float, float) override {}
  void InitClouds(float, float) override {}
  void ClearPostEffects() override {}
  void AddPostEffect(const std::string&) override {}
  engine::Camera* WorldCamera() override { return nullptr; }
  int SubscribeSignHit(std::function<void(const std::string&)>) override { return 0; }
  void UnsubscribeSignHit(int) override {}

  static void Reset() {
    s_cFadeUI = 0;
    s_fHiddenUI = false;
    s_cFadeWorld = 0;
    s_fHiddenWorld = false;
  }

 private:
  static inline int s_cFadeUI = 0;
  static inline bool s_fHiddenUI = false;
  static inline int s_cFadeWorld = 0;
  static inline bool s_fHiddenWorld = false;
};

// Initialising this constant is what registers the reset; the stored value carries no state of its
// own.
const bool s_resetNull = engine::Resets::Register(&NullRenderServices::Reset);

std::set<std::string> s_reported;
// Must stay below s_reported: statics in one file are built in order, so the set exists before its
// callback is registered.
const bool s_resetReported = engine::Resets::Register([] { s_reported.clear(); });

}  // namespace

bool RenderServices::TriggerEmitterTimed(engine::GameObject&, float) { return false; }
std::vector<engine::Transform*> RenderServices::NamedSigns(engine::GameObject&) { return {}; }

namespace {

// Nothing rides on an object without a renderer.
class NoAddonEffects final : public RenderServices::AddonEffects {
 public:
  bool FHasParticleSystem() const override { return false; }
  bool FHasSpriteEmitter() const override { return false; }
  bool FHasBeam() const override { return false; }
  bool FIsLocal() const override { return false; }
  bool FIsActive() const override { return false; }
  void Stop() override {}
  void FireBeam(const engine::Vec3&, const engine::Vec3&) override {}
  bool FBeamHitEnd() const override { return false; }
};

}  // namespace

// Returns an object that answers no to everything instead of a null pointer, so the caller can
// query it without a check.
std::unique_ptr<RenderServices::AddonEffects> RenderServices::AddonEffectsOf(engine::GameObject&) {
  return std::make_unique<NoAddonEffects>();
}
bool RenderServices::FAddEmitterFromRecord(engine::GameObject&, const std::string&) { return false; }
void RenderServices::DestroyWhenParticlesEnd(engine::GameObject& object) { engine::Destroy(&object); }

RenderServices& RenderServices::Null() {
  // Built on the first call and shared by all later ones; callers get a reference and do not own
  // it.
  static NullRenderServices s_null;
  return s_null;
}

void RenderServices::LogUnavailableOnce(const std::string& operation) {
  (void)s_resetReported;
  // insert().second is true only when the name was not in the set yet, so a second AddElementLight
  // request stays silent until a reset empties the set.
  if (s_reported.insert(operation).second)
    engine::Log::Warning("Render: " + operation + " is not available yet; the request is dropped");
}

void RenderServices::AddElementLight(engine::Transform&, const ElementLight&) { LogUnavailableOnce("AddElementLight"); }
void RenderServices::AddElementShadows(engine::GameObject&, const engine::Quat&, float) {
  LogUnavailableOnce("AddElementShadows");
}
void RenderServices::StartSpriteParticle(engine::GameObject&, const std::string&, bool) {
  LogUnavailableOnce("StartSpriteParticle");
}
