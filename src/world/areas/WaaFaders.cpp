#include "world/areas/WaaFaders.h"

#include "render/RenderServices.h"

namespace WaaFaders {

void Push(bool fUI) {
  if (fUI)
    RenderServices::Instance().PushFadeUI();
  else
    RenderServices::Instance().PushFadeWorld();
}

void Pop(bool fUI) {
  if (fUI)
    RenderServices::Instance().PopFadeUI();
  else
    RenderServices::Instance().PopFadeWorld();
}

bool FIsOn(bool fUI) {
  return fUI ? RenderServices::Instance().FIsUIFaderOn() : RenderServices::Instance().FIsWorldFaderOn();
}

}  // namespace WaaFaders
