#pragma once
// A picture the renderer can draw: decoded from PNG or SVG into memory and uploaded to the
// renderer on first use, or a render target that lives on the renderer only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderMath.h"

namespace engine {

enum class TextureWrapMode { Clamp, Repeat };

class Texture {
 public:
  struct Native;  // SDL side, engine layer only (RenderInternal.h)

  Texture();
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Decodes a PNG or SVG picture; none (with the reason in the log) when it cannot be read.
  static std::shared_ptr<Texture> FromMemory(const void* data, std::size_t size, const std::string& name);
  static std::shared_ptr<Texture> FromFile(const std::string& path);
  // A picture from RGBA pixels, rows from the top; none when the size and the pixels disagree.
  static std::shared_ptr<Texture> FromPixels(int width, int height, const std::vector<Pixel>& pixels,
                                             const std::string& name);

  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  bool isRenderTarget() const { return m_fTarget; }
  // Every pixel of the decoded picture is fully opaque (for render targets: one made opaque).
  bool isOpaque() const { return m_fOpaque; }
  // How many times a render target was made the renderer's target: a target whose count has not
  // moved still holds the picture it held.
  std::uint64_t drawVersion() const { return m_drawVersion; }

  // A pixel of the decoded picture (x from the left, y from the top); transparent outside it and
  // for render targets, whose pictures live on the renderer (read them with Renderer::ReadPixel).
  Pixel GetPixel(int x, int y) const;

  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

  Native& native() { return *m_native; }

 private:
  friend class Renderer;
  // Takes the size and opacity from the decoded picture.
  void ReadPictureFacts();

  std::unique_ptr<Native> m_native;
  int m_width = 0;
  int m_height = 0;
  bool m_fTarget = false;
  bool m_fOpaque = false;
  bool m_fFullAlpha = false;  // a render target all of whose pixels are of full alpha since it was last cleared
  std::uint64_t m_drawVersion = 0;
  std::string m_name;
};

}  // namespace engine
