/*
 * Shows a sprite and passes its size to the layout element found beside the image, so that the
 * page layout makes room for it.
 */
#include "ui/dialog/OptionImage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

std::shared_ptr<engine::Sprite> OptionImage::sprite() const { return image ? image->sprite() : nullptr; }

void OptionImage::SetSprite(const std::shared_ptr<engine::Sprite>& spr) {
  if (image) image->SetSprite(spr);
  // The layout element is looked up in Awake; a sprite set before that changes the image but not
  // the preferred size.
  if (!m_layout) return;
  m_layout->SetPreferredWidth(spr ? spr->rect().width : 10.0f);
  m_layout->SetPreferredHeight(spr ? spr->rect().height : 10.0f);
}

void OptionImage::Awake() {
  if (image) m_layout = engine::Ref<engine::LayoutElement>(image->gameObject().GetComponent<engine::LayoutElement>());
}

void OptionImage::Reflect(engine::Reflector& r) {
  r.Ref("image", image);
  r.Ref("contentParent", contentParent);
  r.Field("rightSide", rightSide);
}
