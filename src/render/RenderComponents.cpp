/*
 * Fills the engine's component registry with the render side's types, in one function and nothing
 * else. Each call ties a C++ type to the string by which data refers to it, so the includes are
 * there to bring in the type definitions. The calls stand alone and share no state here, so a new
 * component needs its header above and one more line below.
 */
#include "render/RenderComponents.h"

#include "engine/core/Reflect.h"
#include "render/Blur.h"
#include "render/Fader.h"
#include "render/Letterbox.h"
#include "render/ambient/CloudSystem.h"
#include "render/ambient/ClutterSystem.h"
#include "render/ambient/ShotMarks.h"
#include "render/ambient/StuffSpawner.h"
#include "render/ambient/Tumbleweed.h"
#include "render/PostProcessEffect.h"
#include "render/UpRenderCanvasScaler.h"
#include "render/lights/CookieLight.h"
#include "render/lights/DiscoLight.h"
#include "render/lights/LightSource.h"
#include "render/lights/ScreenSpaceLighting.h"
#include "render/lights/ScreenSpaceSpotlight.h"
#include "render/lights/UILighting.h"
#include "render/shadows/MeshShadowCaster.h"
#include "render/shadows/ShadowGroup.h"
#include "render/shadows/SpriteShadowCaster.h"
#include "render/particles/BeamEmitter.h"
#include "render/particles/DestroyParticleSystemWhenEnded.h"
#include "render/particles/Particle2D.h"
#include "render/particles/SpriteParticle.h"
#include "render/signs/SignSwing.h"

// The strings are separate from the class names: renaming a class leaves its string as it was, and
// changing a string cuts off data that still uses the old one. The mapping can serve only lookups
// made after this call.
void RegisterRenderComponents() {
  // The base PostProcessEffect has no entry. Ripple, an effect too, is attached in code through
  // AddComponent<Ripple>() and does not depend on a name.
  engine::ComponentRegistry::Register<BasicPostProcess>("BasicPostProcess");
  engine::ComponentRegistry::Register<PostProcessShim>("PostProcessShim");
  engine::ComponentRegistry::Register<Fader>("Fader");
  engine::ComponentRegistry::Register<Letterbox>("Letterbox");
  engine::ComponentRegistry::Register<SignSwing>("SignSwing");
  engine::ComponentRegistry::Register<UpRenderCanvasScaler>("UpRenderCanvasScaler");
  engine::ComponentRegistry::Register<SpriteParticle>("SpriteParticle");
  engine::ComponentRegistry::Register<Particle2D>("Particle2D");
  engine::ComponentRegistry::Register<BeamEmitter>("BeamEmitter");
  // An entry covers exactly the type in its template argument, so BeamEmitter and BeamEmitter2
  // each need their own.
  engine::ComponentRegistry::Register<BeamEmitter2>("BeamEmitter2");
  engine::ComponentRegistry::Register<DestroyParticleSystemWhenEnded>("DestroyParticleSystemWhenEnded");
  engine::ComponentRegistry::Register<CloudSystem>("CloudSystem");
  engine::ComponentRegistry::Register<ClutterSystem>("ClutterSystem");
  engine::ComponentRegistry::Register<Tumbleweed>("Tumbleweed");
  engine::ComponentRegistry::Register<TumbleweedSpawner>("TumbleweedSpawner");
  engine::ComponentRegistry::Register<RowOfStuff>("RowOfStuff");
  engine::ComponentRegistry::Register<StuffSpawner>("StuffSpawner");
  // GroundDust, like BeamEmitter2 and ShotDecals, has no header of its own name above; its
  // declaration arrives through one of the other includes.
  engine::ComponentRegistry::Register<GroundDust>("GroundDust");
  engine::ComponentRegistry::Register<ShotDecals>("ShotDecals");
  engine::ComponentRegistry::Register<LightSource>("LightSource");
  engine::ComponentRegistry::Register<CookieLight>("CookieLight");
  engine::ComponentRegistry::Register<DiscoLight>("DiscoLight");
  engine::ComponentRegistry::Register<UILighting>("UILighting");
  engine::ComponentRegistry::Register<ScreenSpaceLighting>("ScreenSpaceLighting");
  engine::ComponentRegistry::Register<ScreenSpaceSpotlight>("ScreenSpaceSpotlight");
  engine::ComponentRegistry::Register<ShadowGroup>("ShadowGroup");
  engine::ComponentRegistry::Register<SpriteShadowCaster>("SpriteShadowCaster");
  engine::ComponentRegistry::Register<MeshShadowCaster>("MeshShadowCaster");
}
