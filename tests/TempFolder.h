#pragma once
// A fresh, empty folder under the system's temporary folder, unique to this process and call.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

inline std::string MakeTempFolder(const std::string& prefix) {
  static std::atomic<int> counter{0};
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}
