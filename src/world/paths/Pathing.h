#pragma once
// The area path finder: a best-first search on travelled distance plus straight-line distance to
// the goal over a graph grown while searching. It starts with the straight edge from start to
// goal; each edge about to be taken is tested once with a ground ray against the obstacle
// colliders, and a blocked edge adds the corners of the blocking box (kept a standoff away) with
// edges around it on both sides. Start and goal are first moved onto walkable ground.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "world/paths/GulPath.h"

class Pathing : public engine::Component {
 public:
  using Vec2 = engine::Vec2;
  using Vec3 = engine::Vec3;

  struct Node {
    Vec2 pos;
    float sHeur = 0;
    float s = 0;
    bool isReached = false;
    int iNodePrev = -1;
    int index = -1;
  };

  struct Edge {
    int iNodeFrom = -1;
    int iNodeTo = -1;
    float dS = 0;
    bool isTested = false;
    bool isClear = false;
    bool isOpen = false;
    int index = -1;
  };

  static constexpr float DEFAULT_GOAL_TOLERANCE = 1.0f;
  static constexpr int MAX_ITERATIONS = 1000;

  float standoffDistance = 0.5f;
  float debugY = 1;
  Vec2 debugStart;
  Vec2 debugEnd;
  bool debugFindPath = false;

  static inline Pathing* s_instance = nullptr;

  // The registered instance; without one, a hidden object "pathing" is made to hold it.
  static Pathing& instance();

  std::optional<GulPath> PathFind(Vec3 posStart, Vec3 posGoal, float sGoal);
  std::optional<GulPath> PathFind2(Vec2 posStart, Vec2 posGoal, float sGoal);

  void ClearCache();
  int AddNode(Vec2 pos);
  int AddEdge(int iNodeFrom, int iNodeTo);
  void OpenEdge(int iEdge);
  void OpenEdgesFrom(int iNode);
  void SortOpenEdges();
  int CompareEdgesByEstimatedLength(const Edge& a, const Edge& b) const;
  bool FIsClear(Vec2 posFrom, Vec2 posTo, int iNodeFrom, int iNodeTo);

  static void SilhouetteFromPointAndBox(Vec2 posRef, Vec2 posMin, Vec2 posMax, int& iPosLeft, int& iPosRight);
  static Vec2 PosFromSilhouetteAndBox(int iPos, Vec2 posMin, Vec2 posMax);
  static Vec2 Vec3To2(Vec3 v) { return {v.x, v.z}; }
  static Vec3 Vec2To3(Vec2 v, float y) { return {v.x, y, v.y}; }

  const std::vector<Node>& nodes() const { return m_aryNode; }
  const std::vector<Edge>& edges() const { return m_aryEdge; }
  // Ray casts made by the last search.
  int raysCast() const { return m_cRays; }

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float EstimatedLength(const Edge& e) const;

  std::unordered_map<uint32_t, int> m_mpHashNode;
  std::unordered_map<uint32_t, int> m_mpHashEdge;
  std::vector<Node> m_aryNode;
  std::vector<int> m_aryEdgeOpen;  // edge indices, cheapest last
  std::vector<Edge> m_aryEdge;
  // Edges leaving each node, latest first (the order in which they are opened).
  std::vector<std::vector<int>> m_aryEdgesFrom;
  Vec2 m_posGoal;
  std::optional<Vec2> m_areaEdges;
  int m_cRays = 0;
  int m_iGoal = 1;
};
