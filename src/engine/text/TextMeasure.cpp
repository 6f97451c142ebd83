#include "engine/text/TextMeasure.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "engine/Log.h"

namespace engine::TextMeasure {

namespace {

constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";

struct FontCache {
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;
  std::set<std::string> reported;
  bool started = false;

  ~FontCache() { Close(); }

  void Close() {
    for (auto& [key, font] : fonts)
      if (font) TTF_CloseFont(font);
    fonts.clear();
    if (started) TTF_Quit();
    started = false;
  }

  static std::string Resolve(const std::string& font) {
    if (font.size() > 4 && font.ends_with(".ttf")) return font;
    std::error_code ec;
    std::string local = "resources/fonts/" + font + ".ttf";
    if (std::filesystem::exists(local, ec)) return local;
    return std::string(kSystemFontDir) + font + ".ttf";
  }

  TTF_Font* Get(const TextSettings& s) {
    int style = (s.bold ? TTF_STYLE_BOLD : 0) | (s.italic ? TTF_STYLE_ITALIC : 0);
    int size = std::max(1, s.fontSize);
    auto key = std::make_tuple(s.font, size, style);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    if (!started) {
      if (TTF_Init() != 0) {
        if (reported.insert("init").second) Log::Error(std::string("Font library failed to start: ") + TTF_GetError());
        return nullptr;
      }
      started = true;
    }
    std::string path = Resolve(s.font);
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) {
      if (reported.insert(path).second) Log::Error("Failed to open font [" + path + "]: " + TTF_GetError());
    } else {
      TTF_SetFontStyle(font, style);
    }
    fonts[key] = font;  // a failed open is remembered too, so it is reported once
    return font;
  }
};

FontCache& Cache() {
  static FontCache cache;
  return cache;
}

int WidthOf(TTF_Font* font, const std::string& text) {
  if (text.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Widest line of one paragraph (no line feeds), wrapping at limit pixels when limit > 0.
int WidestWrapped(TTF_Font* font, std::string_view paragraph, float limit) {
  if (limit <= 0.0f) return WidthOf(font, std::string(paragraph));
  int widest = 0;
  std::string line;
  size_t i = 0;
  while (i <= paragraph.size()) {
    size_t space = paragraph.find(' ', i);
    if (space == std::string_view::npos) space = paragraph.size();
    std::string word(paragraph.substr(i, space - i));
    std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && static_cast<float>(WidthOf(font, candidate)) > limit) {
      widest = std::max(widest, WidthOf(font, line));
      line = word;
    } else {
      line = std::move(candidate);
    }
    i = space + 1;
  }
  return std::max(widest, WidthOf(font, line));
}

}  // namespace

float PreferredWidthPixels(const TextSettings& settings, std::string_view text) {
  TTF_Font* font = Cache().Get(settings);
  if (!font) return 0.0f;
  float limit = settings.wrap ? settings.rectWidth : 0.0f;
  int widest = 0;
  size_t start = 0;
  while (true) {
    size_t lf = text.find('\n', start);
    std::string_view paragraph = text.substr(start, lf == std::string_view::npos ? text.npos : lf - start);
    widest = std::max(widest, WidestWrapped(font, paragraph, limit));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return static_cast<float>(widest);
}

float PreferredWidth(const TextSettings& settings, std::string_view text) {
  float ppu = settings.pixelsPerUnit > 0.0f ? settings.pixelsPerUnit : 1.0f;
  return PreferredWidthPixels(settings, text) / ppu;
}

void CloseFonts() { Cache().Close(); }

}  // namespace engine::TextMeasure
