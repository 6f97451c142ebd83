/*
 * Measures text by copying the settings into a temporary TextGenerator, running a full layout and
 * keeping only the block's width.
 */
#include "engine/text/TextMeasure.h"

#include "engine/text/TextGenerator.h"

namespace engine::TextMeasure {

float PreferredWidthPixels(const TextSettings& settings, std::string_view text) {
  TextGenerationSettings s;
  s.font = settings.font;
  s.fontSize = settings.fontSize;
  s.fontStyle = settings.bold && settings.italic ? FontStyle::BoldAndItalic
                : settings.bold                  ? FontStyle::Bold
                : settings.italic                ? FontStyle::Italic
                                                 : FontStyle::Normal;
  // A width of 0 or less turns wrapping off, so only line feeds break lines.
  s.wrap = settings.wrap && settings.rectWidth > 0.0f;
  s.generationExtents = {s.wrap ? settings.rectWidth : 0.0f, 0.0f};
  s.pivot = {0, 1};
  TextGenerator generator;
  if (!generator.Populate(text, s)) return 0.0f;
  return generator.size().x;
}

float PreferredWidth(const TextSettings& settings, std::string_view text) {
  // A scale of 0 or less counts as 1, which avoids dividing by zero and returns plain pixels.
  float ppu = settings.pixelsPerUnit > 0.0f ? settings.pixelsPerUnit : 1.0f;
  return PreferredWidthPixels(settings, text) / ppu;
}

void CloseFonts() { GlyphAtlas::CloseAll(); }

}  // namespace engine::TextMeasure
