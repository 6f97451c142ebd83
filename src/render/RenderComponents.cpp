#include "render/RenderComponents.h"

#include "engine/core/Reflect.h"
#include "render/Blur.h"
#include "render/Fader.h"
#include "render/Letterbox.h"
#include "render/PostProcessEffect.h"
#include "render/UpRenderCanvasScaler.h"
#include "render/signs/SignSwing.h"

void RegisterRenderComponents() {
  engine::ComponentRegistry::Register<BasicPostProcess>("BasicPostProcess");
  engine::ComponentRegistry::Register<PostProcessShim>("PostProcessShim");
  engine::ComponentRegistry::Register<Fader>("Fader");
  engine::ComponentRegistry::Register<Letterbox>("Letterbox");
  engine::ComponentRegistry::Register<SignSwing>("SignSwing");
  engine::ComponentRegistry::Register<UpRenderCanvasScaler>("UpRenderCanvasScaler");
}
