/*
 * Runs the active screen effects one after another over a picture, and keeps the set of keyed
 * effects in step with the wanted list. Reconcile creates or removes effect objects by key;
 * setRunning puts an effect on the shared list s_aryPpe or takes it off; PostProcess sorts that
 * list and passes the picture along it. With nothing on the list the picture is simply copied.
 */
#include "render/PostProcessEffect.h"

#include <algorithm>

#include "app/assets/PrefabLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Texture.h"

namespace {
const bool s_registeredIdReset = engine::Resets::Register(&PostProcessEffect::ResetIds);
const bool s_registeredWantedReset = engine::Resets::Register(&PostProcessHandler::ResetWanted);
}  // namespace

void CopyTexture(engine::Renderer& renderer, engine::Texture& source, const TexturePtr& destination) {
  // The target is set first because outputWidth and outputHeight are then read for it, which
  // stretches the source over the whole destination.
  if (!renderer.SetRenderTarget(destination)) return;
  renderer.DrawTexture(source, {}, {0, 0, static_cast<float>(renderer.outputWidth()),
                                    static_cast<float>(renderer.outputHeight())},
                       engine::render::kWhite, engine::BlendMode::None);
}

PostProcessEffect::PostProcessEffect() {
  m_nId = s_nIdLast + 1;
  // Ids run up to 100 and then start again at 1, so they are not unique over a long session.
  s_nIdLast = m_nId >= 100 ? 0 : m_nId;
}

// The shared list holds plain pointers, so an effect has to leave it before its memory goes.
PostProcessEffect::~PostProcessEffect() { setRunning(false); }

bool PostProcessEffect::isRunning() const {
  return std::find(s_aryPpe.begin(), s_aryPpe.end(), this) != s_aryPpe.end();
}

void PostProcessEffect::setRunning(bool running) {
  auto it = std::find(s_aryPpe.begin(), s_aryPpe.end(), this);
  if (running && it == s_aryPpe.end()) s_aryPpe.push_back(this);
  if (!running && it != s_aryPpe.end()) s_aryPpe.erase(it);
}

void PostProcessEffect::Reflect(engine::Reflector& r) { r.Field("priority", priority); }

void PostProcessEffect::Run(engine::Renderer& renderer, engine::RenderTexturePool&, const TexturePtr& source,
                            const TexturePtr& destination) {
  CopyTexture(renderer, *source, destination);
}

void PostProcessEffect::PostProcess(engine::Renderer& renderer, engine::RenderTexturePool& pool,
                                    const TexturePtr& source, const TexturePtr& destination) {
  if (!source) return;
  std::size_t n = s_aryPpe.size();
  if (n == 0) {
    CopyTexture(renderer, *source, destination);
    return;
  }
  if (n == 1) {
    s_aryPpe.front()->Run(renderer, pool, source, destination);
    return;
  }
  TexturePtr temp = pool.Get(source->width(), source->height());
  // Without a spare target the effects cannot be chained, so the frame is shown without them.
  if (!temp) {
    CopyTexture(renderer, *source, destination);
    return;
  }
  // std::sort keeps no fixed order between equal keys. The loop below walks a copy, so an effect
  // that starts or stops running meanwhile does not disturb it.
  std::sort(s_aryPpe.begin(), s_aryPpe.end(),
            [](const PostProcessEffect* a, const PostProcessEffect* b) { return a->sortKey() < b->sortKey(); });
  // Alternate so that the last effect writes the destination.
  std::vector<PostProcessEffect*> effects = s_aryPpe;
  TexturePtr in = source;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    // Counts back from the last effect: two effects write temp, destination; three write
    // destination, temp, destination. With three or more, the destination is therefore also read
    // as an input.
    bool toDestination = (effects.size() - 1 - i) % 2 == 0;
    TexturePtr out = toDestination ? destination : temp;
    effects[i]->Run(renderer, pool, in, out);
    in = out;
  }
  pool.Release(temp);
}

void BasicPostProcess::Run(engine::Renderer& renderer, engine::RenderTexturePool&, const TexturePtr& source,
                           const TexturePtr& destination) {
  CopyTexture(renderer, *source, destination);
  if (!hasMaterial) return;
  renderer.FillRect({0, 0, static_cast<float>(renderer.outputWidth()), static_cast<float>(renderer.outputHeight())},
                    tint, blend);
}

void BasicPostProcess::Reflect(engine::Reflector& r) {
  PostProcessEffect::Reflect(r);
  std::string mode;
  r.Field("tint", tint);
  r.Field("blend", mode);
  if (!mode.empty()) {
    hasMaterial = true;
    // Any name other than "add" or "blend" gives Modulate; with no name at all the effect stays a
    // plain copy.
    blend = mode == "add" ? engine::BlendMode::Add : mode == "blend" ? engine::BlendMode::Blend
                                                                       : engine::BlendMode::Modulate;
  }
}

void PostProcessHandler::Awake() {
  m_pps = GetComponent<PostProcessShim>();
  if (!m_pps) m_pps = gameObject().AddComponent<PostProcessShim>();
}

PostProcessEffect* PostProcessHandler::effectFor(const std::string& key) const {
  auto it = m_mpKeyPpe.find(key);
  return it == m_mpKeyPpe.end() || !it->second ? nullptr : it->second->GetComponent<PostProcessEffect>();
}

// Removal comes first, then creation. A key that fails to load is not recorded, so the next call
// tries it again, and a key listed twice still gets one object.
void PostProcessHandler::Reconcile() {
  for (auto it = m_mpKeyPpe.begin(); it != m_mpKeyPpe.end();) {
    if (std::find(s_aryStrEffect.begin(), s_aryStrEffect.end(), it->first) == s_aryStrEffect.end()) {
      if (it->second) {
        // Takes the effect out of the chain right away, without relying on when the destroy takes
        // effect.
        if (auto* e = it->second->GetComponent<PostProcessEffect>()) e->setRunning(false);
        engine::Destroy(it->second);
      }
      it = m_mpKeyPpe.erase(it);
    } else {
      ++it;
    }
  }
  for (const std::string& key : s_aryStrEffect) {
    if (m_mpKeyPpe.count(key)) continue;
    // Keys come from area data: they only ever name templates inside the packs' prefab folder.
    if (key.empty() || key.find("..") != std::string::npos || key.front() == '/') continue;
    engine::TemplateHandle handle = PrefabLoader::Load("prefabs/" + key);
    if (!handle) continue;
    engine::GameObject* go = engine::Instantiate(*handle, &transform(), false);
    if (!go) continue;
    if (!go->GetComponent<PostProcessEffect>()) {
      engine::Destroy(go);
      continue;
    }
    m_mpKeyPpe[key] = go;
  }
  // Comes last so that the shim's state reflects both passes.
  if (m_pps) m_pps->SetEnabled(PostProcessEffect::hasEffects());
}
