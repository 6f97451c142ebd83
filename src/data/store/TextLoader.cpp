/*
 * Looks a text up in two steps, built-in resources first and then asset packs, stopping at the
 * first hit. Both steps consult one shared pair of replaceable lookups; an empty one means the
 * engine's own assets are asked. Reset empties the pair and is registered with the engine's resets
 * during static initialisation.
 */
#include "data/store/TextLoader.h"

#include "engine/assets/Assets.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&TextLoader::Reset);
}  // namespace

namespace {

struct Sources {
  TextLoader::Source resource;
  TextLoader::Source pack;
};

Sources& State() {
  static Sources sources;
  return sources;
}

}  // namespace

void TextLoader::SetResourceSource(Source source) { State().resource = std::move(source); }
void TextLoader::SetPackSource(Source source) { State().pack = std::move(source); }
void TextLoader::Reset() { State() = Sources{}; }

std::optional<std::string> TextLoader::LoadResource(const std::string& name) {
  if (!engine::Assets::isInitialised() && !engine::Assets::Init()) return std::nullopt;
  return engine::Assets::ReadResourceText(name);
}

std::optional<std::string> TextLoader::Load(const std::string& name, const std::string& extension) {
  const Sources& s = State();
  std::optional<std::string> text = s.resource ? s.resource(name) : LoadResource(name);
  // An empty text counts as found; only a missing one goes on to the packs.
  if (text) return text;
  // A replaced pack lookup has the last word: its none does not fall through to the engine's
  // packs.
  if (s.pack) return s.pack(name + extension);
  // The asset packs that have finished loading (looking does not start their loads).
  auto found = engine::Assets::FindAsset(name + extension);
  if (!found) return std::nullopt;
  return std::string(found->bytes.begin(), found->bytes.end());
}
