/*
 * Finds a walking route on the ground plane by a best-first search over a graph that grows as
 * obstacles are met. PathFind2 moves both ends to walkable ground, seeds the graph with one
 * straight edge from start to goal, and keeps taking the open edge with the shortest estimate. A
 * ray tests that edge: if clear, its end node is reached and its own edges open; if blocked,
 * FIsClear adds ways around the box it hit. Nodes and edges refer to each other by index in shared
 * vectors that every search clears first.
 */
#include "world/paths/Pathing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/constants/WorldConstants.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "world/paths/PathMesh.h"
#include "world/paths/PathQueries.h"

using engine::Vec2;
using engine::Vec3;

namespace {
float Dist(Vec2 a, Vec2 b) { return (a - b).Length(); }
}  // namespace

// Creates the object on first use. OnDestroy empties the slot, so a later call creates a new one.
Pathing& Pathing::instance() {
  if (!s_instance) {
    engine::GameObject* go = engine::GameObject::Create("pathing");
    s_instance = go->AddComponent<Pathing>();
  }
  return *s_instance;
}

// The first component to wake keeps the slot; a later one leaves it alone.
void Pathing::Awake() {
  if (!s_instance) s_instance = this;
}

void Pathing::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void Pathing::Reflect(engine::Reflector& r) {
  r.Field("standoffDistance", standoffDistance);
  r.Field("debugY", debugY);
  r.Field("debugStart", debugStart);
  r.Field("debugEnd", debugEnd);
  r.Field("debugFindPath", debugFindPath);
}

void Pathing::Update() {
  if (debugFindPath) {
    // Cleared before the search, so setting the flag runs one search, not one per frame.
    debugFindPath = false;
    (void)PathFind2(debugStart, debugEnd, DEFAULT_GOAL_TOLERANCE);
  }
}

void Pathing::ClearCache() {
  m_mpHashNode.clear();
  m_mpHashEdge.clear();
  m_aryNode.clear();
  m_aryEdgeOpen.clear();
  m_aryEdge.clear();
  m_aryEdgesFrom.clear();
}

// Returns the node's index, or -1 for a point outside the area's depth or its left and right
// edges. When the cell already has a node, that node is returned with its own position, so the
// first point in a cell decides where it lies.
int Pathing::AddNode(Vec2 pos) {
  if (pos.y < 0 || pos.y > WorldConstants::HORIZON_Z) return -1;
  if (m_areaEdges && (pos.x < m_areaEdges->x - 0.0001f || pos.x > m_areaEdges->y + 0.0001f)) return -1;
  // Points in the same whole-unit cell are one node.
  uint32_t key = static_cast<uint32_t>(static_cast<int32_t>(pos.x)) ^
                 (static_cast<uint32_t>(static_cast<int32_t>(pos.y)) << 16);
  auto it = m_mpHashNode.find(key);
  if (it != m_mpHashNode.end()) return it->second;
  Node node;
  node.pos = pos;
  // The straight distance to the goal, which is why m_posGoal must be set before any node is
  // added.
  node.sHeur = Dist(pos, m_posGoal);
  // The largest float marks a node with no known way from the start.
  node.s = std::numeric_limits<float>::max();
  node.index = static_cast<int>(m_aryNode.size());
  m_aryNode.push_back(node);
  m_aryEdgesFrom.emplace_back();
  m_mpHashNode.emplace(key, node.index);
  return node.index;
}

// Returns the existing edge if this key was added before. The end node goes in the upper 16 bits:
// 2 to 5 gives 327682, while 5 to 2 gives 131077, so each direction is its own edge.
int Pathing::AddEdge(int iNodeFrom, int iNodeTo) {
  uint32_t key = static_cast<uint32_t>(iNodeFrom) ^ (static_cast<uint32_t>(iNodeTo) << 16);
  auto it = m_mpHashEdge.find(key);
  if (it != m_mpHashEdge.end()) return it->second;
  Edge edge;
  edge.iNodeFrom = iNodeFrom;
  edge.iNodeTo = iNodeTo;
  edge.dS = Dist(m_aryNode[static_cast<size_t>(iNodeFrom)].pos, m_aryNode[static_cast<size_t>(iNodeTo)].pos);
  edge.index = static_cast<int>(m_aryEdge.size());
  m_aryEdge.push_back(edge);
  m_mpHashEdge.emplace(key, edge.index);
  std::vector<int>& from = m_aryEdgesFrom[static_cast<size_t>(iNodeFrom)];
  from.insert(from.begin(), edge.index);
  return edge.index;
}

void Pathing::OpenEdge(int iEdge) {
  Edge& e = m_aryEdge[static_cast<size_t>(iEdge)];
  // A tested edge is not queued again, so its ray is cast once, and an open one is not queued
  // twice.
  if (e.isTested || e.isOpen) return;
  e.isOpen = true;
  m_aryEdgeOpen.push_back(iEdge);
}

void Pathing::OpenEdgesFrom(int iNode) {
  // Latest edge first, as a walk of the edge list from its end would find them.
  for (int iEdge : m_aryEdgesFrom[static_cast<size_t>(iNode)]) OpenEdge(iEdge);
}

// Length walked to the edge's start, plus the edge, plus the straight line from its end to the
// goal.
float Pathing::EstimatedLength(const Edge& e) const {
  return e.dS + m_aryNode[static_cast<size_t>(e.iNodeFrom)].s + m_aryNode[static_cast<size_t>(e.iNodeTo)].sHeur;
}

// Positive when a is shorter, the reverse of the usual sign, so that sorting puts the longest
// first.
int Pathing::CompareEdgesByEstimatedLength(const Edge& a, const Edge& b) const {
  float ea = EstimatedLength(a), eb = EstimatedLength(b);
  return ea < eb ? 1 : ea > eb ? -1 : 0;
}

// Leaves the shortest estimate at the back, where PathFind2 pops it: 5, 9, 7 becomes 9, 7, 5.
void Pathing::SortOpenEdges() {
  std::sort(m_aryEdgeOpen.begin(), m_aryEdgeOpen.end(), [this](int a, int b) {
    return CompareEdgesByEstimatedLength(m_aryEdge[static_cast<size_t>(a)], m_aryEdge[static_cast<size_t>(b)]) < 0;
  });
}

// Picks the outermost box corners to the left and right as seen from p, facing the box. Corners
// are numbered counter-clockwise from mn, as in PosFromSilhouetteAndBox. For a box from (0,0) to
// (2,2), the point (-1,1) sees corner 3 at (0,2) on its left and corner 0 at (0,0) on its right.
void Pathing::SilhouetteFromPointAndBox(Vec2 p, Vec2 mn, Vec2 mx, int& iPosLeft, int& iPosRight) {
  if (p.x < mn.x) {
    if (p.y < mn.y) iPosLeft = 3, iPosRight = 1;
    else if (p.y <= mx.y) iPosLeft = 3, iPosRight = 0;
    else iPosLeft = 2, iPosRight = 0;
  } else if (p.x > mx.x) {
    if (p.y < mn.y) iPosLeft = 0, iPosRight = 2;
    else if (p.y <= mx.y) iPosLeft = 1, iPosRight = 2;
    else iPosLeft = 1, iPosRight = 3;
  } else {
    if (p.y < mn.y) iPosLeft = 0, iPosRight = 1;
    else iPosLeft = 2, iPosRight = 3;
  }
}

Vec2 Pathing::PosFromSilhouetteAndBox(int iPos, Vec2 mn, Vec2 mx) {
  switch (iPos & 3) {
    case 0: return mn;
    case 1: return {mx.x, mn.y};
    case 2: return mx;
    default: return {mn.x, mx.y};
  }
}

// Returns true when the ray meets no box. Otherwise it adds the box's corners and the edges around
// it, and may reallocate the node and edge vectors, so references into them must not be used after
// the call.
bool Pathing::FIsClear(Vec2 posFrom, Vec2 posTo, int iNodeFrom, int iNodeTo) {
  Vec2 d = posTo - posFrom;
  float dist = d.Length();
  // Coinciding ends get a zero direction instead of a division by zero.
  Vec3 dir = dist > 0 ? Vec3{d.x / dist, 0, d.y / dist} : Vec3{};
  PathQueries::Box box;
  ++m_cRays;
  if (!PathQueries::Instance().FRaycast({posFrom.x, 1, posFrom.y}, dir, dist, box)) return true;
  Vec2 mn{box.center.x - box.extents.x, box.center.z - box.extents.z};
  Vec2 mx{box.center.x + box.extents.x, box.center.z + box.extents.z};
  float s = standoffDistance;
  // Corners are pushed out by s on both axes: a box corner at (2,2) with s 0.5 becomes a node at
  // (2.5,2.5). A refused corner is -1.
  int corner[4] = {AddNode({mn.x - s, mn.y - s}), AddNode({mx.x + s, mn.y - s}), AddNode({mx.x + s, mx.y + s}),
                   AddNode({mn.x - s, mx.y + s})};
  // A direct edge to the goal from each accepted corner, left unopened until that corner is
  // reached.
  for (int c : corner)
    if (c >= 0) AddEdge(c, m_iGoal);
  int leftFrom, rightFrom, leftTo, rightTo;
  SilhouetteFromPointAndBox(posFrom, mn, mx, leftFrom, rightFrom);
  SilhouetteFromPointAndBox(posTo, mn, mx, leftTo, rightTo);
  // Around the box both ways: clockwise from the left silhouette corner, counter-clockwise from
  // the right one. A refused corner ends the walk.
  auto walk = [&](int i, int iEnd, int step) {
    int prev = iNodeFrom;
    for (int guard = 0; guard < 4 && corner[i] >= 0; ++guard) {
      int e = AddEdge(prev, corner[i]);
      // Only the first edge starts at a node already reached; the later ones wait for
      // OpenEdgesFrom on their starting corner.
      if (prev == iNodeFrom) OpenEdge(e);
      if (i == iEnd) {
        AddEdge(corner[i], iNodeTo);
        return;
      }
      prev = corner[i];
      i = (i + step) % 4;
    }
  };
  // Left and right swap when seen from the far end, so the left corner here leads to the right
  // corner there. With a box from (0,0) to (2,2), going from (-1,1) to (3,1) walks corners 3 and 2
  // this way and 0 and 1 the other.
  walk(leftFrom, rightTo, 3);
  walk(rightFrom, leftTo, 1);
  // The caller goes straight on to pop the next edge after a blocked one, so the order must be
  // restored here.
  SortOpenEdges();
  return false;
}

std::optional<GulPath> Pathing::PathFind(Vec3 posStart, Vec3 posGoal, float sGoal) {
  return PathFind2(Vec3To2(posStart), Vec3To2(posGoal), sGoal);
}

std::optional<GulPath> Pathing::PathFind2(Vec2 posStart, Vec2 posGoal, float sGoal) {
  int region = PathMesh::RegionForPoint(posStart);
  Vec2 start = PathMesh::PosNearest(region, posStart);
  Vec2 goal = PathMesh::PosNearest(region, posGoal);
  // Ends already within sGoal give a two-point path of length 0 without a search.
  if (Dist(goal, start) <= sGoal) return GulPath{{Vec2To3(start, 0), Vec2To3(goal, 0)}, 0};

  ClearCache();
  m_cRays = 0;
  m_areaEdges = PathQueries::Instance().AreaEdges();
  // Goal and area edges must be in place before the first AddNode, which reads both.
  m_posGoal = goal;
  int iStart = AddNode(start);
  if (iStart < 0) return std::nullopt;
  m_aryNode[static_cast<size_t>(iStart)].s = 0;
  m_aryNode[static_cast<size_t>(iStart)].isReached = true;
  int iGoal = AddNode(goal);
  if (iGoal < 0) return std::nullopt;
  m_iGoal = iGoal;
  OpenEdge(AddEdge(iStart, iGoal));

  int iter = 0;
  for (; iter < MAX_ITERATIONS && !m_aryEdgeOpen.empty(); ++iter) {
    int iEdge = m_aryEdgeOpen.back();
    m_aryEdgeOpen.pop_back();
    Edge& edge = m_aryEdge[static_cast<size_t>(iEdge)];
    edge.isOpen = false;
    int iFrom = edge.iNodeFrom, iTo = edge.iNodeTo;
    float dS = edge.dS;
    float sVia = m_aryNode[static_cast<size_t>(iFrom)].s + dS;
    const Node& to = m_aryNode[static_cast<size_t>(iTo)];
    // No gain over the known way, so no ray is spent. The edge stays untested and can be opened
    // again if its start is later reached by a shorter way.
    if (to.isReached && to.s <= sVia) continue;
    bool clear;
    if (edge.isTested) {
      clear = edge.isClear;
    } else {
      edge.isTested = true;
      // Copies, because FIsClear may move the nodes; for the same reason edge and node are looked
      // up again by index afterwards.
      Vec2 posFrom = m_aryNode[static_cast<size_t>(iFrom)].pos, posTo = to.pos;
      clear = FIsClear(posFrom, posTo, iFrom, iTo);  // may grow the edge list
      m_aryEdge[static_cast<size_t>(iEdge)].isClear = clear;
    }
    if (!clear) continue;
    Node& reached = m_aryNode[static_cast<size_t>(iTo)];
    reached.isReached = true;
    reached.iNodePrev = iFrom;
    reached.s = sVia;
    if (iTo == iGoal) break;
    OpenEdgesFrom(iTo);
    // The new s also changes the estimates of edges already open from this node, so the whole list
    // is sorted again.
    SortOpenEdges();
  }
  if (iter >= MAX_ITERATIONS && !m_aryEdgeOpen.empty()) engine::Log::Error("Pathing: emergency exit!");

  const Node& nodeGoal = m_aryNode[static_cast<size_t>(iGoal)];
  if (!nodeGoal.isReached) return std::nullopt;
  GulPath path;
  path.length = nodeGoal.s;
  // Follows the predecessors from the goal back to the start, hence the reverse below.
  for (int i = iGoal; i >= 0; i = m_aryNode[static_cast<size_t>(i)].iNodePrev) {
    path.points.push_back(Vec2To3(m_aryNode[static_cast<size_t>(i)].pos, 0));
    // Stops the walk if the predecessors ever form a loop, since a proper path visits no node
    // twice.
    if (path.points.size() > m_aryNode.size()) break;
  }
  std::reverse(path.points.begin(), path.points.end());
  return path;
}
