/*
 * Draws rich text with bold made of shifted glyph copies and with link spans that show tooltips.
 * The generator lays out the stripped text while OnPopulateMesh walks the raw text beside its
 * vertices, so both must agree on which characters own a quad. Glyph boxes inside a link merge
 * into rectangles, each served by a pooled Link child. A Link passes its href and world rectangle
 * to the single Tooltip, which resolves the key and places the panel. SetVerticesDirty returns the
 * links to the pool before the next build.
 */
#include "ui/GulText.h"

#include <algorithm>
#include <cmath>

#include "data/store/ModelManager.h"
#include "data/records/MBucket.h"
#include "data/text/TextExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "ui/FontSwitcher.h"

using namespace engine;

namespace {

// A tag cut off by the end of the text does not match, since compare stops there; i must not
// exceed s.size().
bool At(const std::string& s, size_t i, std::string_view what) { return s.compare(i, what.size(), what) == 0; }

}  // namespace

// ---- GulText ----

std::string GulText::StrNoBold(const std::string& text) { return TextExtensions::StrNoMarkup(text); }
std::string GulText::StrStripLinks(const std::string& text) { return TextExtensions::StrNoLinks(text); }

void GulText::SetFont(const std::string& font, int adjustment) {
  Text::SetFont(font);
  // Counted from the base size, so repeated switches do not add up: base 20 with adjustment 2 is
  // 22 each time.
  SetFontSize(m_sizeBase + adjustment);
}

void GulText::Awake() {
  Text::Awake();
  // Read before registering, because AddText may call SetFont at once and that needs the base
  // size.
  m_sizeBase = fontSize();
  if (!m_fRegistered) {
    m_fRegistered = true;
    FontSwitcher::AddText(this);
  }
}
void GulText::OnDestroy() {
  Text::OnDestroy();
  if (m_fRegistered) FontSwitcher::RemoveText(this);
  m_fRegistered = false;
}
GulText::~GulText() {
  // Covers a text destroyed without OnDestroy; the flag prevents a second removal.
  if (m_fRegistered) FontSwitcher::RemoveText(this);
}

// Rounds up to an even number, forgiving float noise: 14.00005 stays 14, while 14.2 goes to 15 and
// then 16.
float GulText::EvenCeil(float v) {
  float n = std::ceil(v - 0.0001f);
  if (std::fmod(n, 2.0f) != 0) n += 1;
  return n;
}

float GulText::preferredWidth() {
  float w = cachedTextGeneratorForLayout().GetPreferredWidth(StrNoBold(text()), GetGenerationSettings({}));
  return EvenCeil(w / pixelsPerUnit());
}
// The height depends on the current width, so the width must be settled first.
float GulText::preferredHeight() {
  RectTransform* rt = rectTransform();
  float width = rt ? rt->size().x : 0;
  float h = cachedTextGeneratorForLayout().GetPreferredHeight(StrNoBold(text()), GetGenerationSettings({width, 0}));
  return EvenCeil(h / pixelsPerUnit());
}

// A texture change reported in the middle of OnPopulateMesh is not passed to the base class.
void GulText::FontTextureChanged() {
  if (!m_fPopulating) Text::FontTextureChanged();
}

void GulText::SetVerticesDirty() {
  // OnPopulateMesh appends link records, so those of the previous text must be gone before it runs
  // again.
  ClearLinks();
  Text::SetVerticesDirty();
}

void GulText::OnPopulateMesh(VertexHelper& vh) {
  if (font().empty() || !GlyphAtlas::For(font())) return;
  m_fPopulating = true;
  Rect r = GetPixelAdjustedRect();
  TextGenerationSettings settings = GetGenerationSettings({r.width, r.height});
  bool fStyleBold = false;
  // Bold is taken out of the generator's style and remembered, because the shifted copies below
  // produce it.
  if (settings.fontStyle == FontStyle::Bold) {
    settings.fontStyle = FontStyle::Normal;
    fStyleBold = true;
  } else if (settings.fontStyle == FontStyle::BoldAndItalic) {
    settings.fontStyle = FontStyle::Italic;
    fStyleBold = true;
  }
  TextGenerator& gen = cachedTextGenerator();
  gen.Populate(StrNoBold(text()), settings);

  int anchor = static_cast<int>(alignment());
  float ppu = pixelsPerUnit();
  // Anchors count three to a row: column 2 uses the right edge and row 2 the bottom one; the
  // others use left and top.
  Vec2 ref{anchor % 3 == 2 ? r.xMax() : r.x, anchor / 3 == 2 ? r.y : r.yMax()};
  // The shift that puts the reference corner on a whole pixel: at 2 pixels per unit, 10.3 becomes
  // 10.5, so 0.2 is added.
  Vec2 rounding{std::round(ref.x * ppu) / ppu - ref.x, std::round(ref.y * ppu) / ppu - ref.y};
  float u = 1.0f / ppu;
  float boldness = m_Boldness * static_cast<float>(fontSize());
  // A boldness of 2.5 gives copies shifted by 1 and 2 and a last one by 2.5.
  int copies = static_cast<int>(boldness);
  float fraction = boldness - static_cast<float>(copies);

  vh.Clear();
  const std::string& raw = text();
  const auto& verts = gen.verts();
  size_t k = 0;
  int bold = 0, depth = 0;
  // The innermost open link span is the current one; closing a span returns to the one around it.
  std::vector<size_t> open;
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '<') {
      if (At(raw, i, "<b>")) {
        ++bold, i += 3;
        continue;
      }
      if (At(raw, i, "</b>")) {
        --bold, i += 4;
        continue;
      }
      if (At(raw, i, "<link=")) {
        size_t close = raw.find('>', i);
        // In "<link=abc>" at i = 0 the '>' is at 9, so 9 - 0 - 6 = 3 characters are taken.
        std::string key = raw.substr(i + 6, close == std::string::npos ? std::string::npos : close - i - 6);
        if (!key.empty()) {
          ++depth;
          StartLink(key);
          open.push_back(m_aryLinkrec.size() - 1);
        }
        // A link tag without its '>' ends the walk, and nothing after it is drawn.
        if (close == std::string::npos) break;
        i = close + 1;
        continue;
      }
      if (At(raw, i, "</link>")) {
        --depth;
        if (!open.empty()) open.pop_back();
        i += 7;
        continue;
      }
      // Whatever the measuring strip removes takes no vertices, nor do the generator's own tags.
      if (At(raw, i, "<link") || At(raw, i, "</link")) {
        size_t close = raw.find('>', i);
        if (close != std::string::npos) {
          i = close + 1;
          continue;
        }
      }
      if (supportRichText()) {
        // A length of 0 means no tag, and the '<' is then drawn as an ordinary character.
        if (size_t n = TextGenerator::TagLength(raw, i)) {
          i += n;
          continue;
        }
      }
    }
    // One character of the tag-free text (a whole UTF-8 sequence) and its quad.
    size_t next = i + 1;
    while (next < raw.size() && (static_cast<unsigned char>(raw[next]) & 0xC0) == 0x80) ++next;
    i = next;
    // Each character takes four vertices; the walk stops when the generator has made fewer than
    // the text needs.
    if (verts.size() < k + 4) break;
    UIVertex quad[4];
    for (int q = 0; q < 4; ++q) {
      const TextVertex& v = verts[k + static_cast<size_t>(q)];
      Vec3 p = v.position * u;
      quad[q] = {{p.x + rounding.x, p.y + rounding.y, p.z}, v.color, v.uv};
    }
    k += 4;
    vh.AddUIVertexQuad(quad);
    if (depth > 0 && !open.empty()) AppendLinkRect(quad, open.back());
    if (bold >= 1 || fStyleBold) {
      auto addShifted = [&](float dx) {
        UIVertex shifted[4];
        for (int q = 0; q < 4; ++q) {
          shifted[q] = quad[q];
          shifted[q].position.x += dx;
        }
        vh.AddUIVertexQuad(shifted);
      };
      for (int c = 1; c <= copies; ++c) addShifted(static_cast<float>(c));
      if (fraction > 0.0001f) addShifted(static_cast<float>(copies) + fraction);
    }
  }
  // A return added between setting and clearing this flag would leave later font texture changes
  // ignored.
  m_fPopulating = false;
}

void GulText::StartLink(std::string href) {
  // Stays set from then on, so ClearLinks costs nothing for a text that has had no link.
  m_fRecordsMade = true;
  m_aryLinkrec.push_back({{}, {}, std::move(href)});
}

// Corners 0 and 2 are taken as opposite ones, and quads without area add nothing. The box is
// widened on all sides by LINK_INFLATE_RATIO.
void GulText::AppendLinkRect(const UIVertex quad[4], size_t record) {
  float x0 = std::min(quad[0].position.x, quad[2].position.x), x1 = std::max(quad[0].position.x, quad[2].position.x);
  float y0 = std::min(quad[0].position.y, quad[2].position.y), y1 = std::max(quad[0].position.y, quad[2].position.y);
  if (x1 - x0 == 0 || y1 - y0 == 0) return;
  float dx = (x1 - x0) * LINK_INFLATE_RATIO, dy = (y1 - y0) * LINK_INFLATE_RATIO;
  Rect box{x0 - dx, y0 - dy, (x1 - x0) + 2 * dx, (y1 - y0) + 2 * dy};
  LinkRecord& rec = m_aryLinkrec[record];
  if (!rec.rects.empty()) {
    Rect& last = rec.rects.back();
    // A box further right that overlaps in height extends the last one: 0 to 10 and 9 to 20 become
    // 0 to 20. A box that starts further left, as after a line break, gets its own link.
    if (box.x > last.x && box.xMax() > last.xMax() && box.y < last.yMax() && last.y < box.yMax()) {
      float bottom = std::min(last.y, box.y), top = std::max(last.yMax(), box.yMax());
      last = {last.x, bottom, box.xMax() - last.x, top - bottom};
      // rects and links grow together, so both back() calls mean the same piece; the link may have
      // been destroyed since.
      if (Link* l = rec.links.back().get()) l->UpdateRect(last);
      return;
    }
  }
  Link* link = nullptr;
  // Pool entries whose link no longer exists are thrown away until a live one turns up.
  while (!m_aryLink.empty() && !link) {
    link = m_aryLink.back().get();
    m_aryLink.pop_back();
  }
  if (link) {
    link->gameObject().SetActive(true);
  } else {
    GameObject* go = GameObject::Create("link_" + std::to_string(record + 1), &transform(), false);
    go->SetLayer(gameObject().layer());
    go->AddComponent<RectTransform>();
    link = go->AddComponent<Link>();
    // Activated once its layer, RectTransform and Link are in place.
    go->SetActive(true);
  }
  link->href = rec.href;
  link->UpdateRect(box);
  rec.rects.push_back(box);
  rec.links.emplace_back(link);
}

void GulText::ClearLinks() {
  if (!m_fRecordsMade) return;
  for (LinkRecord& rec : m_aryLinkrec)
    for (auto& l : rec.links)
      if (l) m_aryLink.push_back(l);
  m_aryLinkrec.clear();
  // During a layout rebuild the hiding waits for the end of the frame. Links reused by then have
  // left the pool and stay visible.
  if (LayoutRebuilder::isRebuilding() && isActiveAndEnabled()) {
    // The reference is a parameter, not a capture, so it lives in the coroutine's frame after the
    // lambda is gone; get() fails if the text died meanwhile.
    StartRoutine([](Ref<GulText> me) -> Routine {
      co_await EndOfFrame{};
      if (GulText* t = me.get()) t->DeactivatePooled();
    }(Ref<GulText>(this)));
  } else {
    DeactivatePooled();
  }
}

void GulText::DeactivatePooled() {
  for (auto& l : m_aryLink)
    if (Link* link = l.get()) link->gameObject().SetActive(false);
}

void GulText::Reflect(Reflector& r) {
  Text::Reflect(r);
  r.Field("m_Boldness", m_Boldness);
}

// ---- Link ----

Rect Link::rectCur() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Vec3 c[4];
  rt->GetWorldCorners(c);
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// Just records the box; LateUpdate applies it once, however many glyphs extended it during the
// frame.
void Link::UpdateRect(Rect rect) {
  m_rect = rect;
  m_fRectDirty = true;
}

void Link::LateUpdate() {
  if (!m_fRectDirty) return;
  m_fRectDirty = false;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, m_rect.width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, m_rect.height);
  // The position is the middle of the box: x 10 with width 4 gives 12.
  transform().SetLocalPosition({m_rect.x + m_rect.width / 2, m_rect.y + m_rect.height / 2, 0});
  rt->AdoptTransformPosition();
}

void Link::OnDisable() {
  Graphic::OnDisable();
  // A link that is disabled under the pointer gets no exit event to rely on, so its tip is
  // withdrawn here.
  HideTip();
}
Link::~Link() {
  if (s_linkForced == this) s_linkForced = nullptr;
}

void Link::OnPointerEnter(PointerEventData&) { Tooltip::ShowTip(href, rectCur()); }
void Link::OnPointerExit(PointerEventData&) { HideTip(); }
void Link::HideTip() { Tooltip::HideTip(href, rectCur()); }

// One link at a time is forced, so the previous one's tip is withdrawn before this one's is shown.
void Link::Force() {
  if (s_linkForced == this) return;
  UnforceTooltip();
  s_linkForced = this;
  Tooltip::ShowTip(href, rectCur());
}
void Link::Unforce() {
  if (s_linkForced == this) UnforceTooltip();
}
void Link::UnforceTooltip() {
  if (!s_linkForced) return;
  s_linkForced->HideTip();
  s_linkForced = nullptr;
}
void Link::Reapply() { Tooltip::UpdateTip(href, rectCur()); }

// ---- Tooltip ----

void Tooltip::ShowTip(const std::string& key, Rect rect) {
  if (instance) instance->SetTipAt(key, rect);
}
void Tooltip::HideTip(const std::string& key, Rect rect) {
  if (instance) instance->ClearTip(key, rect);
}
void Tooltip::UpdateTip(const std::string& key, Rect rect) {
  // Refreshes the tip only for the rectangle it currently belongs to, so one link cannot take over
  // another's.
  if (instance && rect == instance->m_rectLimits) instance->SetTipAt(key, rect);
}

// "ench:fire" reads bucket "ench_fire" and joins its lines with newlines; "literal:" shows the
// rest of the key without links. An empty result makes SetTipAt hide the tip.
std::string Tooltip::StrResolveTooltip(const std::string& key) {
  if (key.starts_with("ench:")) {
    MBucket* bucket = ModelManager::GetBucket("ench_" + key.substr(5));
    if (!bucket) return {};
    std::string out;
    for (size_t i = 0; i < bucket->lines.size(); ++i) out += (i ? "\n" : "") + bucket->lines[i];
    return out;
  }
  if (key.starts_with("literal:")) return GulText::StrStripLinks(key.substr(8));
  return {};
}

bool Tooltip::shown() const { return gameObject().activeSelf(); }

// The text is resolved again only for a new key or a hidden tip, and the panel is placed again
// only for a new rectangle or a hidden tip.
void Tooltip::SetTipAt(const std::string& key, Rect rect) {
  if (key.empty()) {
    Hide();
    return;
  }
  bool fSameRect = false;
  if (shown()) {
    if (key == m_str && rect == m_rectLimits) return;
    fSameRect = rect == m_rectLimits;
  }
  if (key != m_str || !shown()) {
    std::string tip = StrResolveTooltip(key);
    if (tip.empty()) {
      Hide();
      return;
    }
    if (GulText* t = tipText.get()) t->SetText(tip);
  }
  Show();
  m_str = key;
  m_rectLimits = rect;
  if (!fSameRect) Place(rect);
}

void Tooltip::Place(Rect rect) {
  RectTransform* panel = tipRect.get();
  RectTransform* own = GetComponent<RectTransform>();
  if (!panel || !own) return;
  // Brings the layout up to date with the new text before the panel size is read.
  Canvas::ForceUpdateCanvases();
  Rect a = own->rect();
  Vec2 size = panel->size();
  float w = size.x, h = size.y;
  float middle = 0;
  if (auto* top = transform().root()->gameObject().GetComponent<RectTransform>()) {
    Vec3 c[4];
    top->GetWorldCorners(c);
    middle = (c[0].y + c[2].y) / 2;
  }
  // A target in the lower half gets its tip above, with the pivot on the panel's bottom edge;
  // otherwise the tip hangs below from its top edge.
  bool fAbove = rect.y + rect.height / 2 < middle;
  Vec3 anchor = transform().InverseTransformPoint({rect.x, fAbove ? rect.yMax() : rect.y, 0});
  panel->SetPivot({panel->pivot().x, fAbove ? 0.0f : 1.0f});
  // The limits follow the pivot: in an area from 0 to 100, a panel 30 high may have y from 0 to 70
  // above, or 30 to 100 below.
  float bottomLimit = fAbove ? a.y : a.y + h;
  float topLimit = fAbove ? a.yMax() - h : a.yMax();
  // x is treated as the panel's middle: with width 40 in an area from 0 to 100, an anchor at 90
  // gives 110, cut to 80.
  float x = std::min(a.xMax() - w / 2, std::max(a.x + w / 2, anchor.x + w / 2));
  float y = std::min(topLimit, std::max(bottomLimit, anchor.y));
  panel->transform().SetLocalPosition({x, y, 0});
  panel->AdoptTransformPosition();
}

void Tooltip::ClearTip(const std::string& key, Rect rect) {
  // Either match is enough; a tip that has passed to a link with another key and rectangle stays
  // up.
  if (rect == m_rectLimits || key == m_str) Hide();
}

void Tooltip::Show() { gameObject().SetActive(true); }
void Tooltip::Hide() {
  gameObject().SetActive(false);
  // Forgetting the key and rectangle keeps a late ClearTip or UpdateTip from matching the old tip.
  m_str.clear();
  m_rectLimits = {};
}

void Tooltip::Awake() {
  instance = this;
  Hide();
}
void Tooltip::OnDestroy() {
  if (instance == this) instance = nullptr;
}
Tooltip::~Tooltip() {
  if (instance == this) instance = nullptr;
}

void Tooltip::Reflect(Reflector& r) {
  r.Ref("tipText", tipText);
  r.Ref("tipRect", tipRect);
}
