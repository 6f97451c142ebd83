#pragma once
// Pictures of picture tests written as binary PPM files, for a person to look at when a test
// asks for them (its environment names the file or folder). Nothing is written when the file
// cannot be made.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/RenderMath.h"
#include "engine/render/Renderer.h"

namespace picturedump {

// Pixels row by row from the top, w by h.
inline void WritePpm(const std::string& path, int w, int h, const std::vector<engine::Pixel>& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (const engine::Pixel& p : pixels) {
    const unsigned char rgb[3] = {p.r, p.g, p.b};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
}

// The top-left w by h pixels of the renderer's current target.
inline void DumpPicture(engine::Renderer& renderer, int w, int h, const std::string& path) {
  std::vector<engine::Pixel> pixels;
  pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(renderer.ReadPixel(x, y));
  WritePpm(path, w, h, pixels);
}

}  // namespace picturedump
