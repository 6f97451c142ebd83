/*
 * Turns a requested font mode into a font name and size adjustment and hands them to the
 * registered texts and meshes. Awake and Update pass fontRequested to SetFont, which looks the
 * mode up through FontOf and walks both static lists. The lists hold raw pointers, so whatever
 * registers must remove itself before it dies.
 */
#include "ui/FontSwitcher.h"

#include <algorithm>
#include <iterator>

#include "data/player/MPlayer.h"
#include "engine/core/Reflect.h"
#include "ui/GulText.h"
#include "ui/GulTextMesh.h"

// Fonts by name in files; any other value reads as Nil.
static engine::EnumNaming ReflectEnumNames(GulFont) {
  static const engine::EnumName names[] = {{"Nil", static_cast<long long>(GulFont::Nil)},
                                           {"Main", static_cast<long long>(GulFont::Main)},
                                           {"Alternate", static_cast<long long>(GulFont::Alternate)},
                                           {"Arial", static_cast<long long>(GulFont::Arial)}};
  return {names, std::size(names), true};
}

// The player's flag outranks the default. A default other than Alternate, even Nil or Arial, gives
// Main.
GulFont FontSwitcher::fontRequested() const {
  if (MPlayer::instance().bestFontMode()) return GulFont::Arial;
  return defaultFont == GulFont::Alternate ? GulFont::Alternate : GulFont::Main;
}

// For Nil it returns false and leaves both outputs untouched; callers then apply no font.
bool FontSwitcher::FontOf(GulFont mode, std::string& font, int& adjustment) const {
  switch (mode) {
    case GulFont::Main: font = mainFont, adjustment = mainSizeAdjustment; return true;
    case GulFont::Alternate: font = alternateFont, adjustment = alternateSizeAdjustment; return true;
    case GulFont::Arial: font = arial, adjustment = arialSizeAdjustment; return true;
    default: return false;
  }
}

void FontSwitcher::SetFont(GulFont mode) {
  if (!instance || mode == instance->m_gulfont) return;
  // Stored before the loops, so a text that registers during them gets the new font from AddText
  // although the copied list lacks it.
  instance->m_gulfont = mode;
  std::string font;
  int adjustment = 0;
  if (!instance->FontOf(mode, font, adjustment)) return;
  // A text may register or leave while fonts change (its rebuild creates link children): a copy.
  std::vector<GulText*> texts = s_aryText;
  // The search skips a text that has left since the copy was made, as its pointer may no longer be
  // valid.
  for (GulText* t : texts)
    if (std::find(s_aryText.begin(), s_aryText.end(), t) != s_aryText.end()) t->SetFont(font, adjustment);
  std::vector<GulTextMesh*> meshes = s_aryTextMesh;
  for (GulTextMesh* m : meshes)
    if (std::find(s_aryTextMesh.begin(), s_aryTextMesh.end(), m) != s_aryTextMesh.end()) m->SetFont(font, adjustment);
}

void FontSwitcher::AddTextMesh(GulTextMesh* mesh) {
  s_aryTextMesh.push_back(mesh);
  std::string font;
  int adjustment = 0;
  if (instance && instance->FontOf(instance->m_gulfont, font, adjustment)) mesh->SetFont(font, adjustment);
}

void FontSwitcher::RemoveTextMesh(GulTextMesh* mesh) {
  auto it = std::find(s_aryTextMesh.begin(), s_aryTextMesh.end(), mesh);
  if (it != s_aryTextMesh.end()) s_aryTextMesh.erase(it);
}

// Without a switcher, or in Nil mode, the text just waits in the list for the next SetFont that
// changes the mode.
void FontSwitcher::AddText(GulText* text) {
  s_aryText.push_back(text);
  std::string font;
  int adjustment = 0;
  if (instance && instance->FontOf(instance->m_gulfont, font, adjustment)) text->SetFont(font, adjustment);
}

void FontSwitcher::RemoveText(GulText* text) {
  auto it = std::find(s_aryText.begin(), s_aryText.end(), text);
  if (it != s_aryText.end()) s_aryText.erase(it);
}

std::string FontSwitcher::StrFont() {
  std::string font;
  int adjustment = 0;
  if (!instance || !instance->FontOf(instance->m_gulfont, font, adjustment)) return "<UNKNOWN>";
  return font;
}

// With the alternate font allowed the cycle is Main, Alternate, Arial, Main. Without it, Arial
// alternates with Main or Alternate, depending on defaultFont.
void FontSwitcher::AdvanceToNext() {
  if (!instance) return;
  const FontSwitcher& s = *instance;
  switch (s.m_gulfont) {
    case GulFont::Main: SetFont(s.allowAlternateFont ? GulFont::Alternate : GulFont::Arial); break;
    case GulFont::Alternate: SetFont(GulFont::Arial); break;
    case GulFont::Arial:
      SetFont(s.allowAlternateFont || s.defaultFont == GulFont::Main ? GulFont::Main : GulFont::Alternate);
      break;
    default: break;
  }
}

void FontSwitcher::Awake() {
  // Must come first, as SetFont does nothing without an instance. The mode starts as Nil, so the
  // first request differs and reaches the texts already registered.
  instance = this;
  SetFont(fontRequested());
}

// Polling makes the request win over a mode set elsewhere; an unchanged mode returns at once.
void FontSwitcher::Update() { SetFont(fontRequested()); }

void FontSwitcher::OnDestroy() {
  // The test keeps an old switcher from disconnecting a newer one.
  if (instance == this) instance = nullptr;
}
FontSwitcher::~FontSwitcher() {
  if (instance == this) instance = nullptr;
}

void FontSwitcher::Reflect(engine::Reflector& r) {
  r.Field("mainFont", mainFont);
  r.Field("mainSizeAdjustment", mainSizeAdjustment);
  r.Field("alternateFont", alternateFont);
  r.Field("alternateSizeAdjustment", alternateSizeAdjustment);
  r.Field("arial", arial);
  r.Field("arialSizeAdjustment", arialSizeAdjustment);
  r.Field("defaultFont", defaultFont);
  r.Field("allowAlternateFont", allowAlternateFont);
}
