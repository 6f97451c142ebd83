#pragma once
// The toolkit's enumerations in template files: by name ("MiddleCenter", "PreferredSize") or by
// number. Included by the files whose Reflect reads them.

#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/text/TextGenerator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutFitters.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#define GULCH_UI_ENUM_JSON(Type, ...)                                                          \
  inline void from_json(const nlohmann::json& j, Type& v) {                                   \
    static const char* const names[] = {__VA_ARGS__};                                         \
    if (j.is_number_integer()) {                                                               \
      int n = j.get<int>();                                                                    \
      if (n < 0 || n >= static_cast<int>(std::size(names)))                                    \
        throw std::invalid_argument("no value " + std::to_string(n));                          \
      v = static_cast<Type>(n);                                                                \
      return;                                                                                  \
    }                                                                                          \
    std::string s = j.get<std::string>();                                                      \
    for (size_t i = 0; i < std::size(names); ++i)                                              \
      if (s == names[i]) {                                                                     \
        v = static_cast<Type>(i);                                                              \
        return;                                                                                \
      }                                                                                        \
    throw std::invalid_argument("no value [" + s + "]");                                       \
  }                                                                                            \
  inline void to_json(nlohmann::json& j, const Type& v) { j = static_cast<int>(v); }

namespace engine {
GULCH_UI_ENUM_JSON(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                   "LowerLeft", "LowerCenter", "LowerRight")
GULCH_UI_ENUM_JSON(FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic")
GULCH_UI_ENUM_JSON(Text::HorizontalWrapMode, "Wrap", "Overflow")
GULCH_UI_ENUM_JSON(Text::VerticalWrapMode, "Truncate", "Overflow")
GULCH_UI_ENUM_JSON(Canvas::RenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace")
GULCH_UI_ENUM_JSON(Image::Type, "Simple", "Sliced", "Tiled", "Filled")
GULCH_UI_ENUM_JSON(Image::FillMethod, "Horizontal", "Vertical", "Radial360")
GULCH_UI_ENUM_JSON(ContentSizeFitter::FitMode, "Unconstrained", "MinSize", "PreferredSize")
GULCH_UI_ENUM_JSON(AspectRatioFitter::AspectMode, "None", "WidthControlsHeight", "HeightControlsWidth", "FitInParent",
                   "EnvelopeParent")
GULCH_UI_ENUM_JSON(Selectable::Transition, "None", "ColorTint")
GULCH_UI_ENUM_JSON(Selectable::Navigation::Mode, "None", "Automatic", "Explicit")
GULCH_UI_ENUM_JSON(Slider::Direction, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom")
GULCH_UI_ENUM_JSON(Scrollbar::Direction, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom")
GULCH_UI_ENUM_JSON(ScrollRect::MovementType, "Unrestricted", "Elastic", "Clamped")
namespace LayoutMath {
GULCH_UI_ENUM_JSON(GridCorner, "UpperLeft", "UpperRight", "LowerLeft", "LowerRight")
GULCH_UI_ENUM_JSON(GridAxis, "Horizontal", "Vertical")
GULCH_UI_ENUM_JSON(GridConstraint, "Flexible", "FixedColumnCount", "FixedRowCount")
}  // namespace LayoutMath
}  // namespace engine

#undef GULCH_UI_ENUM_JSON
