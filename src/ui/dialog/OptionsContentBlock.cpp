/*
 * Fills the side columns of a page block with pictures or portraits and sizes those columns to
 * fit. Both paths instantiate a template under the chosen column, record the side, then set the
 * column's preferred height from its preferred width. Because height is derived from width at that
 * moment, ScaleGutters should run before a picture or portrait is set if the proportions are to
 * hold.
 */
#include "ui/dialog/OptionsContentBlock.h"

#include "app/assets/SpriteLoader.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "script/MEvalContext.h"
#include "world/WaaServices.h"

using engine::GameObject;

float OptionsContentBlock::alpha() {
  engine::CanvasGroup* group = canvasGroup();
  return group ? group->alpha : 1.0f;
}

engine::CanvasGroup* OptionsContentBlock::canvasGroup() {
  // The flag, not the pointer, marks the lookup as done, so a block without a group is not
  // searched again. A group added after the first call is not found.
  if (!m_fLookedUpGroup) {
    m_fLookedUpGroup = true;
    m_cgroup = engine::Ref<engine::CanvasGroup>(gameObject().GetComponent<engine::CanvasGroup>());
  }
  return m_cgroup.get();
}

void OptionsContentBlock::SetPicture(const std::shared_ptr<engine::Sprite>& spr, bool fRight) {
  if (!picturePrefab) return;
  engine::RectTransform* column = (fRight ? rightPictureParent : leftPictureParent).get();
  // Without a column the picture is still made, with no parent, and the sizing below is skipped.
  GameObject* picture = engine::Instantiate(*picturePrefab, column ? &column->gameObject().transform() : nullptr);
  if (!picture) return;
  if (auto* image = picture->GetComponent<engine::Image>()) image->SetSprite(spr);
  // The side is recorded only once the object exists; a missing template leaves the earlier side
  // in place.
  m_side = fRight ? Side::Right : Side::Left;
  if (column) SizeLayoutElement(column->gameObject().GetComponent<engine::LayoutElement>(), spr);
}

void OptionsContentBlock::SetPortrait(const std::string& strElement, bool fRight) {
  if (!portraitPrefab) return;
  engine::RectTransform* column = (fRight ? rightPictureParent : leftPictureParent).get();
  // A left portrait faces right (toward the text), a right one faces left.
  GameObject* portrait = PortFromElement(strElement, column ? &column->gameObject().transform() : nullptr, fRight);
  if (!portrait) return;
  m_side = fRight ? Side::Right : Side::Left;
  if (column) SizeLayoutElementSquare(column->gameObject().GetComponent<engine::LayoutElement>());
}

// A failed lookup still returns a portrait: the error is logged and the builder gets a null
// record. A null return means that the template is missing or could not be instantiated.
GameObject* OptionsContentBlock::PortFromElement(const std::string& strElement, engine::Transform* parent,
                                                 bool fFaceLeft) {
  if (!portraitPrefab) return nullptr;
  GameObject* portrait = engine::Instantiate(*portraitPrefab, parent);
  if (!portrait) return nullptr;
  const bool fPlayer = strElement == "player";
  MData* record = nullptr;
  // The player is no element of the WAA, so the lookup is skipped and the builder is told through
  // fPlayer instead.
  if (!fPlayer) {
    std::string waaid = WaaServices::Instance().Waaid();
    MWaa* waa = waaid.empty() ? nullptr : ModelManager::GetWaa(waaid);
    if (!waa)
      MEvalContext::LogErrorStatic("No loaded WAA, I can't find the target element [" + strElement + "]");
    else if (!(record = waa->ElementForId(strElement)))
      MEvalContext::LogErrorStatic("Element [" + strElement + "] wasn't found in WAA [" + waaid + "]");
  }
  // The world's portrait builder dresses it; a template without one shows as it stands.
  if (!WaaServices::Instance().FConfigurePortrait(*portrait, record, fPlayer, fFaceLeft))
    engine::Log::Warning("Portrait of [" + strElement + "]: its template has no portrait builder");
  return portrait;
}

void OptionsContentBlock::SizeLayoutElement(engine::LayoutElement* le, const std::shared_ptr<engine::Sprite>& spr) {
  // The width test prevents a division by zero; without a usable sprite the column keeps its
  // height.
  if (!le || !spr || spr->rect().width <= 0) return;
  // A sprite of 200 x 100 in a column 80 wide gives 100 / 200 * 80 = 40.
  le->SetPreferredHeight(spr->rect().height / spr->rect().width * le->preferredWidth());
}

void OptionsContentBlock::SizeLayoutElementSquare(engine::LayoutElement* le) {
  if (le) le->SetPreferredHeight(le->preferredWidth());
}

// The factor applies to the current widths, so calls accumulate: 1.5 twice widens a gutter by
// 2.25. Heights are left alone.
void OptionsContentBlock::ScaleGutters(float g) {
  for (engine::RectTransform* column : {leftPictureParent.get(), rightPictureParent.get()}) {
    if (!column) continue;
    auto* le = column->gameObject().GetComponent<engine::LayoutElement>();
    if (!le) continue;
    le->SetPreferredWidth(le->preferredWidth() * g);
    le->SetMinWidth(le->minWidth() * g);
  }
}

void OptionsContentBlock::Reflect(engine::Reflector& r) {
  r.Ref("leftPictureParent", leftPictureParent);
  r.Ref("rightPictureParent", rightPictureParent);
  r.Ref("contentParent", contentParent);
  r.Asset("picturePrefab", picturePrefab);
  r.Asset("portraitPrefab", portraitPrefab);
}
