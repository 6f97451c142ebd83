/*
 * Yields one 32-digit hexadecimal id per run: the cached string if it is set, else the one stored
 * in the user data folder, else fresh random digits. An absent file, or one without a valid id, is
 * written anew; after a failed check or read the new id lives in memory alone. Reset, registered
 * during static initialization, empties the cache, so the next Get goes back to the file.
 */
#include "engine/platform/DeviceId.h"

#include <random>

#include "engine/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&engine::DeviceId::Reset, engine::Resets::Order::Platform);
}  // namespace

namespace engine {

namespace {
// An empty string means that no id has been read or made yet in this run.
std::string& Cached() {
  static std::string id;
  return id;
}

std::string MakeId() {
  static const char HEX[] = "0123456789abcdef";
  std::random_device device;
  std::string id;
  while (id.size() < DeviceId::LENGTH) {
    uint32_t bits = device();
    // Each 32-bit draw gives eight digits, lowest four bits first, so 32 digits take four draws.
    for (int i = 0; i < 8 && id.size() < DeviceId::LENGTH; ++i, bits >>= 4) id += HEX[bits & 0xf];
  }
  return id;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}
}  // namespace

bool DeviceId::IsValid(const std::string& text) {
  if (text.size() != LENGTH) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string DeviceId::Get() {
  std::string& id = Cached();
  if (!id.empty()) return id;
  FileSystem& fs = FileSystem::Instance();
  std::string folder = UserDataFolder::Path();
  std::string path = folder + "/" + FILE_NAME;
  // With an empty folder the path becomes "/device_id", at the root of the disk, so nothing may be
  // stored then.
  bool mayStore = !folder.empty();
  FileKind kind = FileKind::None;
  if (FileStatus check = fs.Kind(path, kind); !check) {
    Log::Error("Cannot check the device id file [" + path + "]: " + check.error);
    mayStore = false;  // it may exist: never overwrite an id that could not be read
  } else if (kind == FileKind::File) {
    std::string text;
    if (FileStatus read = fs.ReadText(path, text); !read) {
      Log::Error("Cannot read the device id file [" + path + "]: " + read.error);
      mayStore = false;
    } else if (IsValid(Trimmed(text))) {
      id = Trimmed(text);
      return id;
    } else {
      Log::Warning("The device id file [" + path + "] holds no valid id; making a new one");
    }
  }
  id = MakeId();
  if (mayStore) {
    // Trimmed drops the newline when the id is read back, so it does not upset the exact length
    // check.
    if (FileStatus written = WriteTextSafely(fs, path, id + "\n"); !written)
      Log::Error("Cannot store the device id in [" + path + "]: " + written.error);
  }
  return id;
}

void DeviceId::Reset() { Cached().clear(); }

}  // namespace engine
