/*
 * Mirrors the player's effects as a row of buttons and slides that row between its open, closed
 * and hidden places. Start records the resting position and restores the closed flag. Update then
 * matches the buttons to the effects, rebuilds the layout, works out whether to hide and how wide
 * the row is, and last moves toward PosTarget. That order matters, because PosTarget depends on
 * the width and the hidden flag found just before. Toggling merely flips the closed flag, and the
 * next updates do the sliding.
 */
#include "combat/effects/EffectsTray.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/SpriteLoader.h"
#include "app/sound/SoundPlayer.h"
#include "combat/fight/PackName.h"
#include "data/player/MPlayer.h"
#include "data/records/MEffect.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menus/MenuServices.h"
#include "ui/ScreenServices.h"
#include "world/WaaServices.h"

namespace {

// With no loaded record the answer is false, which leaves the decision to the tray's other
// conditions.
bool FAreaHidesOverlays() {
  WaaServices& waa = WaaServices::Instance();
  if (!waa.FExists()) return false;
  MWaa* record = waa.LoadedWaa();
  return record && record->GetBool("nooverlays");
}

// Never overshoots: from 0 to 10 in steps of 4 gives 4, 8, 10. maxStep must not be negative, as
// std::clamp needs ordered bounds.
float MoveToward(float from, float to, float maxStep) {
  const float d = std::clamp(to - from, -maxStep, maxStep);
  return from + d;
}

}  // namespace

// ---- One button --------------------------------------------------------------------------------

void EffectTrayButton::count(int32_t n) {
  // The count starts at -1, so the first call with 1 still gets through and switches the count
  // holder off.
  if (n == m_n) return;
  m_n = n;
  if (engine::GameObject* holder = countObject.get()) holder->SetActive(n >= 2);
  if (n >= 2)
    if (engine::Text* text = countText.get()) text->SetText(NumberText::FormatInt(n));
}

void EffectTrayButton::tooltipText(const std::string& text) {
  (void)ScreenServices::Instance().FSetFirstLinkAddress(gameObject(), "literal:" + text);
}

std::shared_ptr<engine::Sprite> EffectTrayButton::icon() const {
  engine::Image* image = iconImage.get();
  return image ? image->sprite() : nullptr;
}

void EffectTrayButton::icon(std::shared_ptr<engine::Sprite> sprite) {
  if (engine::Image* image = iconImage.get()) image->SetSprite(std::move(sprite));
}

void EffectTrayButton::Reflect(engine::Reflector& r) {
  r.Ref("iconImage", iconImage);
  r.Ref("countText", countText);
  r.Ref("countObject", countObject);
}

// ---- The tray ----------------------------------------------------------------------------------

void EffectsTray::SetClosed(bool f) {
  m_fClosed = f;
  if (engine::Image* image = stateImage.get()) {
    // The picture stands for what a click will do, so a closed tray carries the show sprite.
    image->SetSprite(f ? showSprite : hideSprite);
    MPlayer::instance().SetBool(KEY_EFFECTS_CLOSED, f);
  }
}

// Closing and hiding act on separate axes and can combine: with a width of 300 and a hideOffset of
// 10, a tray both closed and hidden rests at 300 left of and 10 above its base.
engine::Vec3 EffectsTray::PosTarget() const {
  return {m_posBase.x - (m_fClosed ? static_cast<float>(m_wButtons) : 0.0f), m_posBase.y + (m_fHidden ? hideOffset : 0.0f),
          m_posBase.z};
}

void EffectsTray::ToggleOpenClosed() {
  SoundPlayer::ButtonClick();
  SetClosed(!m_fClosed);
}

void EffectsTray::OnToggleTraysOpen(bool fOpen) {
  // Equality here means the tray is in the opposite state to the one asked for. If it already
  // agrees, nothing changes and no click sounds.
  if (fOpen == m_fClosed) ToggleOpenClosed();
}

void EffectsTray::Start() {
  // Must be read before the tray is moved below, since all later positions are offsets from it.
  m_posBase = transform().localPosition();
  m_fHidden = true;
  SetClosed(MPlayer::instance().GetBool(KEY_EFFECTS_CLOSED, false));
  engine::Ref<EffectsTray> self(this);
  m_subToggle = engine::Subscribe(MenuServices::Instance().onToggleTraysOpen(), [self](bool fOpen) {
    if (EffectsTray* tray = self.get()) tray->OnToggleTraysOpen(fOpen);
  });
  transform().SetLocalPosition(PosTarget());
  m_scroll = GetComponentInChildren<engine::ScrollRect>(true);
}

void EffectsTray::OnDestroy() { m_subToggle.Reset(); }

void EffectsTray::Update() {
  if (engine::ScrollRect* scroll = m_scroll.get()) {
    // The flag was set by an earlier update that added a button. Scrolling waits until now, when
    // that button has been through the layout.
    if (m_fScrollToEnd) {
      m_fScrollToEnd = false;
      scroll->SetNormalizedPosition(engine::Vec2{1, 1});
    } else {
      const engine::Vec2 p = scroll->normalizedPosition();
      const engine::Vec2 clamped{std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
      if (!(clamped == p)) scroll->SetNormalizedPosition(clamped);
    }
  }
  // Taken before dead references are dropped, so that buttons lost that way also lead to a layout
  // rebuild.
  const size_t before = m_aryEtb.size();
  // Has to come first, as the search and the removal loop below use the references without a null
  // test.
  std::erase_if(m_aryEtb, [](const engine::Ref<EffectTrayButton>& ref) { return !ref; });

  MPlayer& player = MPlayer::instance();
  // The loop walks a copy, so a change to the player's effects during it can't upset the
  // iteration.
  const std::vector<std::pair<std::string, int32_t>> effects(player.effects.begin(), player.effects.end());
  for (const auto& entry : effects) {
    const std::string& id = entry.first;
    const int32_t n = entry.second;
    auto it = std::find_if(m_aryEtb.begin(), m_aryEtb.end(),
                           [&id](const engine::Ref<EffectTrayButton>& ref) { return ref->effectid == id; });
    MEffect* effect = ModelManager::GetEffect(id);
    if (it != m_aryEtb.end()) {
      EffectTrayButton* etb = it->get();
      if (etb->count() != n) {
        etb->count(n);
        // The description is made for a given stack count, so it is renewed along with the number.
        if (effect) etb->tooltipText(effect->StrFullDescription(n));
      }
      continue;
    }
    if (!effect || !buttonPrefab) continue;
    engine::Transform* parent = buttonParent.get() ? &buttonParent->transform() : nullptr;
    EffectTrayButton* etb = engine::Instantiate<EffectTrayButton>(*buttonPrefab, parent, false);
    if (!etb) continue;
    m_aryEtb.emplace_back(etb);
    etb->gameObject().SetName(id);
    etb->effectid = id;
    etb->tooltipText(effect->StrFullDescription(n));
    const std::string iconName = effect->GetStr("icon", "");
    // With no icon name, a failed check or no sprite, the button keeps the picture from its
    // template.
    if (!iconName.empty() && PackName::FCheck(iconName, "effect [" + id + "] icon"))
      if (std::shared_ptr<engine::Sprite> sprite = SpriteLoader::SpriteForName(iconName, -1)) etb->icon(sprite);
    etb->count(n);
    m_fScrollToEnd = true;
  }
  for (size_t i = m_aryEtb.size(); i-- > 0;) {
    EffectTrayButton* etb = m_aryEtb[i].get();
    if (player.effects.Contains(etb->effectid)) continue;
    // Detached first, so that the rebuild below no longer counts this button in the row.
    etb->transform().SetParent(nullptr);
    engine::Destroy(&etb->gameObject());
    m_aryEtb.erase(m_aryEtb.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Done at once because the width of the row is read further down in this same update.
  if (m_aryEtb.size() != before)
    if (engine::RectTransform* rt = buttonParent.get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);

  m_fHidden = FAreaHidesOverlays() || ClockState::IsPaused(ClockState::Clock::World) || !Gulchward::instance ||
              Gulchward::instance->hideUI() || m_aryEtb.empty();
  if (engine::Text* text = effectCountText.get()) {
    text->gameObject().SetActive(m_fClosed);
    // Counts different effects, not stacks: one effect with a stack of 5 adds 1.
    if (m_fClosed) text->SetText(NumberText::FormatInt(static_cast<int32_t>(m_aryEtb.size())));
  }
  m_wButtons = buttonParent.get() ? static_cast<int32_t>(std::ceil(buttonParent->rect().width)) : 0;
  if (engine::LayoutElement* root = buttonParentRootLayout.get()) {
    // The limit also shortens the closing slide: a row 900 wide with a limit of 768 moves by 768.
    m_wButtons = std::min(m_wButtons, maxButtonParentRootWidth);
    root->SetMinWidth(static_cast<float>(m_wButtons));
  }

  const float dt = ClockState::Dt(ClockState::Clock::Dialog);
  const engine::Vec3 target = PosTarget();
  engine::Vec3 pos = transform().localPosition();
  // The share of the full distance to cover in this frame. With openCloseTime 0.25 and a dt of
  // 0.05 it is 0.2, so a row 300 wide moves 60. A time of zero or less jumps straight to the goal.
  const float u = openCloseTime > 0 ? dt / openCloseTime : 1.0f;
  // The width was still 0 in Start, so a tray saved as closed stands at the open place until now.
  // The first frame puts it right without a visible slide.
  pos.x = m_fFirstFrame ? target.x : MoveToward(pos.x, target.x, u * static_cast<float>(m_wButtons));
  // hideOffset may be negative to hide downward, but the step has to be positive.
  pos.y = MoveToward(pos.y, target.y, u * std::fabs(hideOffset));
  pos.z = target.z;
  transform().SetLocalPosition(pos);
  m_fFirstFrame = false;
}

void EffectsTray::Reflect(engine::Reflector& r) {
  r.Field("hideOffset", hideOffset);
  r.Field("openCloseTime", openCloseTime);
  r.Ref("buttonParent", buttonParent);
  r.Asset("buttonPrefab", buttonPrefab);
  r.Ref("buttonParentRootLayout", buttonParentRootLayout);
  r.Field("maxButtonParentRootWidth", maxButtonParentRootWidth);
  r.Ref("stateImage", stateImage);
  r.Asset("showSprite", showSprite);
  r.Asset("hideSprite", hideSprite);
  r.Ref("effectCountText", effectCountText);
  r.Handler("ToggleOpenClosed", &EffectsTray::ToggleOpenClosed);
}
