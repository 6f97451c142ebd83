#pragma once
// The chain of full-screen effects between the world picture and the interface. Running effects
// are kept in one list, ordered by sortKey (id + priority * 100) when the chain runs; each feeds
// the next through one pooled temporary, and the last always writes the destination.
// BasicPostProcess draws its source through a tint and blend (what the 2D renderer can do in
// place of a material). PostProcessHandler turns the keys the area asks for each frame into
// effect objects made from the templates "prefabs/" + key.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Renderer.h"

namespace engine {
class RenderTexturePool;
class Texture;
class GameObject;
}  // namespace engine

using TexturePtr = std::shared_ptr<engine::Texture>;

// Copies the whole source over the whole destination, replacing it.
void CopyTexture(engine::Renderer& renderer, engine::Texture& source, const TexturePtr& destination);

class PostProcessEffect : public engine::Component {
 public:
  PostProcessEffect();
  ~PostProcessEffect() override;

  int priority = 0;
  int id() const { return m_nId; }
  int sortKey() const { return m_nId + priority * 100; }

  bool isRunning() const;
  void setRunning(bool running);

  static bool hasEffects() { return !s_aryPpe.empty(); }
  static const std::vector<PostProcessEffect*>& running() { return s_aryPpe; }
  // Runs every running effect from the source into the destination (a render target).
  static void PostProcess(engine::Renderer& renderer, engine::RenderTexturePool& pool, const TexturePtr& source,
                          const TexturePtr& destination);
  static void ResetIds() { s_nIdLast = 0; }

  void OnEnable() override { setRunning(true); }
  void OnDisable() override { setRunning(false); }
  // Draws the effect from the source into the destination; the base copies.
  virtual void Run(engine::Renderer& renderer, engine::RenderTexturePool& pool, const TexturePtr& source,
                   const TexturePtr& destination);
  void Reflect(engine::Reflector& r) override;

 private:
  static inline std::vector<PostProcessEffect*> s_aryPpe;
  static inline int s_nIdLast = 0;
  int m_nId = 0;
};

// A full-screen pass: the source copied, then the tint drawn over it with the blend mode
// (Modulate darkens and tints, Add brightens, Blend lays a colour over).
class BasicPostProcess : public PostProcessEffect {
 public:
  bool hasMaterial = false;
  engine::Color tint{1, 1, 1, 1};
  engine::BlendMode blend = engine::BlendMode::Modulate;

  void Run(engine::Renderer& renderer, engine::RenderTexturePool& pool, const TexturePtr& source,
           const TexturePtr& destination) override;
  void Reflect(engine::Reflector& r) override;
};

// Marker enabled by the handler exactly while any effect runs.
class PostProcessShim : public engine::Component {};

class PostProcessHandler : public engine::Component {
 public:
  static void ClearEffects() { s_aryStrEffect.clear(); }
  static void AddEffect(const std::string& key) { s_aryStrEffect.push_back(key); }
  static const std::vector<std::string>& wantedKeys() { return s_aryStrEffect; }
  static void ResetWanted() { s_aryStrEffect.clear(); }

  // Destroys the effects no longer wanted and makes the new ones; run before each frame's chain.
  void Reconcile();
  PostProcessEffect* effectFor(const std::string& key) const;

  void Awake() override;
  void LateUpdate() override { Reconcile(); }

 private:
  static inline std::vector<std::string> s_aryStrEffect;
  std::map<std::string, engine::GameObject*> m_mpKeyPpe;
  PostProcessShim* m_pps = nullptr;
};
