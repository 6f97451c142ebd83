/*
 * Turns tagged text into positioned quads in stages. Parse resolves the tags into a flat list of
 * characters that each carry their own size, style and color, Populate fills in their advances
 * from the atlas, and BreakLines cuts the list into index ranges. Populate then measures,
 * truncates and aligns those lines and writes the vertices, so the quad of character n starts at
 * vertex 4 * n. The preferred-size methods run Populate on the same object and so replace its last
 * layout.
 */
#include "engine/text/TextGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/text/Utf8.h"

namespace engine {

namespace {

struct Char {
  char32_t cp;
  int size;
  FontStyle style;
  Color color;
  float advance = 0;
};

// Takes a lowercase color name or #rgb, #rgba, #rrggbb or #rrggbbaa, with or without matching
// quotes. "#f80" gives 15/15, 8/15 and 0/15. out is written only on success.
bool ParseColor(std::string_view v, Color& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    auto hex = [&](size_t at, size_t len, float& channel) {
      unsigned value = 0;
      auto r = std::from_chars(v.data() + at, v.data() + at + len, value, 16);
      // from_chars stops quietly at the first bad digit, so the end pointer must be checked too:
      // "1g" would otherwise pass as 1.
      if (r.ec != std::errc() || r.ptr != v.data() + at + len) return false;
      channel = static_cast<float>(value) / (len == 1 ? 15.0f : 255.0f);
      return true;
    };
    Color c;
    if (v.size() == 7 || v.size() == 9) {
      if (!hex(1, 2, c.r) || !hex(3, 2, c.g) || !hex(5, 2, c.b)) return false;
      if (v.size() == 9 && !hex(7, 2, c.a)) return false;
    } else if (v.size() == 4 || v.size() == 5) {
      if (!hex(1, 1, c.r) || !hex(2, 1, c.g) || !hex(3, 1, c.b)) return false;
      if (v.size() == 5 && !hex(4, 1, c.a)) return false;
    } else {
      return false;
    }
    out = c;
    return true;
  }
  struct Named {
    const char* name;
    Color color;
  };
  static const Named kNames[] = {
      {"aqua", {0, 1, 1, 1}},          {"black", {0, 0, 0, 1}},           {"blue", {0, 0, 1, 1}},
      {"brown", {0.647f, 0.165f, 0.165f, 1}}, {"cyan", {0, 1, 1, 1}},    {"darkblue", {0, 0, 0.627f, 1}},
      {"fuchsia", {1, 0, 1, 1}},       {"green", {0, 0.502f, 0, 1}},      {"grey", {0.502f, 0.502f, 0.502f, 1}},
      {"lightblue", {0.678f, 0.847f, 0.902f, 1}}, {"lime", {0, 1, 0, 1}}, {"magenta", {1, 0, 1, 1}},
      {"maroon", {0.502f, 0, 0, 1}},   {"navy", {0, 0, 0.502f, 1}},       {"olive", {0.502f, 0.502f, 0, 1}},
      {"orange", {1, 0.647f, 0, 1}},   {"purple", {0.502f, 0, 0.502f, 1}}, {"red", {1, 0, 0, 1}},
      {"silver", {0.753f, 0.753f, 0.753f, 1}}, {"teal", {0, 0.502f, 0.502f, 1}}, {"white", {1, 1, 1, 1}},
      {"yellow", {1, 1, 0, 1}},
  };
  for (const auto& n : kNames)
    if (v == n.name) {
      out = n.color;
      return true;
    }
  return false;
}

// Bold and italic are depths, so nested <b><b> needs two closing tags. Colors and sizes are stacks
// whose last entry applies. The kinds are independent, so their spans may overlap.
struct TagState {
  int bold = 0, italic = 0;
  std::vector<Color> colors;
  std::vector<int> sizes;
};

// Reads a toolkit tag at i ('<'); true (and i moved past it) when it is one.
bool ReadTag(std::string_view s, size_t& i, TagState& st) {
  size_t close = s.find('>', i);
  if (close == std::string_view::npos) return false;
  std::string_view tag = s.substr(i + 1, close - i - 1);
  // i moves only when a tag is accepted. A rejected one leaves both i and st untouched, and the
  // caller then treats the '<' as an ordinary character.
  auto done = [&] {
    i = close + 1;
    return true;
  };
  if (tag == "b") return ++st.bold, done();
  // A stray closing tag is consumed but stops at 0; a negative depth would cancel the next <b>.
  if (tag == "/b") return st.bold = std::max(0, st.bold - 1), done();
  if (tag == "i") return ++st.italic, done();
  if (tag == "/i") return st.italic = std::max(0, st.italic - 1), done();
  if (tag == "/color") {
    if (!st.colors.empty()) st.colors.pop_back();
    return done();
  }
  if (tag == "/size") {
    if (!st.sizes.empty()) st.sizes.pop_back();
    return done();
  }
  if (tag.starts_with("color=")) {
    Color c;
    if (!ParseColor(tag.substr(6), c)) return false;
    st.colors.push_back(c);
    return done();
  }
  if (tag.starts_with("size=")) {
    std::string_view v = tag.substr(5);
    int n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value must be a positive number that fits an int: "12px", "0" and an overflowing
    // value all leave the tag as visible text.
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n <= 0) return false;
    st.sizes.push_back(std::min(n, 500));
    return done();
  }
  return false;
}

// Tags can only add to the base style: </b> does not make a bold base normal.
FontStyle Combine(FontStyle base, int bold, int italic) {
  bool b = base == FontStyle::Bold || base == FontStyle::BoldAndItalic || bold > 0;
  bool it = base == FontStyle::Italic || base == FontStyle::BoldAndItalic || italic > 0;
  return b && it ? FontStyle::BoldAndItalic : b ? FontStyle::Bold : it ? FontStyle::Italic : FontStyle::Normal;
}

std::vector<Char> Parse(std::string_view text, const TextGenerationSettings& s) {
  std::vector<Char> out;
  TagState st;
  size_t i = 0;
  while (i < text.size()) {
    if (s.richText && text[i] == '<' && ReadTag(text, i, st)) continue;
    char32_t cp = NextCodePoint(text, i);
    out.push_back({cp, st.sizes.empty() ? s.fontSize : st.sizes.back(), Combine(s.fontStyle, st.bold, st.italic),
                   st.colors.empty() ? s.color : st.colors.back()});
  }
  return out;
}

// Both rely on TextAnchor listing three columns per row, top row first. MiddleRight is 5: 5 % 3 =
// 2 gives 1.0 across, 5 / 3 = 1 gives 0.5 down.
float HAlign(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
float VAlign(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

// A half-open range of character indices. It includes the line feed and trailing spaces, so
// consecutive lines leave no gap.
struct Line {
  int start, end;
  float width = 0, ascent = 0, height = 0;
};

// Breaks the characters into lines: at line feeds, and at the last space before a character that
// would pass the width (or before that character when the line has no space).
std::vector<Line> BreakLines(const std::vector<Char>& cs, bool wrap, float width) {
  std::vector<Line> lines;
  int start = 0, lastSpace = -1;
  float x = 0;
  for (int i = 0; i < static_cast<int>(cs.size()); ++i) {
    const Char& c = cs[static_cast<size_t>(i)];
    if (c.cp == '\n') {
      lines.push_back({start, i + 1});
      start = i + 1;
      x = 0;
      lastSpace = -1;
      continue;
    }
    // Spaces may hang past the edge without causing a break. i > start keeps at least one
    // character on each wrapped line, however narrow the width, and the small tolerance absorbs
    // float rounding.
    if (wrap && width > 0 && c.cp != ' ' && x + c.advance > width + 0.001f && i > start) {
      // With "ab cd", advances of 10 and a width of 40, 'd' would reach 50. The last space is at
      // 2, so the line becomes [0, 3) and 'c' moves down, which makes x restart at 10.
      int breakAt = lastSpace >= start ? lastSpace + 1 : i;
      lines.push_back({start, breakAt});
      start = breakAt;
      x = 0;
      for (int k = breakAt; k < i; ++k) x += cs[static_cast<size_t>(k)].advance;
      lastSpace = -1;
    }
    if (c.cp == ' ') lastSpace = i;
    x += c.advance;
  }
  // The last line is added even when empty, so empty text gives one line and text ending in a line
  // feed gets an empty line after it.
  lines.push_back({start, static_cast<int>(cs.size())});
  return lines;
}

}  // namespace

// Uses the same tag reader as Parse, so its characters match those laid out with richText on.
// Broken bytes come out as U+FFFD.
std::string TextGenerator::StripTags(std::string_view text) {
  std::string out;
  TagState st;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<' && ReadTag(text, i, st)) continue;
    AppendUtf8(out, NextCodePoint(text, i));
  }
  return out;
}

size_t TextGenerator::TagLength(std::string_view text, size_t at) {
  if (at >= text.size() || text[at] != '<') return 0;
  TagState st;
  size_t i = at;
  return ReadTag(text, i, st) ? i - at : 0;
}

// Results are cleared before the font is looked up, so a failure leaves no old quads behind and a
// null atlas.
bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& s) {
  m_verts.clear();
  m_chars.clear();
  m_lines.clear();
  m_size = {};
  m_atlas = GlyphAtlas::For(s.font);
  if (!m_atlas) return false;
  std::vector<Char> cs = Parse(text, s);
  // Asking for every glyph here lets the atlas grow before any texture coordinates are read;
  // growth during the quad loop would invalidate the quads already written.
  for (Char& c : cs) c.advance = c.cp == '\n' ? 0.0f : m_atlas->Glyph(c.cp, c.size, c.style).advance;
  float w = s.generationExtents.x, h = s.generationExtents.y;
  std::vector<Line> lines = BreakLines(cs, s.wrap, w);

  // Line sizes: the tallest face on the line (the base face for an empty line).
  FontMetrics base = m_atlas->Metrics(s.fontSize, s.fontStyle);
  float total = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    Line& l = lines[li];
    l.ascent = base.ascent;
    l.height = base.lineHeight;
    bool first = true;
    for (int k = l.start; k < l.end; ++k) {
      const Char& c = cs[static_cast<size_t>(k)];
      if (c.cp == '\n') continue;
      FontMetrics m = m_atlas->Metrics(c.size, c.style);
      // The first character replaces the base metrics instead of being compared with them, so a
      // line made only of smaller text gets a smaller height.
      l.ascent = first ? m.ascent : std::max(l.ascent, m.ascent);
      l.height = first ? m.lineHeight : std::max(l.height, m.lineHeight);
      first = false;
    }
    int last = l.end;  // trailing spaces and the line feed take no width for alignment
    while (last > l.start && (cs[static_cast<size_t>(last - 1)].cp == ' ' || cs[static_cast<size_t>(last - 1)].cp == '\n')) --last;
    for (int k = l.start; k < last; ++k) l.width += cs[static_cast<size_t>(k)].advance;
  }
  // Truncation keeps the lines that fit the height (the first always).
  size_t kept = lines.size();
  for (size_t li = 0; li < lines.size(); ++li) {
    // Spacing applies between lines, not after the last: three lines of height 20 at spacing 1.5
    // total 30 + 30 + 20 = 80.
    float step = li + 1 < lines.size() ? lines[li].height * s.lineSpacing : lines[li].height;
    if (s.truncate && h > 0 && li > 0 && total + lines[li].height > h + 0.001f) {
      kept = li;
      break;
    }
    total += step;
  }
  if (kept < lines.size()) {
    // The last kept line was counted with spacing because another followed it. Two kept lines of
    // 20 at spacing 1.5 were summed as 60 and become 30 + 20 = 50.
    total = 0;
    for (size_t li = 0; li < kept; ++li) total += li + 1 < kept ? lines[li].height * s.lineSpacing : lines[li].height;
  }

  float left = -s.pivot.x * w;
  float top = (1.0f - s.pivot.y) * h;
  // left and top are the rectangle's edges seen from its pivot. With h = 0 the text is placed
  // about the pivot itself: a middle anchor and a total of 20 start at y = 10.
  float y = std::round(top - (h - total) * VAlign(s.textAnchor));
  float widest = 0;
  m_verts.reserve(cs.size() * 4);
  for (size_t li = 0; li < kept; ++li) {
    const Line& l = lines[li];
    widest = std::max(widest, l.width);
    // Each line is aligned on its own, by its width without trailing spaces.
    float x = std::round(left + (w - l.width) * HAlign(s.textAnchor));
    float baseline = y - std::round(l.ascent);
    m_lines.push_back({l.start, y, l.height});
    for (int k = l.start; k < l.end; ++k) {
      const Char& c = cs[static_cast<size_t>(k)];
      m_chars.push_back({{x, y}, c.advance});
      TextVertex q[4];
      const GlyphInfo* g = c.cp == '\n' ? nullptr : &m_atlas->Glyph(c.cp, c.size, c.style);
      if (g && g->drawn) {
        float x0 = x + g->xMin, x1 = x + g->xMax, y0 = baseline + g->yMin, y1 = baseline + g->yMax;
        // y runs up but v runs down, so the upper edge y1 takes the v of uvTopLeft.
        q[0] = {{x0, y1, 0}, c.color, g->uvTopLeft};
        q[1] = {{x1, y1, 0}, c.color, {g->uvBottomRight.x, g->uvTopLeft.y}};
        q[2] = {{x1, y0, 0}, c.color, g->uvBottomRight};
        q[3] = {{x0, y0, 0}, c.color, {g->uvTopLeft.x, g->uvBottomRight.y}};
      } else {
        for (auto& v : q) v = {{x, baseline, 0}, c.color, {}};
      }
      m_verts.insert(m_verts.end(), q, q + 4);
      x += c.advance;
    }
    y -= l.height * s.lineSpacing;
  }
  m_size = {widest, total};
  return true;
}

// Extents are dropped along with wrapping, so only line feeds break lines. Call Populate again
// before using the vertices.
float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.wrap = false;
  s.truncate = false;
  s.generationExtents = {};
  if (!Populate(text, s)) return 0.0f;
  return m_size.x;
}

// Keeps the width, since wrapping decides the number of lines, but lifts the height limit so that
// all of them count.
float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.truncate = false;
  s.generationExtents.y = 0;
  if (!Populate(text, s)) return 0.0f;
  return m_size.y;
}

}  // namespace engine
