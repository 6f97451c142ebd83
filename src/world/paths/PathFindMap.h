#pragma once
// The travel-map path finder: rides between map points around impassable rectangles, and clips
// straight lines at the first rectangle they enter. A rectangle blocks only its open interior, so
// a line along a side or through a corner passes. The search is best-first over the start, the
// goal and the corners of the rectangles that block the edges tried, grown while it searches.

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

class MMap;

class PathFindMap {
 public:
  using Vec2 = engine::Vec2;
  using Vec3 = engine::Vec3;

  struct Obstacle {
    Vec2 min;
    Vec2 max;
    // Corner i, counter-clockwise from (min.x, min.y).
    Vec2 Pos(int iPos) const;
    // The corners (left, right) that bound the rectangle as seen from the point.
    void ClassifyPoint(Vec2 posRef, int& iPosLeft, int& iPosRight) const;
  };

  struct Node {
    Vec2 pos;
    int iObs = -1;
    int iPosObs = -1;
    int iEdgeTo = -1;
    float sCur = 0;
    float sHeur = 0;
  };

  struct Edge {
    int iNodeFrom = -1;
    int iNodeTo = -1;
    float s = 0;
    bool fBlocked = false;
  };

  static constexpr int MAX_ITERATIONS = 1000;

  static PathFindMap& instance();

  // The obstacles from now on, shared with the caller (later changes to the list are seen).
  static void SetObstacles(std::shared_ptr<const std::vector<Obstacle>> aryObs);
  // A map's obstacle rectangles in map picture units (y up from the picture's bottom).
  static std::vector<Obstacle> ObstaclesFromMap(const MMap& map, float mapHeight);
  static std::optional<std::vector<Vec2>> AryposFindPath(Vec2 posStart, Vec2 posGoal);
  static float GAdjustPath(std::vector<Vec2>& aryPos);
  static float GAdjustPath(std::vector<Vec3>& aryPos);

  std::optional<std::vector<Vec2>> FindPath(Vec2 posStart, Vec2 posGoal);
  float AdjustPath(std::vector<Vec2>& aryPos) const;
  float AdjustPath(std::vector<Vec3>& aryPos) const;
  int InodeAdd(Vec2 pos, int iObs, int iPosObs);
  void AddEdge(int iNodeFrom, int iNodeTo);
  void OpenEdgesFrom(int iNodeFrom);
  void SortOpenEdges();
  void AddSilhouetteEdges(int iObs, int iNodeFrom, int iNodeTo);
  bool FTryClipSegment(Vec2 pos0, Vec2 pos1, float& uBest, int& iObsBest) const;
  Vec2 PosClipSegment(Vec2 pos0, Vec2 pos1) const;
  int IobsTestLineSegment(Vec2 pos0, Vec2 pos1) const;

  const std::vector<Node>& nodes() const { return m_aryNode; }
  const std::vector<Edge>& edges() const { return m_aryEdge; }
  const std::vector<Obstacle>& obstacles() const;

  static void Reset();

 private:
  std::shared_ptr<const std::vector<Obstacle>> m_aryObs;
  std::vector<Node> m_aryNode;
  // Nodes are keyed on their exact point, edges on their node pair.
  std::map<std::pair<float, float>, int> m_mpHashInode;
  std::map<std::pair<int, int>, int> m_mpHashIedge;
  // Edges not opened yet, by from-node, in the order they were made.
  std::vector<std::vector<int>> m_aryIedgeUnreachedFrom;
  std::vector<Edge> m_aryEdge;
  std::vector<int> m_aryIedgeOpen;
  Vec2 m_posGoal;

  static inline std::unique_ptr<PathFindMap> s_pfm;
};
