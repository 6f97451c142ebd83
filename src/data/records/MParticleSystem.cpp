/*
 * Parses the comma-separated values of an emitter record. The text comes from GetString and is cut
 * by CommaPieces, and each reader has its own rule for absent or unreadable parts. Only the burst
 * is kept in fields, which its three getters fill through ReadBurst; the other readers parse the
 * text again on each call.
 */
#include "data/records/MParticleSystem.h"

#include <optional>
#include <vector>

#include "data/text/CommaSplit.h"
#include "data/text/NumberText.h"

void MParticleSystem::ReadBurst() {
  // A non-zero count marks the value as read, so later changes to the text are not picked up.
  if (m_cPartBurst != 0) return;
  std::optional<std::string> text = GetString("burst", std::nullopt);
  if (!text) return;
  std::vector<std::string_view> pieces = CommaPieces(*text);
  std::optional<int32_t> count = NumberText::ParseInt(pieces[0]);
  if (!count) {
    m_cPartBurst = 0;
    return;
  }
  m_cPartBurst = *count;
  // "20,0.5" gives count 20 and time 0.5; "20" alone gives time 0.
  m_dTBurst = pieces.size() > 1 ? NumberText::ParseFloat(pieces[1]).value_or(0.0f) : 0.0f;
}

bool MParticleSystem::isBurst() {
  ReadBurst();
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
  std::vector<std::string_view> pieces = CommaPieces(*text);
  std::optional<float> r = NumberText::ParseFloat(pieces[0]);
  if (!r) return {-1, -1};
  // One number fills both halves, so "5" gives 5, 5; an unreadable second part gives -1 for that
  // half only.
  if (pieces.size() == 1) return {*r, *r};
  return {*r, NumberText::ParseFloat(pieces[1]).value_or(-1.0f)};
}

MParticleSystem::Pair MParticleSystem::GetVector2(const std::string& key, float dx, float dy) {
  std::optional<std::string> text = GetString(key, std::nullopt);
  if (!text) return {dx, dy};
  std::vector<std::string_view> pieces = CommaPieces(*text);
  if (pieces.size() == 2) {
    std::optional<float> a = NumberText::ParseFloat(pieces[0]);
    std::optional<float> b = NumberText::ParseFloat(pieces[1]);
    // All or nothing: one unreadable part, or more than two parts, returns both defaults.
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
  std::vector<std::string_view> pieces = CommaPieces(*text);
  float* components[] = {&result.x, &result.y, &result.z};
  // Absent parts keep their default but unreadable ones become 0: "4" with defaults 1, 2, 3 gives
  // 4, 2, 3.
  for (size_t i = 0; i < 3 && i < pieces.size(); ++i) *components[i] = NumberText::ParseFloat(pieces[i]).value_or(0.0f);
  return result;
}

MParticleSystem::Color MParticleSystem::Tint(float dr, float dg, float db, float da) {
  Color result{dr, dg, db, da};
  std::optional<std::string> text = GetString("color", std::nullopt);
  if (text && !text->empty()) {
    std::vector<std::string_view> pieces = CommaPieces(*text);
    float* components[] = {&result.r, &result.g, &result.b, &result.a};
    for (size_t i = 0; i < 4 && i < pieces.size(); ++i)
      *components[i] = NumberText::ParseFloat(pieces[i]).value_or(0.0f);
  }
  // This scales the default alpha too, so an "alpha" of 0.5 halves it even without a "color" text.
  result.a *= alpha();
  return result;
}
