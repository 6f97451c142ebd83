#pragma once
// Measuring laid-out text with the engine's text generator, without drawing it; the toolkit's
// rich-text tags take no width.

#include <string>
#include <string_view>

namespace engine {

// The layout settings of a text: font, size, style and the rectangle it wraps in.
struct TextSettings {
  // A font file name without extension ("DejaVuSans"), looked up in the built-in resource fonts and
  // then the system's DejaVu folder; a path ending in ".ttf" is opened as it stands.
  std::string font = "DejaVuSans";
  int fontSize = 14;  // pixels
  bool bold = false;
  bool italic = false;
  bool wrap = true;          // break lines at rectWidth
  float rectWidth = 0.0f;    // pixels; 0 or less means no limit
  float pixelsPerUnit = 1.0f;
};

namespace TextMeasure {

// The widest line, in pixels, of the text laid out with the settings: line feeds break lines, and
// with wrapping words move to the next line when they would pass the rectangle's width. 0 when
// the font cannot be opened (reported once in the log).
float PreferredWidthPixels(const TextSettings& settings, std::string_view text);

// The same in the text's units (pixels divided by pixels per unit).
float PreferredWidth(const TextSettings& settings, std::string_view text);

// Closes the open fonts (they reopen on the next use).
void CloseFonts();

}  // namespace TextMeasure
}  // namespace engine
