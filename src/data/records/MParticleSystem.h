/*
 * Gives typed access to the keys of an emitter record held by MData. Single values are read
 * inline, while those made of several numbers go through helpers that split the text at commas.
 * For vectors, ranges and the tint the caller supplies the defaults.
 */
#pragma once
// A particle-emitter record (sprite particles or a beam). Its keys are camel-case.

#include <cstdint>
#include <string>

#include "data/records/MData.h"
#include "engine/Vector.h"

class MParticleSystem : public MData {
 public:
  using Pair = engine::Vector2;
  using Triple = engine::Vector3;
  using Color = engine::Color;

  // The burst value, read on first use; a count of 0 is read again next time.
  int32_t m_cPartBurst = 0;
  // Filled by ReadBurst along with the count, so read it through burstTime(), which makes sure of
  // that.
  float m_dTBurst = 0;

  MParticleSystem(std::string id, StringMap&& map) : MData(PARTICLE_SYSTEM, std::move(id), std::move(map)) {}

  bool isBeam() { return GetBool("beam", false); }
  // The default of 1 leaves the alpha computed in Tint unchanged, as Tint multiplies by this
  // value.
  float alpha() { return GetFloat("alpha", 1.0f); }
  bool isBurst();
  int32_t burstCount();
  float burstTime();
  bool orientationFromVelocity() { return GetBool("orientationFromVelocity", false); }
  Pair spawnRadius();

  // A text of one number replaces dx alone and leaves dy and dz as passed.
  Triple SpawnBoxMin(float dx, float dy, float dz) { return GetVector3("spawnBoxMin", dx, dy, dz); }
  Triple SpawnBoxMax(float dx, float dy, float dz) { return GetVector3("spawnBoxMax", dx, dy, dz); }
  // Unlike the three-part values, one number here sets both halves, and a partly unreadable pair
  // falls back to dx, dy.
  Pair StartAngleRange(float dx, float dy) { return GetVector2("startAngleRange", dx, dy); }
  Pair StartSpeedRange(float dx, float dy) { return GetVector2("startSpeedRange", dx, dy); }
  Pair OrientationRange(float dx, float dy) { return GetVector2("orientationRange", dx, dy); }
  Pair StartSpinRange(float dx, float dy) { return GetVector2("startSpinRange", dx, dy); }
  Pair Acceleration(float dx, float dy) { return GetVector2("acceleration", dx, dy); }

  Pair GetVector2(const std::string& key, float dx, float dy);
  Triple GetVector3(const std::string& key, float dx, float dy, float dz);
  Color Tint(float dr, float dg, float db, float da);

 private:
  void ReadBurst();
};
