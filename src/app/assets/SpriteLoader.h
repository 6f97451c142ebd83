#pragma once
// Loads the sprites that the game data names: parses the name (picture, optional ".png", optional
// pixel origin), finds the picture in the asset packs or the built-in resources, makes a sprite
// with the caller's pivot, scale and mesh kind, and caches it under a key of all of these, so one
// picture used with two pivots gives two sprites over one texture.
//
// The packs hold plain pictures (PNG, or SVG line art); a picture found where a ready sprite is
// looked for serves as one, covering its whole picture with a centred pivot at the default scale.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/assets/ObjectCache.h"
#include "engine/render/Sprite.h"

// What one request makes of a sprite name.
struct SpriteMetadata {
  std::string fullName;  // the picture name with ".png"
  std::string baseName;  // without ".png": the name looked up and given to the sprite
  engine::Vec2 origin;   // a pivot fraction, or a pixel origin from the name
  bool normalizeOrigin = false;  // origin is a pixel origin (from the top-left, y down)
  bool tightMesh = true;
};

class SpriteLoader {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;
  using Name = std::optional<std::string>;

  static constexpr engine::Vec2 PIVOT_WAA_ELEMENT{0.0f, 0.0f};
  static constexpr engine::Vec2 PIVOT_BOTTOM_CENTER{0.5f, 0.0f};
  static constexpr engine::Vec2 PIVOT_PART{0.5f, 0.5f};
  static constexpr engine::Vec2 PIVOT_MELEE_WEAPON_DEFAULT{0.5f, 0.166666f};
  static constexpr const char* LOCAL_PATH_PREFIX = "sprites_local/";
  static constexpr const char* SERVER_PATH_PREFIX = "sprites/";

  // The loader, made on first use; making it also makes it the finder of sprites named in
  // templates (InstallSpriteAssets), which start-up calls before any template loads.
  static SpriteLoader& instance();
  static void InstallSpriteAssets();
  // Drops the single instance (its cache and the pictures it remembers); for tests.
  static void Reset();

  static SpritePtr SpriteForName(const Name& name, float pixelsPerUnit);
  static SpritePtr SpriteLoadRectQuick(const Name& name, float pixelsPerUnit);
  static SpritePtr SpriteCenterBottomForName(const Name& name, float pixelsPerUnit);
  static SpritePtr SpriteCenteredForName(const Name& name, float pixelsPerUnit);
  static SpritePtr SpriteLoadPart(const Name& name, float pixelsPerUnit);
  static SpritePtr SpriteParticleForName(const Name& name, float pixelsPerUnit);
  static SpritePtr SpriteMeleeWeaponForName(const Name& name, float pixelsPerUnit);
  // The picture of "sprites_local/" as it is stored: pivot and pixels per unit are ignored.
  static SpritePtr SpriteLocalForName(const Name& name, float pixelsPerUnit = -1);
  // Centred, or else the local picture of that name.
  static SpritePtr SpriteForNameLocalFallback(const Name& name, float pixelsPerUnit);

  // The name trimmed, and for a web address only the part after its last '/'.
  static std::string StrStripSpriteName(const std::string& name);
  // A new sprite showing the upper `percent` per cent of the given one (clamped to 0..100).
  static SpritePtr SprCrop(const SpritePtr& sprite, float percent);

  static void Checkpoint();
  static void Flush();
  static void LogCache();

  // The parts of a request, exposed for the callers that need them and for tests.
  static SpriteMetadata ParseName(const std::string& name, engine::Vec2 pivot, bool tightMesh);
  // The default pixels per unit for a name as given (before trimming): 1 for "ph_" names, else 3.
  static float DefaultPixelsPerUnit(const std::string& rawName);
  static std::string CacheKey(const SpriteMetadata& meta, float pixelsPerUnit, bool local);

  ObjectCache<SpritePtr> m_cacheSpr;

 private:
  SpritePtr Request(const Name& name, float pixelsPerUnit, engine::Vec2 pivot, bool local, bool tight,
                    bool report = true);
  SpritePtr LoadLocal(const SpriteMetadata& meta, const std::string& rawName);
  SpritePtr LoadNormal(const SpriteMetadata& meta, float pixelsPerUnit);
  // A ready sprite (or a picture serving as one) in a folder, by the lookup order of the loader.
  SpritePtr FindInFolder(const std::string& folder, const std::string& baseName, bool local);
  SpritePtr PackSprite(const std::string& path, const std::string& baseName);
  SpritePtr ResourceSprite(const std::string& path, const std::string& baseName);
  std::shared_ptr<engine::Texture> PackTexture(const std::string& path);
  std::shared_ptr<engine::Texture> ResourceTexture(const std::string& path);
  std::shared_ptr<engine::Texture> Decode(const std::string& key, const std::vector<uint8_t>& bytes);
  SpritePtr WholePicture(const std::shared_ptr<engine::Texture>& texture, const std::string& baseName);

  // Decoded pictures by where they were found, shared by every sprite made over them.
  std::map<std::string, std::weak_ptr<engine::Texture>> m_mpStrTexture;
  std::set<std::string> m_setMissingReported;
};
