#pragma once
// The software renderer over an offscreen picture, for tests that draw the same thing two ways
// and compare what each leaves pixel for pixel: the renderer made in SetUp, random texels for the
// pictures drawn, the picture drawn into read back, and where two such pictures differ.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace offscreen {

// count random texels; opaque unless fAlpha, in which case the alpha is random too.
inline std::vector<engine::Pixel> NoisePixels(std::mt19937& noise, int count, bool fAlpha) {
  std::vector<engine::Pixel> px;
  px.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto r = static_cast<unsigned char>(noise()), g = static_cast<unsigned char>(noise()),
               b = static_cast<unsigned char>(noise());
    px.push_back({r, g, b, fAlpha ? static_cast<unsigned char>(noise()) : static_cast<unsigned char>(255)});
  }
  return px;
}

// What a comparison of two pictures looks at.
enum class Compare { Colour, ColourAndAlpha };

class OffscreenPictures : public ::testing::Test {
 protected:
  OffscreenPictures(int width, int height) : m_w(width), m_h(height) {}

  void SetUp() override {
    renderer = engine::Renderer::CreateOffscreen(m_w, m_h);
    ASSERT_TRUE(renderer->isValid());
  }

  // What was drawn into the current target (or the screen picture), row by row from the top;
  // drawing goes back to the screen picture.
  std::vector<engine::Pixel> ReadBack() {
    std::vector<engine::Pixel> out;
    out.reserve(static_cast<std::size_t>(m_w * m_h));
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x) out.push_back(renderer->ReadPixel(x, y));
    renderer->SetRenderTarget(nullptr);
    return out;
  }

  // Where two read-back pictures differ, as text (empty when they agree): how many pixels, and
  // the first five with their red values.
  std::string Differences(const std::vector<engine::Pixel>& a, const std::vector<engine::Pixel>& b,
                          Compare what) const {
    const bool fAlpha = what == Compare::ColourAndAlpha;
    if (a.size() != b.size())
      return "pictures of " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " pixels";
    std::string text;
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || (fAlpha && a[i].a != b[i].a)) {
        if (++count <= 5)
          text += "(" + std::to_string(i % static_cast<std::size_t>(m_w)) + "," +
                  std::to_string(i / static_cast<std::size_t>(m_w)) + ") " + std::to_string(a[i].r) + "/" +
                  std::to_string(b[i].r) + " ";
      }
    return count ? std::to_string(count) + " pixels differ, first at " + text : "";
  }

  std::unique_ptr<engine::Renderer> renderer;

 private:
  int m_w, m_h;
};

}  // namespace offscreen
