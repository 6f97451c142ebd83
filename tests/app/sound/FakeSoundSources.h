#pragma once
// Sound sources a test controls: each lookup the test answers goes to its function, the others to
// the game's own sources; every rumble is recorded instead of played.

#include <functional>
#include <string>
#include <vector>

#include "app/sound/SoundSources.h"

class FakeSoundSources final : public SoundSources {
 public:
  std::function<Clip(const std::string& path)> packClip;
  std::function<Clip(const std::string& name)> resourceClip;
  std::vector<std::string>* rumbles = nullptr;

  explicit FakeSoundSources(std::vector<std::string>* rumbleLog = nullptr) : rumbles(rumbleLog) {}

  Clip PackClip(const std::string& path) override { return packClip ? packClip(path) : Null().PackClip(path); }
  Clip ResourceClip(const std::string& name) override {
    return resourceClip ? resourceClip(name) : Null().ResourceClip(name);
  }
  void Rumble(const std::string& name) override {
    if (rumbles) rumbles->push_back(name);
  }
};
