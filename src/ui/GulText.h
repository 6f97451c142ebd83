#pragma once
// The text of every interface screen: the toolkit's text with two kinds of mark-up of its own.
// A span between <b> and </b> is drawn in faux bold (each glyph drawn again, shifted right); a
// span between <link=key> and </link> gets invisible hover rectangles over its glyphs, each a
// child object with a Link, and pointing at one shows the Tooltip for its key. Both kinds of tags
// are removed before the toolkit's generator lays the text out; the walk over the raw text then
// matches characters to the generator's quads, skipping tags by the generator's own grammar.
// Texts register with the font switcher, which sets their font and size from their base size.

#include <string>
#include <vector>

#include "engine/Rect.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {
class RectTransform;
}

class Link;

struct LinkRecord {
  std::vector<engine::Rect> rects;
  std::vector<engine::Ref<Link>> links;
  std::string href;
};

class GulText : public engine::Text {
 public:
  static constexpr float LINK_INFLATE_RATIO = 0.15f;
  float m_Boldness = 1.0f / 24.0f;

  using engine::Text::SetFont;
  int sizeBase() const { return m_sizeBase; }
  // The mode's font, at the base size plus the adjustment.
  void SetFont(const std::string& font, int adjustment);

  // The text without bold and link tags (for measuring), and without link tags only.
  static std::string StrNoBold(const std::string& text);
  static std::string StrStripLinks(const std::string& text);

  const std::vector<LinkRecord>& linkRecords() const { return m_aryLinkrec; }
  const std::vector<engine::Ref<Link>>& linkPool() const { return m_aryLink; }

  float preferredWidth() override;
  float preferredHeight() override;
  void SetVerticesDirty() override;
  void FontTextureChanged() override;

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~GulText() override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  void StartLink(std::string href);
  void AppendLinkRect(const engine::UIVertex quad[4], size_t record);
  void DeactivatePooled();
  void ClearLinks();
  static float EvenCeil(float v);

  int m_sizeBase = 14;
  bool m_fRegistered = false;
  bool m_fPopulating = false;
  std::vector<LinkRecord> m_aryLinkrec;
  std::vector<engine::Ref<Link>> m_aryLink;
  bool m_fRecordsMade = false;
};

// A hover target over part of a link span: draws nothing, shows the tooltip of its key while the
// pointer is over it.
class Link : public engine::Graphic, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
 public:
  static inline Link* s_linkForced = nullptr;
  std::string href;

  // The rectangle in world space.
  engine::Rect rectCur() const;
  void UpdateRect(engine::Rect rect);
  bool rectDirty() const { return m_fRectDirty; }
  engine::Rect wantedRect() const { return m_rect; }

  void HideTip();
  void Force();
  void Unforce();
  static void UnforceTooltip();
  void Reapply();

  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;
  void SetVerticesDirty() override {}
  ~Link() override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }

 private:
  engine::Rect m_rect;
  bool m_fRectDirty = false;
};

// The single tooltip panel: turns a key into text and places the panel above or below its target,
// inside the tooltip object's rectangle.
class Tooltip : public engine::Component {
 public:
  engine::Ref<GulText> tipText;
  engine::Ref<engine::RectTransform> tipRect;
  static inline Tooltip* instance = nullptr;

  static void ShowTip(const std::string& key, engine::Rect rect);
  static void HideTip(const std::string& key, engine::Rect rect);
  static void UpdateTip(const std::string& key, engine::Rect rect);
  // "ench:" + name: the lines of the bucket "ench_" + name; "literal:" + text: the text without
  // link tags; anything else (or a missing bucket): none (empty).
  static std::string StrResolveTooltip(const std::string& key);

  bool shown() const;
  const std::string& key() const { return m_str; }

  void SetTipAt(const std::string& key, engine::Rect rect);
  void ClearTip(const std::string& key, engine::Rect rect);
  void Show();
  void Hide();

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~Tooltip() override;

 private:
  void Place(engine::Rect rect);
  std::string m_str;
  engine::Rect m_rectLimits;
};
