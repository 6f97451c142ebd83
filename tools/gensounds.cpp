// Generates the demo game's sounds: short interface and effect sounds as WAV, and one music loop
// and one ambience loop as Ogg Vorbis. Everything is synthesised here from tones and seeded noise,
// so the output is the same on every build.
//
//   gensounds <resources folder>      writes <folder>/sounds/*.wav, sounds/wind.ogg, music/*.ogg
//   gensounds --fixture <file.ogg>     writes a half-second stereo test tone

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Turns tone, noise and string layers into float buffers and writes them out as WAV or Ogg Vorbis.
// A generator allocates its buffer, layers add into it, Normalize usually sets the final peak, and
// main passes the result to WriteWav or WriteOgg. Synthesis and writers share this one rate, so
// seconds times RATE gives a sample count: 0.5 s is 11025. Stereo buffers interleave left and
// right. Randomness comes from fixed seeds, so changing a seed changes the sound but repeated runs
// agree.
constexpr int RATE = 22050;
constexpr double PI = std::numbers::pi;

using Samples = std::vector<float>;

// A small deterministic noise source.
struct Noise {
  // Xorshift never leaves zero, so the state must start nonzero. The + 1 in the constructor lets
  // seed 0 begin at state 1.
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit state to -1..1: a state of 2147483648 becomes 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// A fraction of a sample is cut off, so 0.05 s gives 1102 samples. AddTone and AddNoise extend the
// buffer if a layer ends later.
Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * RATE), 0.0f); }

// Attack then exponential decay; decay is the time to fall by 60 dB.
float Envelope(double t, double attack, double decay) {
  // With an attack of 0 this branch is not taken for t >= 0, so the division by zero does not
  // occur.
  if (t < attack) return static_cast<float>(t / attack);
  // exp(-6.9) is about 0.001, which is -60 dB, reached at t = attack + decay.
  return static_cast<float>(std::exp(-6.9 * (t - attack) / decay));
}

// Adds a tone gliding from f0 to f1; shape 0 sine, 1 square-ish, 2 triangle.
void AddTone(Samples& s, double start, double dur, double f0, double f1, float amp, double attack, double decay,
             int shape = 0) {
  // Phase is accumulated sample by sample so that the wave stays continuous while the frequency
  // glides. Computing sin(2 * PI * f * t) from the changing f would give a wrong pitch curve.
  double phase = 0;
  size_t from = static_cast<size_t>(start * RATE);
  size_t n = static_cast<size_t>(dur * RATE);
  if (s.size() < from + n) s.resize(from + n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / RATE;
    double f = f0 + (f1 - f0) * t / dur;
    phase += 2 * PI * f / RATE;
    double v = std::sin(phase);
    // tanh flattens the tops of the sine, and 0.7 lowers the result because a squarer wave sounds
    // louder at the same peak.
    if (shape == 1) v = std::tanh(4 * v) * 0.7;
    // asin undoes the curve of the sine, leaving straight ramps between -1 and 1.
    if (shape == 2) v = 2 / PI * std::asin(v);
    // A linear fade over the last 64 samples avoids a click where the envelope has not yet died
    // away; the final sample is scaled by 1/64. Writing i + 64 > n rather than i > n - 64 keeps
    // the unsigned arithmetic from wrapping when n is below 64.
    float fade = i + 64 > n ? static_cast<float>(n - i) / 64.0f : 1.0f;
    s[from + i] += static_cast<float>(v) * amp * Envelope(t, attack, decay) * fade;
  }
}

// Adds a burst of noise through a one-pole low-pass (cutoff 0..1), optionally high-passed.
void AddNoise(Samples& s, double start, double dur, float amp, double attack, double decay, float cutoff,
              uint32_t seed, bool highpass = false) {
  Noise noise(seed);
  size_t from = static_cast<size_t>(start * RATE);
  size_t n = static_cast<size_t>(dur * RATE);
  if (s.size() < from + n) s.resize(from + n, 0.0f);
  float low = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / RATE;
    float x = noise.Next();
    // The low-pass moves a fraction of the way towards the new noise value: a cutoff of 1 passes
    // the noise unchanged, a small one leaves a dull rumble. Subtracting low from x leaves the
    // bright remainder for the high-pass.
    low += cutoff * (x - low);
    float v = highpass ? x - low : low;
    float fade = i + 64 > n ? static_cast<float>(n - i) / 64.0f : 1.0f;
    s[from + i] += v * amp * Envelope(t, attack, decay) * fade;
  }
}

// A plucked string (Karplus-Strong), added into a buffer that wraps around at its end so that loops
// ring on into their beginning.
void AddPluck(Samples& s, int channels, int channel, double start, double freq, float amp, double length,
              uint32_t seed, float damping = 0.996f) {
  Noise noise(seed);
  // The delay line holds one period in whole samples, so pitch is approximate: 22050 / 440 = 50.1
  // becomes 50. freq must not exceed RATE, or the line would be empty and the modulo below would
  // divide by zero.
  size_t period = static_cast<size_t>(RATE / freq);
  std::vector<float> line(period);
  for (auto& x : line) x = noise.Next();
  size_t frames = s.size() / static_cast<size_t>(channels);
  size_t from = static_cast<size_t>(start * RATE);
  size_t n = static_cast<size_t>(length * RATE);
  size_t idx = 0;
  for (size_t i = 0; i < n; ++i) {
    float v = line[idx];
    size_t next = (idx + 1) % period;
    // Averaging neighbours on every pass wears away the high frequencies first, as on a real
    // string. Damping below 1 also shortens the ring.
    line[idx] = damping * 0.5f * (line[idx] + line[next]);
    idx = next;
    float fade = i + 256 > n ? static_cast<float>(n - i) / 256.0f : 1.0f;
    // Unlike AddTone, this never grows the buffer: a frame past the end lands at the start. The
    // buffer must already hold at least one frame.
    size_t frame = (from + i) % frames;
    s[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)] += v * amp * fade;
  }
}

// Scales quiet buffers up as well as loud ones down, so layer amplitudes matter only relative to
// one another. Stereo channels share one gain, which keeps their balance. Silence is left as it
// is, avoiding a division by zero.
void Normalize(Samples& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

// Writes mono 16-bit PCM. Numbers go out in the host's byte order, which matches the WAV format on
// little-endian machines.
bool WriteWav(const std::filesystem::path& path, const Samples& s) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36, plus the samples.
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(1);
  u32(RATE);
  u32(RATE * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (float v : s) {
    // Clamping comes before the conversion so that an overshoot cannot wrap to the opposite sign.
    // Full scale maps to -32767..32767.
    int16_t x = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    std::fwrite(&x, 2, 1, f);
  }
  // Closing flushes buffered data, so a failure at that point also counts as a failed write.
  return std::fclose(f) == 0;
}

// Expects interleaved samples whose count is a multiple of channels. Setup, headers, audio, end of
// stream and cleanup must keep this order.
bool WriteOgg(const std::filesystem::path& path, const Samples& s, int channels, float quality) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, RATE, quality) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The serial number is stored in the header of every Ogg page, so a fixed one keeps the file
  // identical between runs.
  ogg_stream_init(&os, 20261226);
  ogg_packet header, comments, codebooks;
  // Vorbis needs these three header packets first and in this order. Flushing them right away
  // makes the audio start on a fresh page, as the format requires.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  auto writePage = [&] {
    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f);
    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f);
  };
  while (ogg_stream_flush(&os, &page) != 0) writePage();
  // Moves whatever the encoder has ready through blocks, packets and pages to the file. It runs
  // after each chunk; pageout holds back a partly filled page until more packets arrive or the
  // stream ends.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) writePage();
      }
    }
  };
  size_t frames = s.size() / static_cast<size_t>(channels);
  // Feeds the encoder in small chunks and splits the channels into its separate buffers. For 11025
  // frames that makes ten chunks of 1024 and a last one of 785.
  for (size_t at = 0; at < frames; at += 1024) {
    int n = static_cast<int>(std::min<size_t>(1024, frames - at));
    float** buffer = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buffer[c][i] = s[(at + static_cast<size_t>(i)) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    vorbis_analysis_wrote(&vd, n);
    drain();
  }
  // A count of zero tells the encoder that the input has ended. It then releases its remaining
  // blocks and marks the last packet, and the flush after the drain writes the final partial page.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0) writePage();
  // The encoder state refers to vi, so vi is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0;
}

// Twelve semitones double the frequency: Note(12) is 880 Hz and Note(-12) is 220 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// --- the sounds -------------------------------------------------------------------------------

Samples Click(int variant) {
  Samples s = Silence(0.05);
  AddNoise(s, 0, 0.02, 0.8f, 0.0005, 0.012, 0.6f, 10 + variant, true);
  AddTone(s, 0, 0.03, 2400 + 300 * variant, 1800, 0.4f, 0.0005, 0.015);
  Normalize(s, 0.6f);
  return s;
}

Samples Blip(double f0, double f1, double dur, int shape = 0) {
  Samples s = Silence(dur);
  AddTone(s, 0, dur, f0, f1, 0.5f, 0.003, dur * 0.8, shape);
  Normalize(s, 0.5f);
  return s;
}

// The first note lasts 0.05 s beyond the gap, so the two overlap instead of leaving a hole.
Samples TwoNotes(double f0, double f1, double gap, int shape = 2) {
  Samples s = Silence(gap + 0.25);
  AddTone(s, 0, gap + 0.05, f0, f0, 0.5f, 0.003, 0.15, shape);
  AddTone(s, gap, 0.25, f1, f1, 0.5f, 0.003, 0.2, shape);
  Normalize(s, 0.5f);
  return s;
}

// Opening swells slowly out of darker noise with a rising tone; closing starts almost at once,
// brighter, with a falling tone.
Samples Swish(bool up, uint32_t seed) {
  Samples s = Silence(0.25);
  AddNoise(s, 0, 0.25, 0.8f, up ? 0.15 : 0.01, 0.2, up ? 0.15f : 0.3f, seed);
  AddTone(s, 0, 0.2, up ? 300 : 500, up ? 500 : 300, 0.2f, 0.02, 0.15, 2);
  Normalize(s, 0.5f);
  return s;
}

// pitch multiplies both notes, so their interval stays the same: 0.84 lowers the pair by about
// three semitones.
Samples Coin(double pitch) {
  Samples s = Silence(0.45);
  AddTone(s, 0, 0.1, Note(14) * pitch, Note(14) * pitch, 0.4f, 0.001, 0.08, 1);
  AddTone(s, 0.07, 0.38, Note(19) * pitch, Note(19) * pitch, 0.4f, 0.001, 0.35, 1);
  Normalize(s, 0.5f);
  return s;
}

// Higher variants ring longer and thump lower: variant 2 has a noise decay of 0.26 s and a tone
// starting at 100 Hz.
Samples Gunshot(int variant) {
  Samples s = Silence(0.5);
  AddNoise(s, 0, 0.5, 1.0f, 0.0005, 0.18 + 0.04 * variant, 0.5f, 30 + variant);
  AddTone(s, 0, 0.2, 120 - 10 * variant, 45, 0.9f, 0.001, 0.15);
  Normalize(s, 0.85f);
  return s;
}

Samples Ricochet(int variant) {
  Samples s = Silence(0.45);
  // The start pitch climbs with the variant while the end pitch cycles through three values:
  // variant 4 falls from 4240 to 990 Hz.
  double f0 = 3200 + 260 * variant, f1 = 900 + 90 * (variant % 3);
  AddNoise(s, 0, 0.03, 0.7f, 0.0005, 0.02, 0.7f, 50 + variant, true);
  AddTone(s, 0.01, 0.42, f0, f1, 0.45f, 0.004, 0.38);
  Normalize(s, 0.6f);
  return s;
}

Samples Step(int variant) {
  Samples s = Silence(0.15);
  AddNoise(s, 0, 0.15, 1.0f, 0.004, 0.08, 0.08f + 0.02f * variant, 70 + variant);
  AddTone(s, 0, 0.08, 90 + 8 * variant, 60, 0.3f, 0.002, 0.05);
  Normalize(s, 0.45f);
  return s;
}

Samples Arpeggio(std::vector<int> notes, double each, int shape = 2) {
  // The extra 0.35 s leaves room for the last note, and earlier notes ring on under later ones
  // when each is shorter than that.
  Samples s = Silence(each * static_cast<double>(notes.size()) + 0.35);
  for (size_t i = 0; i < notes.size(); ++i)
    AddTone(s, each * static_cast<double>(i), 0.35, Note(notes[i]), Note(notes[i]), 0.45f, 0.003, 0.3, shape);
  Normalize(s, 0.55f);
  return s;
}

Samples Thud(uint32_t seed) {
  Samples s = Silence(0.3);
  AddNoise(s, 0, 0.3, 1.0f, 0.002, 0.12, 0.05f, seed);
  AddTone(s, 0, 0.25, 110, 55, 0.6f, 0.002, 0.2);
  Normalize(s, 0.6f);
  return s;
}

Samples Creak() {
  Samples s = Silence(0.7);
  AddTone(s, 0, 0.6, 180, 260, 0.4f, 0.05, 0.5, 1);
  // The low thump begins 0.05 s before the creaking tone ends, joining the two.
  AddNoise(s, 0.55, 0.15, 0.6f, 0.002, 0.1, 0.1f, 91);
  Normalize(s, 0.5f);
  return s;
}

// An eight-second loop: boom-chick bass, strummed chords and a pentatonic tune, in stereo.
Samples TownTheme() {
  const double beat = 0.5;  // 120 beats a minute, four bars of four
  // 16 beats of 0.5 s give 176400 frames, doubled for two channels.
  Samples s(static_cast<size_t>(16 * beat * RATE) * 2, 0.0f);
  const int roots[4] = {-14, -9, -14, -7};  // G, C, G, D under A4
  uint32_t seed = 100;
  for (int bar = 0; bar < 4; ++bar) {
    for (int b = 0; b < 4; ++b) {
      double t = (bar * 4 + b) * beat;
      int root = roots[bar];
      if (b % 2 == 0) {
        // Beat 0 plays the root an octave down and beat 2 the fifth above that: -26, then -19 in
        // the first bar.
        int bass = root - 12 + (b == 2 ? 7 : 0);
        AddPluck(s, 2, 0, t, Note(bass), 0.5f, 0.9, seed++, 0.997f);
        // A new seed per string gives left and right different noise, which widens the sound.
        AddPluck(s, 2, 1, t, Note(bass), 0.5f, 0.9, seed++, 0.997f);
      } else {
        // The offsets 0, 4 and 7 form a major chord and also stagger the strum: the left strings
        // start at 0, 10 and 17.5 ms, the right ones at 0, 12 and 21 ms.
        for (int k : {0, 4, 7}) {
          AddPluck(s, 2, 0, t + 0.01 * k / 4, Note(root + k), 0.18f, 0.4, seed++, 0.99f);
          AddPluck(s, 2, 1, t + 0.012 * k / 4, Note(root + k), 0.12f, 0.4, seed++, 0.99f);
        }
      }
    }
  }
  // The tune: scale steps of G major pentatonic, -1 a rest; eighth notes.
  const int scale[6] = {-2, 0, 2, 5, 7, 10};
  // Entries index scale, so they must stay within -1..5.
  const int tune[32] = {0, 2, 3, 2, 1, -1, 0, -1, 2, 3, 4, 3, 2, -1, 1, -1,
                        0, 2, 3, 4, 5, 4, 3, -1, 2, 1, 0, 1, 2, -1, -1, -1};
  for (int i = 0; i < 32; ++i) {
    if (tune[i] < 0) continue;
    double t = i * beat / 2;
    AddPluck(s, 2, 1, t, Note(scale[tune[i]]), 0.3f, 0.6, seed++, 0.995f);
    // The left copy comes 8 ms later at half the level, which makes the tune seem to come from the
    // right.
    AddPluck(s, 2, 0, t + 0.008, Note(scale[tune[i]]), 0.15f, 0.6, seed++, 0.995f);
  }
  Normalize(s, 0.7f);
  return s;
}

// Six seconds of wind: low-passed noise whose brightness and level swell, looping without a seam.
Samples Wind() {
  const double length = 6.0, overlap = 0.5;
  // Half a second more than the loop is generated, as material for the crossfade.
  size_t loop = static_cast<size_t>(length * RATE), extra = static_cast<size_t>(overlap * RATE);
  Samples s(loop + extra);
  Noise noise(7);
  float low = 0, low2 = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    // Swell stays within 0.2..1. Its periods of 3 s and 2 s both divide the 6 s loop, so level and
    // brightness match where end meets start; a new length or period must keep that.
    float swell = static_cast<float>(0.6 + 0.4 * std::sin(2 * PI * t / 3.0) * std::sin(2 * PI * t / 2.0 + 1));
    float cutoff = 0.01f + 0.03f * swell;
    low += cutoff * (noise.Next() - low);
    low2 += cutoff * (low - low2);
    s[i] = low2 * swell;
  }
  for (size_t i = 0; i < extra; ++i) {
    // At i = 0 the result is entirely s[loop], the natural successor of the last kept sample, so
    // the jump back is continuous. The weight then shifts to the original beginning, and the tail
    // can be dropped.
    float w = static_cast<float>(i) / static_cast<float>(extra);
    s[i] = s[i] * w + s[loop + i] * (1 - w);
  }
  s.resize(loop);
  Normalize(s, 0.5f);
  return s;
}

// The right channel has half the left's amplitude, so swapped or merged channels can be told
// apart.
Samples FixtureTone() {
  Samples s(static_cast<size_t>(0.5 * RATE) * 2);
  for (size_t i = 0; i < s.size() / 2; ++i) {
    double t = static_cast<double>(i) / RATE;
    s[2 * i] = static_cast<float>(0.5 * std::sin(2 * PI * 440 * t));
    s[2 * i + 1] = static_cast<float>(0.25 * std::sin(2 * PI * 440 * t));
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--fixture") return WriteOgg(argv[2], FixtureTone(), 2, 0.3f) ? 0 : 1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: gensounds <resources folder> | --fixture <file.ogg>\n");
    return 2;
  }
  std::filesystem::path root = argv[1];
  // Passing ec keeps a failed folder creation from throwing; the writes into that folder then fail
  // and are counted.
  std::error_code ec;
  std::filesystem::create_directories(root / "sounds", ec);
  std::filesystem::create_directories(root / "music", ec);

  // Each entry pairs a file name without its extension with a generator that runs when the file is
  // written, so the sounds are not all held in memory at once.
  std::vector<std::pair<std::string, std::function<Samples()>>> wavs = {
      // Interface sounds (the "uisounds" table).
      {"click01", [] { return Click(0); }},
      {"click02", [] { return Click(1); }},
      {"click03", [] { return Click(2); }},
      {"select", [] { return Blip(1200, 1500, 0.06); }},
      {"dialog", [] { return Blip(700, 900, 0.09, 2); }},
      {"bag_open", [] { return Swish(true, 1); }},
      {"bag_close", [] { return Swish(false, 2); }},
      {"page_open", [] { return Swish(true, 3); }},
      {"page_close", [] { return Swish(false, 4); }},
      {"options_open", [] { return TwoNotes(Note(3), Note(10), 0.07); }},
      {"options_close", [] { return TwoNotes(Note(10), Note(3), 0.07); }},
      {"map_open", [] { return Swish(true, 5); }},
      {"map_close", [] { return Swish(false, 6); }},
      {"skill_up", [] { return Arpeggio({3, 7, 10, 15}, 0.07); }},
      {"sfx_test", [] { return Coin(1.0); }},
      {"return_title", [] { return Arpeggio({10, 7, 3}, 0.09); }},
      {"check", [] { return Blip(900, 1300, 0.05, 1); }},
      {"uncheck", [] { return Blip(1300, 900, 0.05, 1); }},
      {"delete_button", [] { return Blip(400, 380, 0.12, 1); }},
      {"delete_confirm", [] { return Thud(8); }},
      {"delete_cancel", [] { return TwoNotes(Note(7), Note(3), 0.06); }},
      {"store_open", [] { return TwoNotes(Note(15), Note(22), 0.08, 0); }},
      {"store_close", [] { return TwoNotes(Note(22), Note(15), 0.08, 0); }},
      {"coin_buy", [] { return Coin(1.0); }},
      {"coin_sell", [] { return Coin(0.84); }},
      // Sounds of script commands (the "commandsounds" table).
      {"item_get01", [] { return Arpeggio({7, 14}, 0.06); }},
      {"item_get02", [] { return Arpeggio({9, 16}, 0.06); }},
      {"item_get03", [] { return Arpeggio({10, 17}, 0.06); }},
      {"item_lose", [] { return Arpeggio({7, 2}, 0.07); }},
      {"meat_get", [] { return Coin(1.12); }},
      {"effect_get", [] { return Blip(500, 1100, 0.25, 2); }},
      {"skill_get", [] { return Arpeggio({0, 4, 7, 12}, 0.06); }},
      {"xp_get", [] { return Arpeggio({12, 19}, 0.05, 0); }},
      {"journal_write", [] { return Swish(true, 9); }},
      {"map_unlock", [] { return Arpeggio({5, 9, 12}, 0.08); }},
      // Effects of the world and of fights.
      {"gunshot01", [] { return Gunshot(0); }},
      {"gunshot02", [] { return Gunshot(1); }},
      {"gunshot03", [] { return Gunshot(2); }},
      {"step01", [] { return Step(0); }},
      {"step02", [] { return Step(1); }},
      {"step03", [] { return Step(2); }},
      {"step04", [] { return Step(3); }},
      {"punch", [] { return Thud(11); }},
      {"door_creak", [] { return Creak(); }},
      {"win_fight", [] { return Arpeggio({3, 7, 10, 15, 19}, 0.1); }},
      {"lose_fight", [] { return Arpeggio({3, 2, 1, -2}, 0.16, 1); }},
      // Ambient props of the town street.
      {"cloud_pop", [] { return Swish(true, 12); }},
      {"tumbleweed_hit", [] { return Thud(14); }},
  };
  for (int i = 1; i <= 8; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "rico%02d", i);
    // i is captured by value because the generator runs after this loop has ended.
    wavs.emplace_back(name, [i] { return Ricochet(i); });
  }
  // A failed file does not stop the others; the count decides the message and the exit code.
  int failures = 0;
  for (const auto& [name, make] : wavs)
    if (!WriteWav(root / "sounds" / (name + ".wav"), make())) ++failures;
  if (!WriteOgg(root / "sounds" / "wind.ogg", Wind(), 1, 0.1f)) ++failures;
  if (!WriteOgg(root / "music" / "town_theme.ogg", TownTheme(), 2, 0.2f)) ++failures;
  if (failures) std::fprintf(stderr, "gensounds: %d files could not be written\n", failures);
  return failures ? 1 : 0;
}
