/*
 * Converts between little-endian RIFF bytes and interleaved floats. Load walks the chunks of a
 * file held whole in memory, remembers the format chunk and returns as soon as it has decoded a
 * data chunk, so the format must come first. Save goes the other way and builds the entire file in
 * one string before writing it. Both use the small byte helpers, which do not depend on the host's
 * byte order.
 */
#include "app/sound/Wav.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"
#include "engine/platform/FileSystem.h"

namespace {

// The caller makes sure that four bytes exist from at. Each char passes through uint8_t, since a
// signed char such as 0x80 would otherwise spread its sign over the higher bytes.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put16(std::string& b, uint16_t v) {
  b += static_cast<char>(v & 0xff);
  b += static_cast<char>(v >> 8);
}

}  // namespace

std::optional<Wav> Wav::Load(const std::string& path) {
  std::string bytes;
  if (!engine::FileSystem::Instance().ReadText(path, bytes)) return std::nullopt;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t frequency = 0;
  size_t at = 12;
  // Eight bytes hold a chunk's id and size; a shorter remainder ends the walk.
  while (at + 8 <= bytes.size()) {
    std::string id = bytes.substr(at, 4);
    uint64_t size = U32(bytes, at + 4);
    size_t body = at + 8;
    if (body + size > bytes.size()) return std::nullopt;  // a chunk that runs past the end
    if (id == "fmt ") {
      if (size < 16) return std::nullopt;
      format = U16(bytes, body);
      channels = U16(bytes, body + 2);
      frequency = U32(bytes, body + 4);
      bits = U16(bytes, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      // Refusing zero channels and zero bits also keeps the frame division below from dividing by
      // zero.
      if (!haveFormat || format != 1 || channels == 0 || bits == 0 || bits % 8 != 0 || bits > 32) return std::nullopt;
      const size_t bytesPerSample = bits / 8;
      // Whole frames only: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, and the last 2 bytes
      // are dropped.
      const size_t frames = static_cast<size_t>(size) / (bytesPerSample * channels);
      Wav wav;
      wav.channels = channels;
      wav.frequency = static_cast<int32_t>(frequency);
      wav.sampleCount = static_cast<int32_t>(frames);
      wav.data.resize(frames * channels);
      // The largest positive value, 32767 for 16 bits. The negative side reaches one step further,
      // so -32768 decodes to slightly below -1.
      const double scale = static_cast<double>((uint64_t{1} << (bits - 1)) - 1);
      for (size_t i = 0; i < wav.data.size(); ++i) {
        size_t p = body + i * bytesPerSample;
        int64_t v = 0;
        // Eight-bit samples are unsigned with silence at 128; wider ones are signed.
        if (bits == 8) {
          v = static_cast<int64_t>(static_cast<uint8_t>(bytes[p])) - 128;
        } else {
          uint64_t raw = 0;
          for (size_t k = 0; k < bytesPerSample; ++k) raw |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[p + k])) << (8 * k);
          // For 24 bits, FF FF FF gives 0xFFFFFF; bit 23 is set, so the bits above are filled and
          // v becomes -1.
          if (raw & (uint64_t{1} << (bits - 1))) raw |= ~uint64_t{0} << bits;  // sign-extend
          v = static_cast<int64_t>(raw);
        }
        wav.data[i] = static_cast<float>(static_cast<double>(v) / scale);
      }
      return wav;
    }
    // Chunks start on even offsets: a 5-byte body is followed by a pad byte that its size does not
    // count.
    at = body + static_cast<size_t>(size) + (size & 1);
  }
  return std::nullopt;
}

bool Wav::Save(const std::string& pathIn, const engine::AudioClip& clip) {
  std::string path = pathIn;
  std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Only the lowered copy is compared, so "TAKE.WAV" stays as it is and "take" becomes "take.wav".
  if (tail != ".wav") path += ".wav";
  auto& fs = engine::FileSystem::Instance();
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty()) {
    if (auto made = fs.CreateFolder(folder); !made) {
      engine::Log::Error("Failed to write file [" + path + "]: " + made.error);
      return false;
    }
  }
  const auto& samples = clip.data();
  const uint16_t channels = static_cast<uint16_t>(clip.channels());
  const uint32_t rate = static_cast<uint32_t>(clip.frequency());
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(HEADER_SIZE + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 + dataBytes - 8.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  // The cast truncates toward zero: 0.5 becomes 16383, and -1 becomes -32767, so -32768 is not
  // written.
  for (float s : samples) {
    // Samples beyond full scale are clipped there rather than wrapping around.
    auto v = static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<uint16_t>(v));
  }
  if (auto written = fs.WriteText(path, out); !written) {
    engine::Log::Error("Failed to write file [" + path + "]: " + written.error);
    return false;
  }
  return true;
}
