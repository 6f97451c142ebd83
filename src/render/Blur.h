#pragma once
// The blur behind dialogs and menus. Anything may push and pop the shared request count; the
// level fades toward 1 while a request is out and toward 0 otherwise over fadeTime seconds of
// the Dialog clock, and the effect runs in the chain while the level is above zero. The picture
// is reduced through chained half-size targets drawn with linear filtering (each pixel the mean
// of four), and the reduced picture is laid back over the sharp one by the level. A frame whose
// source picture and level are those of the last one reuses the last result. The software
// renderer's chain is worked out on the processor with the same pixels, its rows split across the
// worker pool; its levels and result picture are made once for a render size (PrepareAll, behind
// a full cover).

#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

#include "render/PostProcessEffect.h"

class Blur : public PostProcessEffect {
 public:
  struct Chain;
  Blur();
  ~Blur() override;

  int blurIterations = 2;
  float fadeTime = 0.5f;

  static void Push() { ++s_nPush; }
  static void Pop() {
    if (s_nPush > 0) --s_nPush;
  }
  static int pushCount() { return s_nPush; }
  static void ResetCount() { s_nPush = 0; }

  float level() const { return m_uCur; }
  // Makes every blur's chain levels and result picture for a render size on this renderer, so
  // that the first blurred frame makes nothing (software renderer only; the chain is kept).
  static void PrepareAll(engine::Renderer& renderer, int width, int height);
  // Bytes the chain's levels hold now.
  std::size_t chainBytes() const;
  // The level step of one frame with the Dialog clock's step dt.
  void StepLevel(float dt);

  void OnEnable() override {}
  void LateUpdate() override;
  void Run(engine::Renderer& renderer, engine::RenderTexturePool& pool, const TexturePtr& source,
           const TexturePtr& destination) override;
  void Reflect(engine::Reflector& r) override;

 private:
  // The opacity the level k steps below the top lays its reduced picture over the one above with.
  float Opacity(int k) const;
  // The whole chain worked out on the processor from the source read back, into the destination
  // with one plain copy (software renderer only); false, drawing nothing, when it cannot.
  bool RunOnProcessor(engine::Renderer& renderer, const TexturePtr& source, const TexturePtr& destination);
  // Sizes the chain's levels and makes the result picture for a source of w x h; false when the
  // chain cannot run on the processor for it.
  bool PrepareChain(engine::Renderer& renderer, int w, int h);
  void Step(engine::Renderer& renderer, engine::RenderTexturePool& pool, int k, const TexturePtr& source,
            const TexturePtr& destination);

  static inline int s_nPush = 0;
  static inline std::vector<Blur*> s_all;  // every blur there is
  float m_uCur = 0;
  // The last blurred picture and what it was made from: a frame whose source was not drawn into
  // again (the world behind a dialog is paused) at the same level copies it instead.
  TexturePtr m_cache;
  std::weak_ptr<engine::Texture> m_cacheSource;
  std::uint64_t m_cacheVersion = 0;
  float m_cacheLevel = -1;
  int m_cacheIterations = -1;
  // On the software renderer the chain runs on the processor and its result, written into
  // m_result, is what is kept (m_cacheOnProcessor).
  std::unique_ptr<Chain> m_chain;
  TexturePtr m_result;
  bool m_cacheOnProcessor = false;
};
