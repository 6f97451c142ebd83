#pragma once
// A small position-based solver: points moved by Verlet integration on fixed ticks (gravity of
// 980 units/s² down y, nothing along x), then held by locks, sticks and cone limits over several
// passes. A long frame costs at most one tick.

#include <vector>

#include "engine/core/Math.h"

class Verlet {
 public:
  static constexpr float DEFAULT_TICK = 0.016666668f;
  static constexpr int DEFAULT_CONSTRAINT_ITERATIONS = 15;
  static constexpr float DEFAULT_STICK_TENSION = 0.5f;

  struct SStick {
    int index0 = 0, index1 = 0;
    float restLength = 0;
    // Shares of the length correction applied to each end.
    float tension0 = DEFAULT_STICK_TENSION, tension1 = DEFAULT_STICK_TENSION;
  };
  struct SLock {
    int index = 0;
    engine::Vec3 pos;
  };
  struct SConeAngle {
    int index0 = 0, index1 = 0;  // apex, limited point
    float cos = 1;               // of the half-angle
    engine::Vec3 vecRef;         // unit axis, or zero
  };

  Verlet(float dTTick, int cIterConstraints);

  int cVertex() const { return static_cast<int>(m_aryPos.size()); }
  // A point at rest at v; its index.
  int AddVertex(engine::Vec3 v);
  // (0, 0, 0) with a log line for a bad index.
  engine::Vec3 PosVertex(int i) const;
  // Each Add returns the new constraint's index, or -1 (logged) for a bad index or angle.
  int AddStickConstraint(int i0, int i1, float gTension0, float gTension1);
  int AddLockConstraint(int i);
  // Point i1 stays within rad of the current direction from i0; rad in (0, π).
  int AddConeConstraint(int i0, int i1, float rad);
  // A velocity change of dV at the next tick.
  void AddImpulse(int i, engine::Vec3 dV);
  void AddAcceleration(int i, engine::Vec3 a);
  void OnUpdate(float dT);

  float dTAccum() const { return m_dTAccum; }
  const std::vector<SStick>& sticks() const { return m_aryStick; }

 private:
  bool FCheckIndex(int i) const;
  void Integrate();
  void SatisfyConstraints();

  std::vector<engine::Vec3> m_aryPos;
  std::vector<engine::Vec3> m_aryPosPrev;
  std::vector<engine::Vec3> m_aryDv;
  std::vector<SStick> m_aryStick;
  std::vector<SLock> m_aryLock;
  std::vector<SConeAngle> m_aryCone;
  float m_dTTick;
  float m_dTTickSqr;
  float m_dTAccum = 0;
  int m_cIterConstraints;
};
