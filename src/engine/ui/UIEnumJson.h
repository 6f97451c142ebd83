/*
 * Gives each listed enumeration a ReflectEnumNames overload that returns a table pairing its names
 * with their numbers. One macro writes all the overloads and is undefined at the end, so it does
 * not leak into the files that include this one.
 */
#pragma once
// The toolkit's enumerations in template files: by name ("MiddleCenter", "PreferredSize") or by
// number. Included by the files whose Reflect reads them.

#include <array>
#include <cstddef>
#include <iterator>

#include "engine/core/Reflect.h"

#include "engine/text/TextGenerator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutFitters.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// A name's number is its position in the list, so the names must follow the enumeration's values
// from 0 without gaps: "MiddleCenter", fifth for TextAnchor, gets 4. Inserting or reordering a
// value in an enumeration needs the same change here, as the compiler does not compare the two.
// The unnamed parameter only selects the overload. The table is static because the result points
// into it; it is built once, on the first call.
#define GULCH_UI_ENUM_JSON(Type, ...)                                                          \
  inline EnumNaming ReflectEnumNames(Type) {                                                   \
    static const char* const names[] = {__VA_ARGS__};                                         \
    static const auto table = [] {                                                             \
      std::array<EnumName, std::size(names)> t{};                                              \
      for (size_t i = 0; i < t.size(); ++i) t[i] = {names[i], static_cast<long long>(i)};      \
      return t;                                                                                \
    }();                                                                                       \
    return {table.data(), table.size(), false};                                                \
  }

namespace engine {
// The overloads stand in a namespace where argument-dependent lookup finds them from the
// enumeration's type alone.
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
// These stand in LayoutMath for the same lookup. Equal names may carry different numbers per type:
// "UpperRight" is 1 here and 2 in TextAnchor.
GULCH_UI_ENUM_JSON(GridCorner, "UpperLeft", "UpperRight", "LowerLeft", "LowerRight")
GULCH_UI_ENUM_JSON(GridAxis, "Horizontal", "Vertical")
GULCH_UI_ENUM_JSON(GridConstraint, "Flexible", "FixedColumnCount", "FixedRowCount")
}  // namespace LayoutMath
}  // namespace engine

#undef GULCH_UI_ENUM_JSON
