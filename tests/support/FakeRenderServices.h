/*
 * Replaces rendering with counters and a text log. Pushes and pops move the blur and fade counts,
 * and FIsFading is worked out from the two fade counts, so a fade lasts until each push has been
 * popped. One-off effects are logged by name, without their positions or sizes.
 */
#pragma once
// A render service for tests: request counts for the blur and the two faders, and a log of the
// effects asked for.

#include <string>
#include <vector>

#include "render/RenderServices.h"

class FakeRenderServices : public RenderServices {
 public:
  int blur = 0, fadeUI = 0, fadeWorld = 0;
  // Set by the test alone: pushing or popping a fade does not change these.
  bool uiFaderOn = false, worldFaderOn = false;
  std::vector<std::string> calls;

  void PushBlur() override { ++blur; }
  // Stops at 0, so a surplus pop cannot cancel a later push. The fade pops do the same.
  void PopBlur() override { blur = blur > 0 ? blur - 1 : 0; }
  void HideUIImmediately() override { calls.push_back("HideUI"); }
  void HideWorldImmediately() override { calls.push_back("HideWorld"); }
  void PushFadeUI() override { ++fadeUI; }
  void PushFadeWorld() override { ++fadeWorld; }
  void PopFadeUI() override { fadeUI = fadeUI > 0 ? fadeUI - 1 : 0; }
  void PopFadeWorld() override { fadeWorld = fadeWorld > 0 ? fadeWorld - 1 : 0; }
  // One outstanding request on either fader is enough.
  bool FIsFading() override { return fadeUI > 0 || fadeWorld > 0; }
  bool FIsUIFaderOn() override { return uiFaderOn; }
  bool FIsWorldFaderOn() override { return worldFaderOn; }
  void TriggerRipple(const engine::Vec3&, const std::string& name) override { calls.push_back("Ripple " + name); }
  void SetLetterboxEdges(float, float) override { calls.push_back("Letterbox"); }
  void InitClouds(float, float) override { calls.push_back("Clouds"); }
  void ClearPostEffects() override { calls.push_back("ClearPostEffects"); }
  void AddPostEffect(const std::string& key) override { calls.push_back("AddPostEffect " + key); }
  engine::Camera* WorldCamera() override { return nullptr; }
  // The callback is not kept, so no sign hit is ever reported through this fake.
  int SubscribeSignHit(std::function<void(const std::string&)>) override { return 0; }
  void UnsubscribeSignHit(int) override {}
};
