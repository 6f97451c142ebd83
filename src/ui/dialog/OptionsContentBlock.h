#pragma once
// A block of a dialog page: a text column between a left and a right picture column (the
// gutters), the side it belongs to, and the canvas group through which it fades in.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class CanvasGroup;
class GameObject;
class LayoutElement;
class RectTransform;
class Sprite;
}  // namespace engine

class OptionsContentBlock : public engine::Component {
 public:
  enum class Side : int { None = 0, Left = 1, Right = 2 };

  engine::Ref<engine::RectTransform> leftPictureParent;
  engine::Ref<engine::RectTransform> rightPictureParent;
  engine::Ref<engine::RectTransform> contentParent;
  engine::TemplateHandle picturePrefab;
  engine::TemplateHandle portraitPrefab;

  Side side() const { return m_side; }
  void SetSide(Side s) { m_side = s; }
  // The canvas group's alpha, 1 without one.
  float alpha();
  engine::CanvasGroup* canvasGroup();

  void SetLeftPicture(const std::shared_ptr<engine::Sprite>& spr) { SetPicture(spr, false); }
  void SetRightPicture(const std::shared_ptr<engine::Sprite>& spr) { SetPicture(spr, true); }
  void SetLeftPortrait(const std::string& strElement) { SetPortrait(strElement, false); }
  void SetRightPortrait(const std::string& strElement) { SetPortrait(strElement, true); }
  // A portrait object of the element ("player" for the player), made from the portrait
  // template and dressed by the world's portrait builder, facing left or right; none without
  // a template.
  engine::GameObject* PortFromElement(const std::string& strElement, engine::Transform* parent, bool fFaceLeft);
  // The column keeps the sprite's proportions at its preferred width.
  static void SizeLayoutElement(engine::LayoutElement* le, const std::shared_ptr<engine::Sprite>& spr);
  // A portrait column is square.
  static void SizeLayoutElementSquare(engine::LayoutElement* le);
  // Widens both gutters' preferred and minimum widths by g.
  void ScaleGutters(float g);

  void Reflect(engine::Reflector& r) override;

 private:
  void SetPicture(const std::shared_ptr<engine::Sprite>& spr, bool fRight);
  void SetPortrait(const std::string& strElement, bool fRight);

  Side m_side = Side::None;
  engine::Ref<engine::CanvasGroup> m_cgroup;
  bool m_fLookedUpGroup = false;
};
