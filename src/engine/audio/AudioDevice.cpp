/*
 * Mixes the playing sources to stereo float, either in SDL's audio callback or, with no device
 * open, in Step as game time passes. Sources and mixer groups are main-thread state; Publish
 * copies it into voices and buses under the core mutex and takes playback positions back, and
 * Core::Render works from those copies. A voice is mixed into its group's bus or straight into the
 * master; each bus is then pitch-shifted, scaled and added to the master. Attach hooks Step into
 * the engine's frame, after which Open and Close can switch between device and offline mixing.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/Time.h"
#include "engine/audio/AudioInternal.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace engine {
namespace internal {

// Never destroyed: mixers and sources held by other statics may outlive any static of ours.
Core& Core::Get() {
  static Core* core = new Core();
  return *core;
}

namespace {

// 0 dB gives 1, -20 dB gives 0.1, and -80 dB or less gives exactly 0, so a group turned fully down
// is silent.
float DbToGain(float dB) { return dB <= -80.0f ? 0.0f : std::pow(10.0f, dB / 20.0f); }

// Adds frames of one voice, resampled by linear interpolation, into an interleaved stereo block.
void MixVoice(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.clip;
  const int64_t n = clip.samples();
  // An empty clip, such as one that failed to decode, ends at once, so Publish stops its source.
  // When looping it goes on as silence.
  if (n <= 0) {
    if (!v.loop) v.ended = true;
    return;
  }
  const float* d = clip.data().data();
  const bool stereo = clip.channels() == 2;
  const double len = static_cast<double>(n);
  double pos = v.position;
  const double step = v.step;
  const float l0 = v.curL, r0 = v.curR;
  // Gains slide from the last block's values to the new ones across this block, since a sudden
  // jump would be heard as a click.
  const float dl = (v.gainL - l0) / frames, dr = (v.gainR - r0) / frames;
  int i = 0;
  for (; i < frames; ++i) {
    if (pos >= len) {
      if (!v.loop) {
        v.ended = true;
        break;
      }
      // Keeps the fraction, so a loop has no timing drift: position 1000.5 in a clip of 1000
      // frames becomes 0.5. fmod also copes with a step longer than the whole clip.
      pos = std::fmod(pos, len);
    }
    const int64_t i0 = static_cast<int64_t>(pos);
    int64_t i1 = i0 + 1;
    const float frac = static_cast<float>(pos - static_cast<double>(i0));
    const bool past = i1 >= n;
    // After the last frame, a looping clip interpolates toward its first frame and a one-shot
    // toward silence. Index 0 also keeps the reads below inside the data in both cases.
    if (past) i1 = 0;
    const float gl = l0 + dl * i, gr = r0 + dr * i;
    if (stereo) {
      float a = d[2 * i0], b = past && !v.loop ? 0.0f : d[2 * i1];
      float c = d[2 * i0 + 1], e = past && !v.loop ? 0.0f : d[2 * i1 + 1];
      out[2 * i] += (a + (b - a) * frac) * gl;
      out[2 * i + 1] += (c + (e - c) * frac) * gr;
    } else {
      float a = d[i0], b = past && !v.loop ? 0.0f : d[i1];
      // At position 2.25 with neighbours 0.4 and 0.8, the sample is 0.4 + 0.4 * 0.25 = 0.5.
      float s = a + (b - a) * frac;
      out[2 * i] += s * gl;
      out[2 * i + 1] += s * gr;
    }
    pos += step;
  }
  // Catches a voice that reaches its end exactly with the block, so the next Publish sees it
  // without another mix being needed.
  if (i == frames && pos >= len && !v.loop) v.ended = true;
  v.position = pos;
  v.curL = v.gainL;
  v.curR = v.gainR;
}

// Shifts the pitch of a block without changing its speed: two taps read a delay line at a moving
// delay, half a window apart, each faded by a sine-squared window so that together they stay level.
void ShiftPitch(AudioBus& bus, float* block, int frames) {
  // Even when bypassed, the input is still written to the delay line, so a shift that starts later
  // reads recent sound rather than stale data.
  const bool bypass = std::fabs(bus.pitch - 1.0f) < 1e-4f;
  // Wrapping by mask works only while DELAY_FRAMES is a power of two.
  const uint32_t mask = DELAY_FRAMES - 1;
  for (int i = 0; i < frames; ++i) {
    bus.delay[2 * bus.write] = block[2 * i];
    bus.delay[2 * bus.write + 1] = block[2 * i + 1];
    if (!bypass) {
      // The change in delay per frame sets the pitch. At pitch 2 the delay shrinks by one frame
      // per frame, so the tap moves two frames for each one written, an octave up; at 0.5 it grows
      // by half a frame and the tap moves at half speed.
      bus.phase += 1.0f - bus.pitch;
      while (bus.phase < 0) bus.phase += SHIFT_WINDOW;
      while (bus.phase >= SHIFT_WINDOW) bus.phase -= SHIFT_WINDOW;
      float outL = 0, outR = 0;
      for (int tap = 0; tap < 2; ++tap) {
        float delay = bus.phase + tap * (SHIFT_WINDOW / 2);
        if (delay >= SHIFT_WINDOW) delay -= SHIFT_WINDOW;
        // The weight is zero where the delay wraps between 0 and SHIFT_WINDOW, which hides the
        // jump. The other tap is half a window away, and the two squared sines add up to 1.
        float w = std::sin(std::numbers::pi_v<float> * delay / SHIFT_WINDOW);
        w *= w;
        float readPos = static_cast<float>(bus.write) - delay;
        if (readPos < 0) readPos += DELAY_FRAMES;
        uint32_t r0 = static_cast<uint32_t>(readPos) & mask;
        uint32_t r1 = (r0 + 1) & mask;
        float frac = readPos - std::floor(readPos);
        outL += w * (bus.delay[2 * r0] + (bus.delay[2 * r1] - bus.delay[2 * r0]) * frac);
        outR += w * (bus.delay[2 * r0 + 1] + (bus.delay[2 * r1 + 1] - bus.delay[2 * r0 + 1]) * frac);
      }
      block[2 * i] = outL;
      block[2 * i + 1] = outR;
    }
    bus.write = (bus.write + 1) & mask;
  }
}

}  // namespace

// The caller must hold the core mutex, and out must have room for frames * 2 floats. Long requests
// are cut into blocks of at most BLOCK_FRAMES, the size the master buffer is made for.
void Core::Render(float* out, int frames) {
  if (master.size() < static_cast<size_t>(BLOCK_FRAMES * 2)) master.assign(BLOCK_FRAMES * 2, 0.0f);
  const float listenerGain = std::clamp(AudioListener::volume, 0.0f, 1.0f);
  while (frames > 0) {
    const int n = std::min(frames, BLOCK_FRAMES);
    std::fill_n(master.data(), n * 2, 0.0f);
    for (auto& bus : buses) {
      std::fill_n(bus->buffer.data(), n * 2, 0.0f);
      bus->used = false;
    }
    for (Voice* v : voices) {
      // A skipped voice keeps its position, which is how a paused source later resumes where it
      // stopped.
      if (!v->active || !v->clip || v->ended) continue;
      float* target = master.data();
      if (v->bus) {
        target = v->bus->buffer.data();
        v->bus->used = true;
      }
      MixVoice(*v, target, n);
    }
    for (auto& bus : buses) {
      // Runs for each listed bus, even one that no voice fed in this block, so sound left in its
      // delay line can still play out.
      ShiftPitch(*bus, bus->buffer.data(), n);
      const float g0 = bus->curGain, dg = (bus->gain - g0) / n;
      for (int i = 0; i < n; ++i) {
        const float g = g0 + dg * i;
        master[2 * i] += bus->buffer[2 * i] * g;
        master[2 * i + 1] += bus->buffer[2 * i + 1] * g;
      }
      bus->curGain = bus->gain;
    }
    // Clamped after summing, because several voices together can go beyond the range of -1 to 1.
    for (int i = 0; i < n * 2; ++i) out[i] = std::clamp(master[i] * listenerGain, -1.0f, 1.0f);
    out += n * 2;
    frames -= n;
  }
}

}  // namespace internal

namespace {

// Runs on SDL's audio thread. The length is in bytes and a stereo float frame takes 8, so 4096
// bytes ask for 512 frames.
void SDLCALL AudioCallback(void* userdata, Uint8* stream, int len) {
  auto* core = static_cast<internal::Core*>(userdata);
  std::lock_guard lock(core->mutex);
  core->Render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

namespace {

Engine* s_attached = nullptr;
int s_stageHandle = 0;

// SDL may have been shut down under an open device (the engine quits SDL as a whole).
void ForgetDeadDevice(internal::Core& core) {
  // The device id died with SDL's audio subsystem, so it is dropped without a close call. With the
  // id at 0, Open can start afresh and Step mixes offline.
  if (core.device && !SDL_WasInit(SDL_INIT_AUDIO)) {
    core.device = 0;
    core.audioStarted = false;
  }
}

}  // namespace

void AudioDevice::Attach(Engine& engine) {
  if (s_attached == &engine) return;
  // The previous engine is touched only while it is still the current instance; otherwise the
  // stored pointer may refer to an engine that no longer exists.
  if (s_attached && Engine::instance == s_attached) s_attached->RemoveStageHandler(s_stageHandle);
  s_attached = &engine;
  s_stageHandle = engine.AddStageHandler(FrameStage::PostLateUpdate, [] { Step(Time::unscaledDeltaTime()); });
  if (engine.isRunning()) Open();
}

bool AudioDevice::isAttached(const Engine& engine) { return s_attached == &engine; }

void AudioDevice::Detach(Engine& engine) {
  // A call for an engine that is not the attached one does nothing, so an old engine cannot remove
  // the handler of its successor.
  if (s_attached != &engine) return;
  engine.RemoveStageHandler(s_stageHandle);
  s_attached = nullptr;
  s_stageHandle = 0;
}

bool AudioDevice::Open(const AudioDeviceOptions& options) {
  auto& core = internal::Core::Get();
  ForgetDeadDevice(core);
  // An open device is kept as it is, and the new options have no effect until Close has been
  // called.
  if (core.device) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("No audio: ") + SDL_GetError());
      return false;
    }
    // Remembers that the subsystem was started here, so that Close shuts it down only in that case
    // and leaves it alone when other code started it.
    core.audioStarted = true;
  }
  SDL_AudioSpec want{};
  want.freq = options.frequency > 0 ? options.frequency : 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 8192));
  want.callback = AudioCallback;
  want.userdata = &core;
  SDL_AudioSpec have{};
  // Only the rate may differ from the request. SDL converts anything else, so the callback can
  // count on stereo floats.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    Log::Warning(std::string("No audio device: ") + SDL_GetError());
    if (core.audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    core.audioStarted = false;
    return false;
  }
  {
    std::lock_guard lock(core.mutex);
    core.device = device;
    // The rate actually obtained is what Publish divides by, so it must be stored before the call
    // below.
    core.frequency = have.freq;
  }
  Publish();
  // SDL opens devices paused. Sound starts only after the voices have been published with steps
  // for the new rate.
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void AudioDevice::Close() {
  auto& core = internal::Core::Get();
  // Must not be called with the core mutex held: SDL waits here for the audio thread, whose
  // callback may be waiting for that same mutex.
  if (core.device && SDL_WasInit(SDL_INIT_AUDIO)) SDL_CloseAudioDevice(core.device);
  core.device = 0;
  if (core.audioStarted && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  core.audioStarted = false;
  core.offlineCarry = 0;
}

bool AudioDevice::isOpen() {
  auto& core = internal::Core::Get();
  ForgetDeadDevice(core);
  return core.device != 0;
}

int AudioDevice::frequency() { return internal::Core::Get().frequency; }

// Hands the main thread's source and group state to the mixer, and takes back how far each voice got.
void AudioDevice::Publish() {
  auto& core = internal::Core::Get();
  const Vec3 listener = AudioListener::position;
  std::vector<std::shared_ptr<internal::AudioBus>> buses;
  // Held for the whole exchange, so the mixer sees either the old state or the new one and no
  // half-updated voice.
  std::lock_guard lock(core.mutex);
  for (AudioSource* s : core.sources) {
    internal::Voice& v = *s->m_voice;
    // A restart is checked before the ended flag, so a source played again just as its voice ran
    // out starts over instead of being stopped.
    if (s->m_fRestart) {
      v.position = 0;
      v.ended = false;
      s->m_fRestart = false;
    } else if (v.ended && s->m_fPlaying) {
      s->m_fPlaying = false;
      s->m_fPaused = false;
      v.position = 0;
    }
    if (!s->m_fPlaying) v.position = 0;
    if (v.clip != s->m_clip) v.clip = s->m_clip;
    s->m_position = v.position;
    // Read before the flag is overwritten; the check further down needs to know whether the voice
    // was already sounding.
    const bool wasActive = v.active;
    v.active = s->m_clip && s->m_fPlaying && !s->m_fPaused && !(AudioListener::pause && !s->ignoreListenerPause);
    v.loop = s->loop;
    const float pitch = std::clamp(s->pitch, 0.0f, 8.0f);
    // Clip frames to advance per output frame: a 44100 Hz clip on a 48000 Hz device at pitch 1
    // moves 0.91875. Pitch 0 holds the position still.
    v.step = s->m_clip ? static_cast<double>(s->m_clip->frequency()) / core.frequency * pitch : 1.0;
    float gain = std::clamp(s->volume, 0.0f, 1.0f);
    float gl = gain, gr = gain;
    const float blend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
    if (blend > 0) {
      const float dx = s->position.x - listener.x, dy = s->position.y - listener.y, dz = s->position.z - listener.z;
      const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
      // A hearing distance below the full-volume distance caps it; hi stays above lo so that the
      // falloff never divides by zero (a hearing distance of 0 is silent everywhere but at the listener).
      const float reach = std::max(0.0f, s->maxDistance);
      const float lo = std::clamp(s->minDistance, 0.0f, reach), hi = std::max(lo + 1e-3f, reach);
      // With a minimum of 1 and a maximum of 10, a source 4 away gets 1 - 3/9, about 0.67.
      const float falloff = dist <= lo ? 1.0f : dist >= hi ? 0.0f : 1.0f - (dist - lo) / (hi - lo);
      // Pan toward the side the source is on; a source straight to one side keeps 40% on the other.
      const float pan = dist > 1e-3f ? std::clamp(dx / dist, -1.0f, 1.0f) * 0.6f : 0.0f;
      // Only the far side is turned down. A source straight along positive x has pan 0.6, which
      // gives 0.4 left and 1 right. The pan uses the world x axis, not the direction the listener
      // faces.
      const float sl = std::min(1.0f, 1.0f - pan), sr = std::min(1.0f, 1.0f + pan);
      // The blend mixes the flat gain with the positioned one: a blend of 0.5 with falloff 0.5 and
      // no pan gives 0.5 + 0.25 = 0.75 of the volume.
      gl = gain * ((1 - blend) + blend * falloff * sl);
      gr = gain * ((1 - blend) + blend * falloff * sr);
    }
    v.gainL = gl;
    v.gainR = gr;
    // A voice that starts or resumes begins at its target gain; otherwise it would slide in from
    // whatever gains it had when it last played.
    if (!wasActive && v.active) {
      v.curL = gl;
      v.curR = gr;
    }
    auto& group = s->outputAudioMixerGroup;
    v.bus = group ? group->m_bus : nullptr;
    // Each bus is listed once however many sources share it, since a second entry would shift and
    // add its buffer twice. A bus missing from the list would be neither cleared nor heard.
    if (v.bus && std::find(buses.begin(), buses.end(), v.bus) == buses.end()) buses.push_back(v.bus);
  }
  for (AudioMixer* mixer : core.mixers) {
    for (const auto& group : mixer->groups()) {
      group->m_bus->gain = internal::DbToGain(group->volume());
      group->m_bus->pitch = group->pitchShift();
    }
  }
  core.buses = std::move(buses);
}

void AudioDevice::Step(double dt) {
  auto& core = internal::Core::Get();
  // Mixers advance first, so that the Publish below hands over this frame's group volumes.
  for (AudioMixer* mixer : core.mixers) mixer->Step(dt);
  Publish();
  ForgetDeadDevice(core);
  // With a device open, the callback does the mixing; rendering here too would advance the voices
  // twice.
  if (core.device) return;
  // No device: mix this frame's share of sound here, so playback advances with time.
  core.offlineCarry += std::clamp(dt, 0.0, 1.0) * core.frequency;
  // Only whole frames are mixed and the fraction is carried over: 0.0101 s at 48000 Hz is 484.8
  // frames, so 484 now and 0.8 added to the next step. The clamp to one second limits the work
  // after a long stall.
  const int frames = static_cast<int>(core.offlineCarry);
  core.offlineCarry -= frames;
  if (frames <= 0) return;
  std::vector<float> block(static_cast<size_t>(frames) * 2);
  {
    std::lock_guard lock(core.mutex);
    core.Render(block.data(), frames);
  }
  // Capture collects offline mixing alone; sound rendered by the device callback does not arrive
  // here.
  if (core.capturing) core.captured.insert(core.captured.end(), block.begin(), block.end());
  // Voices that ended while mixing stop their sources now rather than a frame later.
  Publish();
}

void AudioDevice::Render(float* out, int frames) {
  auto& core = internal::Core::Get();
  // Advances the same voices as the callback and Step do, using the state from the latest Publish.
  std::lock_guard lock(core.mutex);
  core.Render(out, frames);
}

void AudioDevice::StartCapture() {
  auto& core = internal::Core::Get();
  core.capturing = true;
  core.captured.clear();
}

std::vector<float> AudioDevice::TakeCaptured() {
  auto& core = internal::Core::Get();
  std::vector<float> out;
  // The swap leaves the store empty while capturing goes on, so successive calls return
  // consecutive stretches of sound.
  out.swap(core.captured);
  return out;
}

void AudioDevice::StopCapture() {
  auto& core = internal::Core::Get();
  core.capturing = false;
  core.captured.clear();
}

void AudioDevice::Reset() {
  // The device is closed before the rate is set back, so no callback is running while the state is
  // reset. Registered sources and mixers are left in place.
  Close();
  s_attached = nullptr;
  s_stageHandle = 0;
  auto& core = internal::Core::Get();
  core.frequency = 48000;
  StopCapture();
  AudioListener::Reset();
}

}  // namespace engine
