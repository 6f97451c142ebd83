#pragma once
// Registers the input layer's components (legends, legend groups, glyphs, glyph sets, hot-key
// pictures, key buttons) under their class names, so that templates can place them.

void RegisterControlComponents();
