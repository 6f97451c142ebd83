#pragma once
// The walkable ground of the current area: the area rectangle shrunk by a margin, minus the union
// of one inflated box per obstacle collider, kept as axis-parallel polygons ("regions"). A
// counter-clockwise region bounds a piece of walkable ground, a clockwise one outlines an obstacle
// cluster inside it; walkable ground lies left of every directed edge. Points are (x, z) pairs.
// Answers which region holds a point, the nearest walkable point, and where a move ends when it
// runs into a wall (sliding along it, or around a near corner).

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class PathMesh : public engine::Component {
 public:
  using Vec2 = engine::Vec2;
  using Vec3 = engine::Vec3;

  struct Mm {
    Vec2 min;
    Vec2 max;
    // Overlap, touching edges included.
    bool FTouches(const Mm& other) const;
    // other lies inside, edges included.
    bool FContains(const Mm& other) const;
  };

  struct Obstacle {
    Mm mm;
  };

  struct ChainSeg {
    Vec2 pos0;
    Vec2 pos1;
  };

  struct Region {
    std::vector<Vec2> points;
    Mm mm;
    bool isCcw = true;

    static Region New() { return Region{}; }

    bool FContains(Vec2 pos) const;
    // sNearestLeft: distance to the nearest counted edge on the left of the point.
    bool FContains(Vec2 pos, float& sNearestLeft) const;
    Vec2 PosNearestWalkable(Vec2 pos) const;
    Vec2 PosNearestWalkable(Vec2 pos, bool& fMoved) const;
    // Distance along the move to the first edge it crosses from the walkable side (the largest
    // float when none), with that edge's ends and whether each end is a reflex corner.
    float SGetHitSegment(Vec2 pos, Vec2 dPos, Vec2& pos0, Vec2& pos1, bool& fPos0Reflex, bool& fPos1Reflex) const;
    void Rectangularize();
    void UpdateMinMax();
  };

  static constexpr float SEGMENT_INTERSECT_TOLERANCE = 0.000001f;
  static constexpr float FLT_BIG = std::numeric_limits<float>::max();

  float minAutoRebuildInterval = 0.2f;
  float obstacleInflateDistance = 0.5f;
  bool DEBUG_AUTO_POPULATE = false;
  float DEBUG_CHAIN_SEGMENT_Y = 5;
  float DEBUG_CHAIN_Y = 10;

  static inline PathMesh* s_pm = nullptr;

  // Static operations act on the registered instance and cope with its absence.
  static void Rebuild(float w);
  static void OnObstacleMoved();
  static int RegionForPoint(Vec2 pos);
  static int RegionForPoint(Vec3 pos);
  static Vec2 PosNearest(int nRegion, Vec2 pos);
  static Vec3 PosNearest(int nRegion, Vec3 pos);
  static Vec3 PosLimit(int nRegion, Vec3 pos, Vec3 dPos);
  static Vec2 PosLimit(int nRegion, bool fRelimit, Vec2 pos, Vec2 dPos);
  static bool FGetFirstHit(Vec2 pos, Vec2 dPos, int nRegion, float& sBest, Vec2& pos0Best, Vec2& pos1Best,
                           bool& fPos0ReflexBest, bool& fPos1ReflexBest);

  static Vec2 PosXz(Vec3 position) { return {position.x, position.z}; }
  static Vec3 PosXzAndY(Vec2 posXz, float y) { return {posXz.x, y, posXz.y}; }
  static float GCross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
  static bool FIntersectLines(Vec2 pos0, Vec2 pos1, Vec2 pos2, Vec2 pos3, float& uHit, float& vHit);
  static bool FIntersectSegments(Vec2 pos0, Vec2 pos1, Vec2 pos2, Vec2 pos3, float& uHit, float& vHit);

  // The walkable regions of a world box minus the union of the obstacle boxes, whatever their
  // order; contained boxes are dropped from obstacles first. The geometry of a rebuild.
  static std::vector<Region> RegionsFromBoxes(const Mm& mmWorld, std::vector<Obstacle>& obstacles,
                                              std::vector<ChainSeg>* segsOut = nullptr);

  void Refresh(float width);
  void OnObstacleMovedInternal();
  // Rebuilds now from the obstacle colliders (PathQueries) for width m_w.
  void RebuildNow();

  const std::vector<Region>& regions() const { return m_aryReg; }
  const std::vector<Obstacle>& obstacles() const { return m_aryObs; }
  float width() const { return m_w; }

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  int RegionForPointInternal(Vec2 pos) const;
  Vec2 PosNearestInternal(int nRegion, Vec2 pos) const;

  bool m_fDirty = false;
  double m_tObstacleMoved = 0;
  double m_tRebuilt = 0;
  // A move was reported since the last rebuild (it is honoured once the interval has passed).
  bool m_fMovePending = false;
  // The obstacle change count the last rebuild saw.
  uint64_t m_cObstacleChangesBuilt = 0;
  float m_w = 0;
  std::vector<Obstacle> m_aryObs;
  std::vector<Region> m_aryReg;
  std::vector<ChainSeg> m_aryCsLast;
};
