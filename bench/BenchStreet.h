#pragma once
// The demo game headless for the benchmarks that load the town street: no window and no drawing,
// the demo's content (BenchGame.h) with the area service. Other services keep their null ones
// unless a benchmark installs its own, so that the figure is the work it names (the faders, on at
// once). Everything goes again on destruction.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/states/GameState.h"
#include "data/records/MWaa.h"
#include "BenchGame.h"
#include "engine/Engine.h"
#include "world/areas/Waa.h"
#include "world/areas/GameWaaServices.h"

namespace bench {

// A game state that asks for the area request it holds.
class RequestState : public GameState {
 public:
  RequestState() : GameState("gameplay", GameStateFlags::Default) {}
  WaaRequest request;
  bool FTryGetWaareq(WaaRequest& waareq) override {
    waareq = request;
    return true;
  }
};

class StreetGame {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  static constexpr const char* kStreet = "cinder_flats";

  // The content, records, component types and services; ok() says whether they all loaded.
  StreetGame();
  ~StreetGame();
  StreetGame(const StreetGame&) = delete;
  StreetGame& operator=(const StreetGame&) = delete;
  bool ok() const { return m_ok; }

  // The main component with the request state on its stack, and the area object (no request yet).
  void Start();
  // Asks for the street and runs frames; whether it is loaded after them.
  bool LoadStreet(int frames);
  // Start() and LoadStreet(frames) on content that loaded, or the benchmark skipped with what
  // failed; whether it may run.
  bool StartOnStreet(benchmark::State& state, int frames);
  // The street's record, to change before it loads.
  MWaa* StreetRecord() const;
  Waa* waa() const { return Waa::instance; }

  DemoContent content;
  engine::FrameDriver driver;
  std::shared_ptr<RequestState> request;

 private:
  GameWaaServices m_area;
  bool m_ok = false;
};

}  // namespace bench
