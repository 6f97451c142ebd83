/*
 * Turns a sprite name into a cached sprite. The public loaders differ in the pivot, mesh kind and
 * folder they hand to Request, which parses the name, builds a key and asks the cache before it
 * loads anything. A load goes down through FindInFolder to PackTexture or ResourceTexture, which
 * share decoded pictures through a map of weak pointers. The cache holds the sprites and the
 * sprites keep their textures alive, so a picture is decoded again only after its last user has
 * let it go.
 */
#include "app/assets/SpriteLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "app/assets/AssetBundleManager.h"
#include "data/text/CommaSplit.h"
#include "data/text/NumberText.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/render/RenderReflect.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&SpriteLoader::Reset);
}  // namespace

namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWith(const std::string& s, std::string_view tail) {
  // The size test comes first because the unsigned subtraction would wrap round for a name shorter
  // than the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The same picture may be stored as line art: "x.png" is also looked for as "x.svg".
std::vector<std::string> PictureFiles(const std::string& path) {
  std::vector<std::string> files{path};
  if (EndsWith(path, ".png")) files.push_back(path.substr(0, path.size() - 4) + ".svg");
  return files;
}

// Whether a sprite has the pivot that a request asks for.
bool FitsPivot(const engine::Sprite& sprite, const SpriteMetadata& meta) {
  engine::Vec2 wanted = meta.origin;
  // A pixel origin counts down from the top of the full picture, while a pivot is a fraction
  // counted up from the bottom of the texture rectangle. With a height of 40, no offset and y =
  // 10, the wanted pivot is (40 - 10) / 40 = 0.75.
  if (meta.normalizeOrigin) {
    const engine::Rect& r = sprite.textureRect();
    engine::Vec2 offset = sprite.textureRectOffset();
    wanted = {r.width > 0 ? (meta.origin.x - offset.x) / r.width : 0.0f,
              r.height > 0 ? (sprite.rect().height - meta.origin.y - offset.y) / r.height : 0.0f};
  }
  engine::Vec2 own = sprite.pivotFraction();
  float dx = own.x - wanted.x, dy = own.y - wanted.y;
  // Squared distance, so pivots less than 0.001 apart count as the same.
  return dx * dx + dy * dy < 1e-6f;
}

}  // namespace

SpriteLoader& SpriteLoader::instance() {
  static std::unique_ptr<SpriteLoader> s_instance;
  // The pointer is set before the resolver is installed, because the resolver comes back through
  // instance().
  if (!s_instance) {
    s_instance = std::make_unique<SpriteLoader>();
    InstallSpriteAssets();
  }
  return *s_instance;
}

void SpriteLoader::InstallSpriteAssets() {
  // A sprite named in a template is a ready sprite: centred, at the default scale.
  engine::SpriteAssets::SetResolver([](const std::string& name) { return SpriteCenteredForName(name, -1); });
}

void SpriteLoader::Reset() {
  SpriteLoader& loader = instance();
  // The loader object stays and only its contents go, so references from instance() remain valid.
  // The fresh cache starts again at checkpoint 0 and reads the checkpoint limit anew.
  loader.m_cacheSpr = ObjectCache<SpritePtr>();
  loader.m_mpStrTexture.clear();
  loader.m_setMissingReported.clear();
}

// --- Names -------------------------------------------------------------------------------------

std::string SpriteLoader::StrStripSpriteName(const std::string& name) {
  std::string s(NumberText::TrimWhite(name));
  // Only names starting with "http" are cut at the slash; other names keep their folders. One that
  // ends in a slash becomes empty, and the loads answer an empty name with null.
  if (s.rfind("http", 0) == 0) {
    auto slash = s.rfind('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
  }
  return s;
}

SpriteMetadata SpriteLoader::ParseName(const std::string& name, engine::Vec2 pivot, bool tightMesh) {
  SpriteMetadata meta;
  meta.origin = pivot;
  meta.tightMesh = tightMesh;
  std::string s = StrStripSpriteName(name);
  std::vector<std::string_view> views = CommaPieces(s);
  std::vector<std::string> pieces(views.begin(), views.end());
  // Needs CommaPieces to give at least one piece. As an example, "tree.png,16,32" gives the base
  // name "tree", the full name "tree.png" and the pixel origin (16, 32).
  const std::string& picture = pieces[0];
  if (EndsWith(picture, ".png")) {
    meta.baseName = picture.substr(0, picture.size() - 4);
    meta.fullName = picture;
  } else {
    meta.baseName = picture;
    meta.fullName = picture + ".png";
  }
  // With fewer than three pieces the caller's pivot stands, so "tree,5" behaves like "tree".
  // Pieces after the third are ignored, and an unreadable number counts as 0.
  if (pieces.size() >= 3) {
    meta.origin = {NumberText::ParseFloat(pieces[1]).value_or(0.0f), NumberText::ParseFloat(pieces[2]).value_or(0.0f)};
    meta.normalizeOrigin = true;
  }
  return meta;
}

float SpriteLoader::DefaultPixelsPerUnit(const std::string& rawName) { return rawName.rfind("ph_", 0) == 0 ? 1.0f : 3.0f; }

std::string SpriteLoader::CacheKey(const SpriteMetadata& meta, float pixelsPerUnit, bool local) {
  // Local pictures ignore pivot and scale, so one entry per name is enough.
  if (local) return meta.baseName + "@local_file";
  auto whole = [](float f) { return std::to_string(static_cast<long long>(f)); };
  // Fractions are scaled by 1000 and cut to whole numbers, while pixel origins are cut as they
  // are. "tree" at scale 3 with a centred pivot gives "tree::3000@500x500", and the melee pivot's
  // 0.166666 becomes 166. Different origins can therefore share a key, which is why Request checks
  // the pivot of what it finds.
  std::string x = meta.normalizeOrigin ? whole(meta.origin.x) : whole(meta.origin.x * 1000.0f);
  std::string y = meta.normalizeOrigin ? whole(meta.origin.y) : whole(meta.origin.y * 1000.0f);
  return meta.baseName + "::" + whole(pixelsPerUnit * 1000.0f) + "@" + x + "x" + y + (meta.tightMesh ? "" : "_rect");
}

// --- Requests ----------------------------------------------------------------------------------

SpriteLoader::SpritePtr SpriteLoader::SpriteForName(const Name& name, float ppu) {
  return instance().Request(name, ppu, PIVOT_WAA_ELEMENT, false, true);
}
SpriteLoader::SpritePtr SpriteLoader::SpriteLoadRectQuick(const Name& name, float ppu) {
  // Asks for the full-rectangle mesh, which the key marks with "_rect", so it never shares an
  // entry with the tight version.
  return instance().Request(name, ppu, PIVOT_WAA_ELEMENT, false, false);
}
SpriteLoader::SpritePtr SpriteLoader::SpriteCenterBottomForName(const Name& name, float ppu) {
  return instance().Request(name, ppu, PIVOT_BOTTOM_CENTER, false, true);
}
SpriteLoader::SpritePtr SpriteLoader::SpriteCenteredForName(const Name& name, float ppu) {
  return instance().Request(name, ppu, PIVOT_PART, false, true);
}
SpriteLoader::SpritePtr SpriteLoader::SpriteLoadPart(const Name& name, float ppu) {
  return instance().Request(name, ppu, PIVOT_PART, false, true);
}
SpriteLoader::SpritePtr SpriteLoader::SpriteParticleForName(const Name& name, float ppu) {
  // Same arguments as the centred request, so both share cache entries.
  return SpriteCenteredForName(name, ppu);
}
SpriteLoader::SpritePtr SpriteLoader::SpriteMeleeWeaponForName(const Name& name, float ppu) {
  return instance().Request(name, ppu, PIVOT_MELEE_WEAPON_DEFAULT, false, true);
}
SpriteLoader::SpritePtr SpriteLoader::SpriteLocalForName(const Name& name, float ppu) {
  return instance().Request(name, ppu, PIVOT_PART, true, true);
}
SpriteLoader::SpritePtr SpriteLoader::SpriteForNameLocalFallback(const Name& name, float ppu) {
  // Missing from the content pictures is no news while the local one may still be found.
  if (auto sprite = instance().Request(name, ppu, PIVOT_PART, false, true, false)) return sprite;
  // This second request does report, so a picture missing from both folders still gets its
  // warning.
  return SpriteLocalForName(name, ppu);
}

SpriteLoader::SpritePtr SpriteLoader::Request(const Name& name, float ppu, engine::Vec2 pivot, bool local, bool tight,
                                              bool report) {
  if (!name) return nullptr;
  SpriteMetadata meta = ParseName(*name, pivot, tight);
  // Done before the key is built, so a request with -1 and one with the default scale spelled out
  // find the same entry.
  if (!local && ppu < 0) ppu = DefaultPixelsPerUnit(*name);
  std::string key = CacheKey(meta, ppu, local);
  SpritePtr sprite;
  if (m_cacheSpr.FTryGetFromCache(key, sprite)) {
    // The pointer needs no null test, since only sprites that were made are added below.
    if (local || FitsPivot(*sprite, meta)) return sprite;
    // A pixel origin and a pivot fraction can make the same key ("tree,0,0" and "tree" both give
    // tree::3000@0x0); the one that finds the other's sprite there uses a key of its own.
    key += meta.normalizeOrigin ? "#origin" : "#pivot";
    // A sprite under the second key that does not fit either is replaced by the newly loaded one.
    if (m_cacheSpr.FTryGetFromCache(key, sprite) && FitsPivot(*sprite, meta)) return sprite;
  }
  sprite = local ? LoadLocal(meta, *name) : LoadNormal(meta, ppu);
  if (sprite) {
    m_cacheSpr.AddToCache(key, sprite);
  } else if (report && !meta.baseName.empty() && m_setMissingReported.insert(meta.baseName).second) {
    // Reported once per picture; every later request looks again, quietly.
    engine::Log::Warning("Sprite not found [" + meta.baseName + "]");
  }
  return sprite;
}

// --- Loads -------------------------------------------------------------------------------------

SpriteLoader::SpritePtr SpriteLoader::LoadLocal(const SpriteMetadata& meta, const std::string& /*rawName*/) {
  if (meta.baseName.empty()) return nullptr;
  return FindInFolder(LOCAL_PATH_PREFIX, meta.baseName, true);
}

SpriteLoader::SpritePtr SpriteLoader::LoadNormal(const SpriteMetadata& meta, float ppu) {
  if (meta.baseName.empty()) return nullptr;
  // Whatever is found here is a whole picture, centred and at its default scale. It is returned as
  // it is when that suits the request; otherwise its texture is reused for a new sprite.
  SpritePtr found = FindInFolder(SERVER_PATH_PREFIX, meta.baseName, false);

  std::shared_ptr<engine::Texture> texture;
  engine::Rect rect;
  engine::Vec2 offset;
  float fullHeight = 0;
  if (found) {
    const auto& tex = found->texture();
    if (std::fabs(found->pixelsPerUnit() - ppu) < 1e-4f && tex) {
      // The same flip from top-down pixels to a bottom-up fraction: in a picture 64 high, y = 64
      // gives 0, the bottom edge.
      engine::Vec2 wanted = meta.normalizeOrigin
                                ? engine::Vec2{meta.origin.x / tex->width(), 1.0f - meta.origin.y / tex->height()}
                                : meta.origin;
      engine::Vec2 own = found->pivotFraction();
      float dx = own.x - wanted.x, dy = own.y - wanted.y;
      if (dx * dx + dy * dy < 1e-6f) return found;  // it fits as it is
    }
    texture = tex;
    rect = found->textureRect();
    offset = found->textureRectOffset();
    fullHeight = found->rect().height;
    // A rectangle within half a pixel of the whole texture is snapped to its exact size, so
    // rounding does not shift the pivot worked out below.
    if (tex && std::fabs(rect.x) < 0.01f && std::fabs(rect.y) < 0.01f && rect.width > 0 && rect.height > 0 &&
        std::fabs(rect.width - tex->width()) < 0.5f && std::fabs(rect.height - tex->height()) < 0.5f) {
      rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
      offset = {};
      fullHeight = static_cast<float>(tex->height());
    }
  }
  // Reached with no sprite, or with one that has no texture. The empty rectangle set here makes
  // the later size test take the whole picture.
  if (!texture) {
    rect = {};
    texture = PackTexture(std::string(SERVER_PATH_PREFIX) + meta.baseName + ".png");
    if (!texture) texture = ResourceTexture(std::string(SERVER_PATH_PREFIX) + meta.baseName);
    if (!texture) return nullptr;
  }
  if (rect.width * rect.width < 1e-10f && rect.height * rect.height < 1e-10f) {
    rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    offset = {};
    fullHeight = static_cast<float>(texture->height());
  }
  engine::Vec2 pivot = meta.origin;
  if (meta.normalizeOrigin) {
    // The offset is taken off because the pivot is relative to the texture rectangle, not to the
    // full sprite. With a full height of 100, an offset of 10, a rectangle height of 80 and y =
    // 50, this gives (100 - 50 - 10) / 80 = 0.5. The size tests prevent a division by zero.
    pivot = {rect.width > 0 ? (meta.origin.x - offset.x) / rect.width : 0.0f,
             rect.height > 0 ? (fullHeight - meta.origin.y - offset.y) / rect.height : 0.0f};
  }
  // Clamping stops filtering at the edges from picking up pixels of the opposite side. The texture
  // is shared, so this applies to every sprite over it.
  texture->wrapMode = engine::TextureWrapMode::Clamp;
  auto sprite = engine::Sprite::Create(texture, rect, pivot, ppu,
                                       meta.tightMesh ? engine::SpriteMeshType::Tight : engine::SpriteMeshType::FullRect);
  if (!sprite) return nullptr;
  sprite->setName(meta.baseName);
  return sprite;
}

SpriteLoader::SpritePtr SpriteLoader::FindInFolder(const std::string& folder, const std::string& baseName, bool local) {
  // Trailing slashes are taken off so that exactly one separates folder and name, whichever way
  // the prefix is written.
  std::string path = folder;
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  path += "/" + baseName;
  if (local) {
    if (auto s = PackSprite(path + ".asset", baseName)) return s;
    if (auto s = PackSprite(Lower(path) + ".asset", baseName)) return s;
  }
  // Exact spelling goes before lower case, and each ".png" also tries its ".svg". For "Tree" the
  // packs are asked for sprites/Tree.png, sprites/Tree.svg, sprites/tree.png and sprites/tree.svg
  // in turn. The resources come last, with the spelling as given.
  if (auto s = PackSprite(path + ".png", baseName)) return s;
  if (auto s = PackSprite(Lower(path) + ".png", baseName)) return s;
  return ResourceSprite(path, baseName);
}

SpriteLoader::SpritePtr SpriteLoader::PackSprite(const std::string& path, const std::string& baseName) {
  return WholePicture(PackTexture(path), baseName);
}

SpriteLoader::SpritePtr SpriteLoader::ResourceSprite(const std::string& path, const std::string& baseName) {
  return WholePicture(ResourceTexture(path), baseName);
}

SpriteLoader::SpritePtr SpriteLoader::WholePicture(const std::shared_ptr<engine::Texture>& texture,
                                                  const std::string& baseName) {
  // Passing null through lets PackSprite and ResourceSprite hand over a failed lookup unchecked.
  if (!texture) return nullptr;
  auto sprite = engine::Sprite::Create(
      texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}, PIVOT_PART,
      DefaultPixelsPerUnit(baseName), engine::SpriteMeshType::Tight);
  if (sprite) sprite->setName(baseName);
  return sprite;
}

std::shared_ptr<engine::Texture> SpriteLoader::PackTexture(const std::string& path) {
  for (const std::string& file : PictureFiles(path)) {
    if (!engine::Assets::IsSafePath(file)) continue;
    auto found = AssetBundleManager::FindAsset(file);
    if (!found) continue;
    // The pack is part of the key, so equal paths in two packs do not share a texture.
    std::string key = found->pack + ":" + found->path;
    if (auto it = m_mpStrTexture.find(key); it != m_mpStrTexture.end())
      if (auto texture = it->second.lock()) return texture;
    // A picture that fails to decode does not end the search; the next file name is still tried.
    if (auto texture = Decode(key, found->bytes)) return texture;
  }
  return nullptr;
}

std::shared_ptr<engine::Texture> SpriteLoader::ResourceTexture(const std::string& path) {
  if (!engine::Assets::isInitialised() || !engine::Assets::IsSafePath(path)) return nullptr;
  // The file is found before it is read, so a texture that is still alive costs no read. Both
  // calls must use the same extensions, or the key could name a different file from the one
  // decoded.
  auto found = engine::Assets::FindResource(path, {".png", ".svg"});
  if (!found) return nullptr;
  std::string key = "resources:" + *found;
  if (auto it = m_mpStrTexture.find(key); it != m_mpStrTexture.end())
    if (auto texture = it->second.lock()) return texture;
  auto bytes = engine::Assets::ReadResource(path, {".png", ".svg"});
  return bytes ? Decode(key, *bytes) : nullptr;
}

std::shared_ptr<engine::Texture> SpriteLoader::Decode(const std::string& key, const std::vector<uint8_t>& bytes) {
  auto texture = engine::Texture::FromMemory(bytes.data(), bytes.size(), key);
  // Held weakly, so this map never keeps a picture in memory. Failures are not remembered, and a
  // new decode overwrites an expired entry.
  if (texture) m_mpStrTexture[key] = texture;
  return texture;
}

// --- Crops and the cache -----------------------------------------------------------------------

SpriteLoader::SpritePtr SpriteLoader::SprCrop(const SpritePtr& sprite, float percent) {
  if (!sprite) return nullptr;
  // Written as a negated range test so that NaN, which fails every comparison, is caught too.
  if (!(percent >= 0.0f && percent <= 100.0f)) {
    engine::Log::Error("SprCrop: cropping sprite [" + sprite->ToString() + "] to " + NumberText::FormatFloat(percent) +
                       "%, shoul dbe between 0 and 100");
    percent = percent > 100.0f ? 100.0f : 0.0f;  // NaN counts as 0
  }
  const engine::Rect& r = sprite->textureRect();
  // Texture rectangles count y upwards, so the upper part starts at the top edge and reaches down.
  // For y = 0, height 40 and 25 per cent, top is 40 and bottom is 30, which leaves a strip 10
  // high.
  float top = r.y + r.height;
  float bottom = top - r.height * percent / 100.0f;
  // The pivot fraction carries over unchanged and now refers to the smaller rectangle, so a
  // centred sprite stays centred on what is left. The result shares the texture and is not cached.
  auto cropped = engine::Sprite::Create(sprite->texture(), {r.x, bottom, r.width, top - bottom}, sprite->pivotFraction(),
                                        sprite->pixelsPerUnit(), engine::SpriteMeshType::FullRect);
  if (cropped) cropped->setName(sprite->name());
  return cropped;
}

void SpriteLoader::Checkpoint() { instance().m_cacheSpr.Checkpoint(); }
// Only the cache's own hold is released: sprites in use live on, their textures can still be found
// again, and names already reported missing stay quiet.
void SpriteLoader::Flush() { instance().m_cacheSpr.Clear(); }
void SpriteLoader::LogCache() { instance().m_cacheSpr.LogToFile("sprite_cache.txt"); }
