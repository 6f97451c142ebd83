#pragma once
// The tray of the player's status effects at the edge of the screen during play: one icon button
// per effect the game data knows, with the stack count from 2 up and the effect's full
// description as tooltip. It slides sideways to close (a count of effects then shows) and
// vertically to hide whenever there is nothing to show or overlays are hidden, on the Dialog
// clock, so it still slides while the world is paused. Whether it is closed is the player flag
// "__UI_EFFECTS_TRAY_CLOSED", saved with the character; it opens and closes with the menu tray's
// show/hide key.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class GameObject;
class Image;
class LayoutElement;
class RectTransform;
class ScrollRect;
class Sprite;
class Text;
}  // namespace engine

class EffectTrayButton : public engine::Component {
 public:
  engine::Ref<engine::Image> iconImage;
  engine::Ref<engine::Text> countText;
  engine::Ref<engine::GameObject> countObject;
  std::string effectid;

  int32_t count() const { return m_n; }
  void count(int32_t n);
  // The link of the button's tooltip: "literal:" + text.
  void tooltipText(const std::string& text);
  std::shared_ptr<engine::Sprite> icon() const;
  void icon(std::shared_ptr<engine::Sprite> sprite);

  void Reflect(engine::Reflector& r) override;

 private:
  int32_t m_n = -1;
};

class EffectsTray : public engine::Component {
 public:
  static constexpr const char* KEY_EFFECTS_CLOSED = "__UI_EFFECTS_TRAY_CLOSED";

  // Template fields.
  float hideOffset = 10;
  float openCloseTime = 0.25f;
  engine::Ref<engine::RectTransform> buttonParent;
  engine::TemplateHandle buttonPrefab;
  engine::Ref<engine::LayoutElement> buttonParentRootLayout;
  int32_t maxButtonParentRootWidth = 768;
  engine::Ref<engine::Image> stateImage;
  std::shared_ptr<engine::Sprite> showSprite;
  std::shared_ptr<engine::Sprite> hideSprite;
  engine::Ref<engine::Text> effectCountText;

  void SetClosed(bool f);
  bool closed() const { return m_fClosed; }
  bool hidden() const { return m_fHidden; }
  int32_t wButtons() const { return m_wButtons; }
  engine::Vec3 PosTarget() const;
  void ToggleOpenClosed();
  void OnToggleTraysOpen(bool fOpen);
  const std::vector<engine::Ref<EffectTrayButton>>& buttons() const { return m_aryEtb; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Vec3 m_posBase;
  bool m_fHidden = true;
  bool m_fClosed = false;
  int32_t m_wButtons = 0;
  bool m_fScrollToEnd = false;
  engine::Ref<engine::ScrollRect> m_scroll;
  bool m_fFirstFrame = true;
  std::vector<engine::Ref<EffectTrayButton>> m_aryEtb;
  engine::Subscription m_subToggle;
};
