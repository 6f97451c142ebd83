// Mixing cost: 16 playing sources at different pitches, one second of output per iteration. The
// "rt_fraction" counter is the share of real time that mixing one second takes (shown as seconds
// per iteration: 3 ms means 0.003 of real time).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace {

// The clip holds two seconds of interleaved samples, 88200 for mono and 176400 for stereo. The
// integer division i / channels gives the frame number, so both channels of a stereo frame get the
// same value.
std::shared_ptr<engine::AudioClip> Tone(int channels, double hz) {
  const int rate = 44100;
  std::vector<float> s(static_cast<size_t>(rate * 2 * channels));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<float>(0.05 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i / channels) / rate));
  return engine::AudioClip::FromSamples("tone", rate, channels, std::move(s));
}

void MixSixteen(benchmark::State& state, float pitchShift) {
  engine::AudioDevice::Reset();
  auto mixer = engine::AudioMixer::CreateDefault();
  mixer->SetFloat("pitch_shift", pitchShift);
  auto sfx = mixer->FindMatchingGroups("SFX").at(0);
  auto music = mixer->FindMatchingGroups("Music").at(0);
  std::vector<std::unique_ptr<engine::AudioSource>> sources;
  for (int i = 0; i < 16; ++i) {
    auto s = std::make_unique<engine::AudioSource>();
    s->setClip(Tone(i % 3 == 0 ? 2 : 1, 220.0 + 40 * i));
    // Pitches run from 0.75 at i = 0 to 1.5 at i = 15. At 1.5 times the speed the two-second clip
    // lasts about 1.33 seconds, so without looping the source would run out during the second
    // iteration.
    s->pitch = 0.75f + 0.05f * static_cast<float>(i);
    s->loop = true;
    s->outputAudioMixerGroup = i < 14 ? sfx : music;
    // Sources 1, 5, 9 and 13 are the spatial ones, at x = 100, 500, 900 and 1300.
    if (i % 4 == 1) {
      s->spatialBlend = 1;
      s->position = {static_cast<float>(100 * i), 0, 50};
      s->maxDistance = 1280;
    }
    s->Play();
    sources.push_back(std::move(s));
  }
  engine::AudioDevice::Step(0);
  const int frames = engine::AudioDevice::frequency();
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  for (auto _ : state) {
    engine::AudioDevice::Render(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
  }
  // The rate flag gives iterations over time and kInvert turns that into seconds per iteration:
  // 100 iterations in 0.3 s give 333, inverted 0.003.
  state.counters["rt_fraction"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  sources.clear();
  engine::AudioDevice::Reset();
}

void BM_Mix16PitchedSources(benchmark::State& state) { MixSixteen(state, 1.0f); }
void BM_Mix16PitchedSourcesWithPitchShift(benchmark::State& state) { MixSixteen(state, 0.5f); }

}  // namespace

BENCHMARK(BM_Mix16PitchedSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix16PitchedSourcesWithPitchShift)->Unit(benchmark::kMillisecond);
