/*
 * Ties the name of each toolkit component to its C++ type in the component registry, in one
 * function that start-up code can call.
 */
#include "engine/ui/UIReflect.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutFitters.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

// The string is what template files use to name the component, so changing one breaks the
// templates that contain it, even if the class keeps its name. A new toolkit component needs its
// own line here, and its header above, before templates can use it. Some types, such as Toggle and
// ToggleGroup, come in through the headers of others.
void RegisterUIComponents() {
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Register<RectMask2D>("RectMask2D");
  ComponentRegistry::Register<Graphic>("Graphic");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<RawImage>("RawImage");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<LayoutElement>("LayoutElement");
  ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
  ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
  ComponentRegistry::Register<AspectRatioFitter>("AspectRatioFitter");
  ComponentRegistry::Register<Selectable>("Selectable");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<Toggle>("Toggle");
  ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
  ComponentRegistry::Register<Slider>("Slider");
  ComponentRegistry::Register<Scrollbar>("Scrollbar");
  ComponentRegistry::Register<ScrollRect>("ScrollRect");
  ComponentRegistry::Register<InputField>("InputField");
  ComponentRegistry::Register<Dropdown>("Dropdown");
}

}  // namespace engine
