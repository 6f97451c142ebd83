#pragma once
// What the two darkness meshes over a camera's view (the darkness grid and the spotlight mask)
// share: the mesh that the mesh renderer beside them draws, made at Start; the lists of the enabled
// ones of each kind, which the darkness overlay reads in the order they were enabled; and whether
// the overlay takes the mesh in, which keeps their own renderer off meanwhile.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
struct Mesh;
}

class ScreenSpaceMask : public engine::Component {
 public:
  enum class Kind { Grid, Spotlight };

  // The enabled masks of a kind, in the order they were enabled.
  static const std::vector<ScreenSpaceMask*>& enabled(Kind kind);

  const std::shared_ptr<engine::Mesh>& mesh() const { return m_mesh; }
  // Whether the darkness overlay draws the mask this frame (its own renderer is off).
  bool takenIn() const { return m_fTakenIn; }
  // Multiplies the mask's darkness into a picture of factors of W x H (0xAARRGGBB rows from the
  // top; alpha untouched) that covers the window, q of its pixels to a camera pixel.
  virtual void MultiplyInto(std::uint32_t* factors, int W, int H, float q) const = 0;

  // A fresh mesh for the mesh renderer beside it.
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  ~ScreenSpaceMask() override;

 protected:
  explicit ScreenSpaceMask(Kind kind) : m_kind(kind) {}
  // Whether the darkness overlay takes the mask in; the mesh renderer beside it is off while it does.
  void SetTakenIn(bool fTaken);

  std::shared_ptr<engine::Mesh> m_mesh;

 private:
  void Unlist();

  Kind m_kind;
  bool m_fTakenIn = false;
  bool m_fListed = false;
};
