/*
 * Parses a particle system's comma-separated text fields into numbers, pairs, triples and colours.
 * Each getter reads the record's text, cuts it with Pieces and falls back in its own way when
 * pieces are missing or malformed. Only the burst values are kept between calls; the rest are
 * parsed anew.
 */
#include "data/MParticleSystem.h"

#include <optional>
#include <vector>

#include "data/NumberText.h"

namespace {

// Comma pieces, empty ones kept and nothing trimmed.
std::vector<std::string_view> Pieces(std::string_view text) {
  // The views point into the caller's text, which must outlive them. There is always at least one
  // piece, even for an empty text, so callers may read pieces[0] unchecked; "1,,2" gives "1", ""
  // and "2".
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return pieces;
    start = comma + 1;
  }
}

}  // namespace

void MParticleSystem::ReadBurst() {
  // A nonzero count marks the field as already read, so later changes to "burst" are not seen. A
  // count of 0 is parsed again on each call.
  if (m_cPartBurst != 0) return;
  std::optional<std::string> text = GetString("burst", std::nullopt);
  if (!text) return;
  std::vector<std::string_view> pieces = Pieces(*text);
  std::optional<int32_t> count = NumberText::ParseInt(pieces[0]);
  if (!count) {
    m_cPartBurst = 0;
    return;
  }
  m_cPartBurst = *count;
  // "20,0.5" gives 20 particles and time 0.5; "20" alone gives time 0.
  m_dTBurst = pieces.size() > 1 ? NumberText::ParseFloat(pieces[1]).value_or(0.0f) : 0.0f;
}

bool MParticleSystem::isBurst() {
  ReadBurst();
  // A negative count is stored as it stands but does not make a burst.
  return m_cPartBurst > 0;
}

int32_t MParticleSystem::burstCount() {
  ReadBurst();
  return m_cPartBurst;
}

float MParticleSystem::burstTime() {
  ReadBurst();
  return m_dTBurst;
}

MParticleSystem::Pair MParticleSystem::spawnRadius() {
  std::optional<std::string> text = GetString("spawnRadius", std::nullopt);
  if (!text || text->empty()) return {-1, -1};
  std::vector<std::string_view> pieces = Pieces(*text);
  std::optional<float> r = NumberText::ParseFloat(pieces[0]);
  if (!r) return {-1, -1};
  if (pieces.size() == 1) return {*r, *r};
  // "2" gives {2, 2} and "2,5" gives {2, 5}; an unreadable second piece gives {2, -1}.
  return {*r, NumberText::ParseFloat(pieces[1]).value_or(-1.0f)};
}

MParticleSystem::Pair MParticleSystem::GetVector2(const std::string& key, float dx, float dy) {
  std::optional<std::string> text = GetString(key, std::nullopt);
  if (!text) return {dx, dy};
  std::vector<std::string_view> pieces = Pieces(*text);
  if (pieces.size() == 2) {
    std::optional<float> a = NumberText::ParseFloat(pieces[0]);
    std::optional<float> b = NumberText::ParseFloat(pieces[1]);
    // Both numbers must parse, otherwise the whole default pair is returned; so do three or more
    // pieces.
    if (a && b) return {*a, *b};
  } else if (pieces.size() == 1) {
    if (std::optional<float> v = NumberText::ParseFloat(pieces[0])) return {*v, *v};
  }
  return {dx, dy};
}

MParticleSystem::Triple MParticleSystem::GetVector3(const std::string& key, float dx, float dy, float dz) {
  Triple result{dx, dy, dz};
  std::optional<std::string> text = GetString(key, std::nullopt);
  if (!text) return result;
  std::vector<std::string_view> pieces = Pieces(*text);
  float* components[] = {&result.x, &result.y, &result.z};
  // Components without a piece keep their defaults, but a piece that does not parse becomes 0:
  // "1,x" over defaults 5, 6, 7 gives 1, 0, 7.
  for (size_t i = 0; i < 3 && i < pieces.size(); ++i) *components[i] = NumberText::ParseFloat(pieces[i]).value_or(0.0f);
  return result;
}

MParticleSystem::Color MParticleSystem::Tint(float dr, float dg, float db, float da) {
  Color result{dr, dg, db, da};
  std::optional<std::string> text = GetString("color", std::nullopt);
  if (text && !text->empty()) {
    std::vector<std::string_view> pieces = Pieces(*text);
    float* components[] = {&result.r, &result.g, &result.b, &result.a};
    for (size_t i = 0; i < 4 && i < pieces.size(); ++i)
      *components[i] = NumberText::ParseFloat(pieces[i]).value_or(0.0f);
  }
  // Alpha scales the default colour as well as a parsed one: a fourth piece of 0.5 with alpha() at
  // 0.5 gives 0.25.
  result.a *= alpha();
  return result;
}
