/*
 * Looks up text by name, first in the built-in resources and then in the asset pack. The lookups
 * and the resource folder sit in one shared state that the setters change and Reset clears. Load
 * uses an installed resource source if there is one and otherwise reads the resource folder
 * through LoadResource.
 */
#include "data/TextLoader.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace {

struct Sources {
  TextLoader::Source resource;
  TextLoader::Source pack;
  std::optional<std::filesystem::path> folder;
};

Sources& State() {
  // Built on first use, so it is ready even when a setter runs during static initialisation.
  static Sources sources;
  return sources;
}

std::filesystem::path DefaultResourceFolder() {
  std::error_code ec;
  // On Linux this link names the running executable; where it cannot be read, or no "resources"
  // folder lies beside it, the current directory is used.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path beside = exe.parent_path() / "resources";
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return std::filesystem::current_path(ec) / "resources";
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes, line ends included, as they are on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

// A resource name may not climb out of the resource folder.
bool IsSafeName(const std::filesystem::path& relative) {
  if (relative.empty() || relative.is_absolute()) return false;
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

}  // namespace

void TextLoader::SetResourceSource(Source source) { State().resource = std::move(source); }
void TextLoader::SetPackSource(Source source) { State().pack = std::move(source); }
void TextLoader::SetResourceFolder(const std::filesystem::path& folder) { State().folder = folder; }

std::filesystem::path TextLoader::ResourceFolder() {
  // The default is worked out once and kept until SetResourceFolder or Reset changes it.
  if (!State().folder) State().folder = DefaultResourceFolder();
  return *State().folder;
}

void TextLoader::Reset() { State() = Sources{}; }

std::optional<std::string> TextLoader::LoadResource(const std::string& name) {
  std::filesystem::path relative(name);
  if (!IsSafeName(relative)) return std::nullopt;
  // The name may contain folders: "a/b" looks for "b" within the subfolder "a".
  std::filesystem::path dir = ResourceFolder() / relative.parent_path();
  std::string stem = relative.filename().string();
  std::error_code ec;
  // Built-in resources are named without their extension; the first file with that stem wins.
  std::filesystem::path exact = dir / stem;
  // A file whose full name matches is taken before any that matches by stem.
  if (std::filesystem::is_regular_file(exact, ec)) return ReadFile(exact);
  std::filesystem::directory_iterator it(dir, ec), end;
  std::optional<std::filesystem::path> best;
  // A missing folder sets ec, so the loop does not run and the result is none.
  for (; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p.stem() != stem || !it->is_regular_file(ec)) continue;
    // Directory order is unspecified, so the smallest file name is chosen to keep the result
    // stable: "x.json" beats "x.txt".
    if (!best || p.filename() < best->filename()) best = p;
  }
  return best ? ReadFile(*best) : std::nullopt;
}

std::optional<std::string> TextLoader::Load(const std::string& name, const std::string& extension) {
  const Sources& s = State();
  // An installed source replaces the folder lookup completely; when it finds nothing, the search
  // goes on to the pack, not to the folder.
  std::optional<std::string> text = s.resource ? s.resource(name) : LoadResource(name);
  if (text) return text;
  if (s.pack) return s.pack(name + extension);
  return std::nullopt;
}
