/*
 * Finds routes on a flat map around axis-aligned rectangles, and cuts existing routes short where
 * they run into one. The search begins with the straight line from start to goal and adds corner
 * nodes only around rectangles that block a tried edge, always trying the open edge with the
 * lowest estimated total next. The static calls share one instance, whose obstacles must be set
 * before a query, since without them every line counts as free. Nodes and edges belong to a single
 * search and are cleared when the next begins.
 */
#include "world/paths/PathFindMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/records/MMap.h"
#include "engine/Log.h"
#include "engine/core/Resets.h"

namespace {
// A reset drops the instance together with its obstacles, so SetObstacles has to be called again
// before the next search.
const bool s_registeredReset = engine::Resets::Register(&PathFindMap::Reset);
}  // namespace

using engine::Vec2;
using engine::Vec3;

namespace {
// Compared with plain lengths per axis in FTryClipSegment, but with a squared distance in
// AdjustPath, where it stands for 0.001 units.
constexpr float TINY = 0.000001f;
// As a node's sCur this marks a node not reached yet.
constexpr float FLT_BIG = std::numeric_limits<float>::max();
float Dist(Vec2 a, Vec2 b) { return (a - b).Length(); }
const std::vector<PathFindMap::Obstacle> s_noObstacles;
}  // namespace

// Corners run 0 (min x, min y), 1 (max x, min y), 2 (max x, max y), 3 (min x, max y). Neighbouring
// numbers share a side, which AddSilhouetteEdges relies on to walk round.
Vec2 PathFindMap::Obstacle::Pos(int iPos) const {
  return {iPos == 1 || iPos == 2 ? max.x : min.x, iPos == 0 || iPos == 1 ? min.y : max.y};
}

// Gives the two outermost corners as seen from p, left and right with y pointing up. From straight
// left of the rectangle these are 3 and 0, from beyond its lower left corner 3 and 1. Points on
// the border count as outside.
void PathFindMap::Obstacle::ClassifyPoint(Vec2 p, int& iPosLeft, int& iPosRight) const {
  auto set = [&](int l, int r) { iPosLeft = l, iPosRight = r; };
  if (p.x <= min.x) {
    if (p.y <= min.y) set(3, 1);
    else if (p.y < max.y) set(3, 0);
    else set(2, 0);
  } else if (p.x >= max.x) {
    if (p.y <= min.y) set(0, 2);
    else if (p.y < max.y) set(1, 2);
    else set(1, 3);
  } else if (p.y <= min.y) {
    set(0, 1);
  } else if (p.y >= max.y) {
    set(2, 3);
  } else {
    // A point inside is treated as if it stood outside one side, picked by its larger offset from
    // the centre; equal offsets pick the left or right side.
    Vec2 c = (min + max) * 0.5f;
    if (std::abs(p.x - c.x) < std::abs(p.y - c.y)) {
      if (p.y < c.y) set(0, 1);
      else set(2, 3);
    } else if (p.x < c.x) {
      set(3, 0);
    } else {
      set(1, 2);
    }
  }
}

PathFindMap& PathFindMap::instance() {
  if (!s_pfm) s_pfm = std::make_unique<PathFindMap>();
  return *s_pfm;
}

void PathFindMap::Reset() { s_pfm.reset(); }

void PathFindMap::SetObstacles(std::shared_ptr<const std::vector<Obstacle>> aryObs) {
  instance().m_aryObs = std::move(aryObs);
}

const std::vector<PathFindMap::Obstacle>& PathFindMap::obstacles() const {
  return m_aryObs ? *m_aryObs : s_noObstacles;
}

std::vector<PathFindMap::Obstacle> PathFindMap::ObstaclesFromMap(const MMap& map, float mapHeight) {
  std::vector<Obstacle> ary;
  // Turning y over swaps the bounds, so yMax yields the new minimum: with a height of 100, y 20 to
  // 30 becomes 70 to 80.
  for (const MMap::Obstacle& o : map.obstacles)
    ary.push_back({{static_cast<float>(o.xMin), mapHeight - static_cast<float>(o.yMax)},
                   {static_cast<float>(o.xMax), mapHeight - static_cast<float>(o.yMin)}});
  return ary;
}

std::optional<std::vector<Vec2>> PathFindMap::AryposFindPath(Vec2 posStart, Vec2 posGoal) {
  return instance().FindPath(posStart, posGoal);
}

float PathFindMap::GAdjustPath(std::vector<Vec2>& aryPos) { return instance().AdjustPath(aryPos); }

float PathFindMap::GAdjustPath(std::vector<Vec3>& aryPos) { return instance().AdjustPath(aryPos); }

// Finds the rectangle entered first, with uBest as the fraction of the segment at entry. It is
// negative when pos0 lies inside, and stays 2 without a hit. Touching a border or corner is no
// hit, so routes can run along sides and through corners.
bool PathFindMap::FTryClipSegment(Vec2 pos0, Vec2 pos1, float& uBest, int& iObsBest) const {
  uBest = 2;
  iObsBest = -1;
  float dx = pos1.x - pos0.x, dy = pos1.y - pos0.y;
  if (std::abs(dx) < TINY && std::abs(dy) < TINY) return false;
  float loX = std::min(pos0.x, pos1.x), hiX = std::max(pos0.x, pos1.x);
  float loY = std::min(pos0.y, pos1.y), hiY = std::max(pos0.y, pos1.y);
  const std::vector<Obstacle>& obs = obstacles();
  for (size_t i = 0; i < obs.size(); ++i) {
    const Obstacle& o = obs[i];
    if (!(o.max.y > loY && o.max.x > loX && o.min.x < hiX && o.min.y < hiY)) continue;
    float t;
    if (std::abs(dx) < TINY) {
      // A segment parallel to an axis is handled apart, as the division by its near-zero extent
      // would be useless.
      if (pos0.x <= o.min.x || pos0.x >= o.max.x) continue;
      float a = (o.min.y - pos0.y) / dy, b = (o.max.y - pos0.y) / dy;
      t = std::min(a, b);
      if (t >= 1 || std::max(a, b) <= 0) continue;
    } else if (std::abs(dy) < TINY) {
      if (pos0.y <= o.min.y || pos0.y >= o.max.y) continue;
      float a = (o.min.x - pos0.x) / dx, b = (o.max.x - pos0.x) / dx;
      t = std::min(a, b);
      if (t >= 1 || std::max(a, b) <= 0) continue;
    } else {
      float ay = (o.min.y - pos0.y) / dy, by = (o.max.y - pos0.y) / dy;
      float ax = (o.min.x - pos0.x) / dx, bx = (o.max.x - pos0.x) / dx;
      float yIn = std::min(ay, by), yOut = std::max(ay, by), xIn = std::min(ax, bx), xOut = std::max(ax, bx);
      // The segment is inside only while both axis ranges overlap. From (0,0) to (10,10) against
      // (4,2)-(8,6), x spans 0.4 to 0.8 and y 0.2 to 0.6, so entry is at 0.4, the point (4,4).
      if (xIn >= 1 || yIn >= 1 || yIn >= xOut || xIn >= yOut || xOut <= 0 || yOut <= 0) continue;
      t = std::max(xIn, yIn);
    }
    if (t < uBest) {
      uBest = t;
      iObsBest = static_cast<int>(i);
    }
  }
  return iObsBest >= 0;
}

Vec2 PathFindMap::PosClipSegment(Vec2 pos0, Vec2 pos1) const {
  float u;
  int iObs;
  if (!FTryClipSegment(pos0, pos1, u, iObs)) return pos1;
  // The clamp turns the negative fraction of a start inside a rectangle into pos0 itself.
  return pos0 + (pos1 - pos0) * std::clamp(u, 0.0f, 1.0f);
}

int PathFindMap::IobsTestLineSegment(Vec2 pos0, Vec2 pos1) const {
  float u;
  int iObs;
  return FTryClipSegment(pos0, pos1, u, iObs) ? iObs : -1;
}

float PathFindMap::AdjustPath(std::vector<Vec2>& aryPos) const {
  if (aryPos.size() < 2) return 0;
  float cut = 0;
  for (size_t i = 1; i < aryPos.size(); ++i) {
    // Measures from the previous point as already clipped, so a cut carries on into the following
    // segments. The number of points stays the same.
    Vec2 c = PosClipSegment(aryPos[i - 1], aryPos[i]);
    cut += Dist(c, aryPos[i]);
    aryPos[i] = c;
  }
  return cut;
}

float PathFindMap::AdjustPath(std::vector<Vec3>& aryPos) const {
  if (aryPos.size() <= 1) return 0;
  float cut = 0;
  size_t iKept = 0;
  for (size_t i = 1; i < aryPos.size(); ++i) {
    Vec2 last{aryPos[iKept].x, aryPos[iKept].y}, p{aryPos[i].x, aryPos[i].y};
    Vec2 c = PosClipSegment(last, p);
    Vec2 d = c - last;
    // Clips in x and y, carries z along, and drops points that barely move from the last one kept.
    // Writing in place works because iKept never passes i.
    if (d.x * d.x + d.y * d.y >= TINY) aryPos[++iKept] = {c.x, c.y, aryPos[i].z};
    cut += Dist(c, p);
  }
  aryPos.resize(iKept + 1);
  return cut;
}

int PathFindMap::InodeAdd(Vec2 pos, int iObs, int iPosObs) {
  auto key = std::make_pair(pos.x, pos.y);
  // Equal coordinates share one node, so chains that meet at a corner join there; the first
  // caller's obstacle data stays.
  auto it = m_mpHashInode.find(key);
  if (it != m_mpHashInode.end()) return it->second;
  Node node;
  node.pos = pos;
  node.iObs = iObs;
  node.iPosObs = iPosObs;
  node.sCur = FLT_BIG;
  node.sHeur = Dist(m_posGoal, pos);
  int index = static_cast<int>(m_aryNode.size());
  m_aryNode.push_back(node);
  // Grows in step with m_aryNode, since both are indexed by node.
  m_aryIedgeUnreachedFrom.emplace_back();
  m_mpHashInode.emplace(key, index);
  return index;
}

void PathFindMap::AddEdge(int iNodeFrom, int iNodeTo) {
  auto key = std::make_pair(iNodeFrom, iNodeTo);
  // Each directed pair is stored once, so an edge already tried or blocked cannot come back into
  // the search.
  if (m_mpHashIedge.count(key)) return;
  Edge edge;
  edge.iNodeFrom = iNodeFrom;
  edge.iNodeTo = iNodeTo;
  edge.s = Dist(m_aryNode[static_cast<size_t>(iNodeFrom)].pos, m_aryNode[static_cast<size_t>(iNodeTo)].pos);
  int index = static_cast<int>(m_aryEdge.size());
  m_aryEdge.push_back(edge);
  m_mpHashIedge.emplace(key, index);
  m_aryIedgeUnreachedFrom[static_cast<size_t>(iNodeFrom)].push_back(index);
}

void PathFindMap::OpenEdgesFrom(int iNodeFrom) {
  std::vector<int>& unreached = m_aryIedgeUnreachedFrom[static_cast<size_t>(iNodeFrom)];
  m_aryIedgeOpen.insert(m_aryIedgeOpen.end(), unreached.begin(), unreached.end());
  // Emptied so that no edge is opened twice; edges added later wait for the next call.
  unreached.clear();
}

void PathFindMap::SortOpenEdges() {
  auto estimate = [this](int i) {
    const Edge& e = m_aryEdge[static_cast<size_t>(i)];
    return m_aryNode[static_cast<size_t>(e.iNodeFrom)].sCur + e.s + m_aryNode[static_cast<size_t>(e.iNodeTo)].sHeur;
  };
  // Descending, so the cheapest edge sits at the back for pop_back. A cost of 3 so far, an edge of
  // 4 and 5 straight to the goal give 12.
  std::sort(m_aryIedgeOpen.begin(), m_aryIedgeOpen.end(), [&](int a, int b) { return estimate(a) > estimate(b); });
}

void PathFindMap::AddSilhouetteEdges(int iObs, int iNodeFrom, int iNodeTo) {
  const Obstacle& o = obstacles()[static_cast<size_t>(iObs)];
  int leftFrom, rightFrom, leftTo, rightTo;
  o.ClassifyPoint(m_aryNode[static_cast<size_t>(iNodeFrom)].pos, leftFrom, rightFrom);
  o.ClassifyPoint(m_aryNode[static_cast<size_t>(iNodeTo)].pos, leftTo, rightTo);
  auto walk = [&](int i, int iEnd, int step) {
    int prev = iNodeFrom;
    for (int guard = 0; guard < 4; ++guard) {
      int corner = InodeAdd(o.Pos(i), iObs, i);
      AddEdge(prev, corner);
      prev = corner;
      if (i == iEnd) break;
      i = (i + step) % 4;
    }
    AddEdge(prev, iNodeTo);
  };
  // Step 3 modulo 4 goes back one corner, step 1 forward, so the two chains pass on opposite
  // sides. Between a node straight left and one straight right they are 3, 2 and 0, 1.
  walk(leftFrom, rightTo, 3);
  walk(rightFrom, leftTo, 1);
}

std::optional<std::vector<Vec2>> PathFindMap::FindPath(Vec2 posStart, Vec2 posGoal) {
  // Set before any node is added, because InodeAdd measures the heuristic against it.
  m_posGoal = posGoal;
  m_aryNode.clear();
  m_aryEdge.clear();
  m_mpHashInode.clear();
  m_mpHashIedge.clear();
  m_aryIedgeUnreachedFrom.clear();
  m_aryIedgeOpen.clear();
  int iStart = InodeAdd(posStart, -1, -1);
  m_aryNode[static_cast<size_t>(iStart)].sCur = 0;
  // When start and goal coincide this is the start node, already reached, and the route is that
  // single point.
  int iGoal = InodeAdd(posGoal, -1, -1);
  AddEdge(iStart, iGoal);
  OpenEdgesFrom(iStart);

  auto reached = [this](int i) { return m_aryNode[static_cast<size_t>(i)].sCur < FLT_BIG; };
  bool fEnded = false;
  for (int iter = 0; iter < MAX_ITERATIONS; ++iter) {
    if (reached(iGoal) || m_aryIedgeOpen.empty()) {
      fEnded = true;
      break;
    }
    SortOpenEdges();
    int iEdge = m_aryIedgeOpen.back();
    m_aryIedgeOpen.pop_back();
    // A copy, because AddSilhouetteEdges appends to m_aryEdge and may move its storage.
    Edge edge = m_aryEdge[static_cast<size_t>(iEdge)];
    // A node keeps the first cost and incoming edge it gets.
    if (reached(edge.iNodeTo)) continue;
    float u;
    int iObs;
    if (!FTryClipSegment(m_aryNode[static_cast<size_t>(edge.iNodeFrom)].pos,
                         m_aryNode[static_cast<size_t>(edge.iNodeTo)].pos, u, iObs)) {
      Node& to = m_aryNode[static_cast<size_t>(edge.iNodeTo)];
      to.iEdgeTo = iEdge;
      to.sCur = m_aryNode[static_cast<size_t>(edge.iNodeFrom)].sCur + edge.s;
      if (edge.iNodeTo == iGoal) {
        fEnded = true;
        break;
      }
      OpenEdgesFrom(edge.iNodeTo);
    } else {
      m_aryEdge[static_cast<size_t>(iEdge)].fBlocked = true;
      // Every node on the chain back to the start may see around the blocking rectangle.
      for (int iNode = edge.iNodeFrom; iNode >= 0;) {
        AddSilhouetteEdges(iObs, iNode, edge.iNodeTo);
        AddSilhouetteEdges(iObs, iNode, iGoal);
        OpenEdgesFrom(iNode);
        int iEdgeTo = m_aryNode[static_cast<size_t>(iNode)].iEdgeTo;
        // The start has no incoming edge, which ends the walk.
        iNode = iEdgeTo < 0 ? -1 : m_aryEdge[static_cast<size_t>(iEdgeTo)].iNodeFrom;
      }
    }
  }
  if (!fEnded && !reached(iGoal)) engine::Log::Info("PathFindMap iterated 1000 times without ending...");
  // No route: either the open edges or the iterations ran out.
  if (!reached(iGoal)) return std::nullopt;
  std::vector<Vec2> route;
  // Follows incoming edges from goal to start, hence the reversal below; the size check bounds the
  // walk.
  for (int i = iGoal; i >= 0 && route.size() <= m_aryNode.size();) {
    route.push_back(m_aryNode[static_cast<size_t>(i)].pos);
    int iEdgeTo = m_aryNode[static_cast<size_t>(i)].iEdgeTo;
    i = iEdgeTo < 0 ? -1 : m_aryEdge[static_cast<size_t>(iEdgeTo)].iNodeFrom;
  }
  std::reverse(route.begin(), route.end());
  return route;
}
