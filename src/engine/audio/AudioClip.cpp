/*
 * Turns a WAV or Ogg Vorbis file held in memory, or samples already decoded, into a clip of
 * interleaved floats with one or two channels, kept at the source's own rate. Decode picks a
 * decoder by the first four bytes; the decoder writes straight into the clip's fields and reports
 * failure through an error string. Vorbis data is pulled through callbacks that share one cursor
 * over the bytes. A failed decode still returns a clip, empty and flagged, so callers get no null
 * pointer.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/Log.h"

namespace engine {
namespace {

// Converts SDL's decoded WAV buffer to float samples, keeping its rate and at most two channels.
bool DecodeWav(std::span<const uint8_t> bytes, int& frequency, int& channels, std::vector<float>& out,
               std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 hands rw over to SDL, which frees it on success and on failure, so no path here closes
  // it.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
    error = SDL_GetError();
    return false;
  }
  int outChannels = spec.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  // Source and target rate are both spec.freq, so the conversion changes just the sample format
  // and the channel count; the mixer resamples while playing.
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, static_cast<Uint8>(outChannels),
                        spec.freq) < 0) {
    error = SDL_GetError();
    SDL_FreeWAV(buffer);
    return false;
  }
  // SDL converts in place, so the buffer must hold the largest intermediate size. 2000 bytes of
  // 16-bit samples grow to 4000 bytes as floats, which len_mult accounts for.
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  if (length > 0) std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    error = SDL_GetError();
    return false;
  }
  // len_cvt is set by the conversion alone; when none was needed the data still has its original
  // length.
  int bytesOut = cvt.needed ? cvt.len_cvt : cvt.len;
  out.resize(static_cast<size_t>(bytesOut) / sizeof(float));
  if (!out.empty()) std::memcpy(out.data(), work.data(), out.size() * sizeof(float));
  // Drops a trailing half frame, so that stereo data has an even number of samples.
  out.resize(out.size() - out.size() % static_cast<size_t>(outChannels));
  frequency = spec.freq;
  channels = outChannels;
  return true;
}

// A read cursor over bytes owned by the caller. The offset stays between 0 and the size, which
// keeps the subtraction in ReadMemory from wrapping.
struct MemoryStream {
  std::span<const uint8_t> bytes;
  size_t offset = 0;
};

size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
  auto* stream = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  // Counts whole items, as fread does: with 10 bytes left and a size of 4, at most 2 items are
  // copied and the cursor moves by 8.
  size_t available = (stream->bytes.size() - stream->offset) / size;
  size_t n = std::min(count, available);
  std::memcpy(ptr, stream->bytes.data() + stream->offset, n * size);
  stream->offset += n * size;
  return n;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* stream = static_cast<MemoryStream*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(stream->offset)
                                          : static_cast<ogg_int64_t>(stream->bytes.size());
  ogg_int64_t target = base + offset;
  // A target equal to the size is allowed, because seeking to the end and asking for the position
  // is how the length is found. A refused seek leaves the cursor where it was.
  if (target < 0 || target > static_cast<ogg_int64_t>(stream->bytes.size())) return -1;
  stream->offset = static_cast<size_t>(target);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->offset); }

bool DecodeVorbis(std::span<const uint8_t> bytes, int& frequency, int& channels, std::vector<float>& out,
                  std::string& error) {
  MemoryStream stream{bytes, 0};
  OggVorbis_File file;
  // The close callback is null because the stream lives on this stack frame and owns nothing.
  ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
  if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0) {
    error = "not a valid Ogg Vorbis stream";
    return false;
  }
  vorbis_info* info = ov_info(&file, -1);
  if (!info || info->channels < 1 || info->rate <= 0) {
    ov_clear(&file);
    error = "the stream has no usable format";
    return false;
  }
  channels = info->channels >= 2 ? 2 : 1;
  frequency = static_cast<int>(info->rate);
  int streamChannels = info->channels;
  ogg_int64_t total = ov_pcm_total(&file, -1);
  // The total is an error code below zero when the length is unknown; it serves just to reserve
  // space, so decoding works without it.
  if (total > 0) out.reserve(static_cast<size_t>(total) * static_cast<size_t>(channels));
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long frames = ov_read_float(&file, &pcm, 4096, &section);
    if (frames == 0) break;
    // OV_HOLE is itself negative, so this test has to come before the one for errors.
    if (frames == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
    if (frames < 0) {
      ov_clear(&file);
      error = "the stream is corrupt";
      return false;
    }
    vorbis_info* current = ov_info(&file, section);
    // A chained stream may change its format between sections. With fewer channels than at the
    // start, pcm[c] below would read past the channel array.
    if (current && current->channels != streamChannels) {
      ov_clear(&file);
      error = "the channel count changes inside the stream";
      return false;
    }
    // vorbisfile returns one array per channel; this interleaves them and leaves out channels
    // after the second.
    for (long i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) out.push_back(pcm[c][i]);
  }
  ov_clear(&file);
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& name, std::span<const uint8_t> bytes) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->m_name = name;
  std::string error;
  bool ok = false;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    ok = DecodeWav(bytes, clip->m_frequency, clip->m_channels, clip->m_data, error);
  } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    ok = DecodeVorbis(bytes, clip->m_frequency, clip->m_channels, clip->m_data, error);
  } else {
    error = "neither WAV nor Ogg Vorbis";
  }
  if (!ok) {
    Log::Error("Could not decode sound [" + name + "]: " + error + "; it plays as silence");
    // A decoder may have failed halfway with samples and a format already stored, so everything is
    // put back to an empty mono clip. The channel count of 1 also keeps the division below valid.
    clip->m_data.clear();
    clip->m_channels = 1;
    clip->m_frequency = 44100;
    clip->m_fDecodeFailed = true;
  }
  clip->m_frames = static_cast<int64_t>(clip->m_data.size()) / clip->m_channels;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int frequency, int channels,
                                                  std::vector<float> samples) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->m_name = std::move(name);
  clip->m_frequency = frequency > 0 ? frequency : 44100;
  clip->m_channels = channels >= 2 ? 2 : 1;
  if (channels > 2) {
    // Keep the first two channels of each frame.
    std::vector<float> stereo;
    stereo.reserve(samples.size() / static_cast<size_t>(channels) * 2);
    // Steps over whole input frames and ignores an incomplete last one: 12 samples in 5 channels
    // give 2 frames, so 4 samples are kept.
    for (size_t i = 0; i + static_cast<size_t>(channels) <= samples.size(); i += static_cast<size_t>(channels)) {
      stereo.push_back(samples[i]);
      stereo.push_back(samples[i + 1]);
    }
    samples = std::move(stereo);
  }
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(clip->m_channels));
  clip->m_data = std::move(samples);
  clip->m_frames = static_cast<int64_t>(clip->m_data.size()) / clip->m_channels;
  return clip;
}

}  // namespace engine
