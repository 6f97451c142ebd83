// The travel map's part of the world services: the map path finder's obstacles and clipping, the
// trail maker behind a weak handle, and the reticle's spin.

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "world/areas/GameWaaServices.h"
#include "world/paths/PathFindMap.h"
#include "world/paths/PathMaker.h"
#include "world/scene/Rotator.h"

namespace {

// Forwards each trail call to a PathMaker through an engine::Ref, which is tested before every
// use. Once the handle no longer resolves, commands do nothing and questions get neutral answers:
// no object, idle, no time left, zero vectors.
class PathMakerTrail final : public WaaServices::TravelTrail {
 public:
  explicit PathMakerTrail(PathMaker& maker) : m_maker(&maker) {}

  engine::GameObject* object() override { return m_maker ? &m_maker->gameObject() : nullptr; }
  void GoTo(engine::Vec2 pos) override {
    if (PathMaker* m = m_maker.get()) m->GoTo(pos);
  }
  void PathTo(engine::Vec2 goal, float uStop, Arc arc) override {
    // The cast carries only the number across, so the two Arc enums must keep the same values for
    // the same shapes.
    if (PathMaker* m = m_maker.get()) m->PathTo(goal, uStop, static_cast<PathMaker::Arc>(arc));
  }
  void ContinuePath(float u) override {
    if (PathMaker* m = m_maker.get()) m->ContinuePath(u);
  }
  void CompletePath() override {
    if (PathMaker* m = m_maker.get()) m->CompletePath();
  }
  void FadeCurrentHoofprints() override {
    if (PathMaker* m = m_maker.get()) m->FadeCurrentHoofprints();
  }
  // A lost maker counts as idle, so a caller that waits for the trail to finish is not left
  // waiting.
  bool isIdle() override { return !m_maker || m_maker->isIdle(); }
  float dTLeft() override { return m_maker ? m_maker->dTLeft() : 0; }
  engine::Vec2 posCur() override { return m_maker ? m_maker->posCur() : engine::Vec2{}; }
  void SetScale(float scale) override {
    if (PathMaker* m = m_maker.get()) m->scale = scale;
  }
  engine::Vec2 posMin() override { return m_maker ? m_maker->posMin : engine::Vec2{}; }
  engine::Vec2 posMax() override { return m_maker ? m_maker->posMax : engine::Vec2{}; }

 private:
  engine::Ref<PathMaker> m_maker;
};

}  // namespace

// Copies the corners into a new shared list on each call, so later changes to the caller's vector
// do not reach the path finder. An empty vector still hands over a list, not null.
void GameWaaServices::SetMapObstacles(const std::vector<MapObstacle>& obstacles) {
  auto list = std::make_shared<std::vector<PathFindMap::Obstacle>>();
  for (const MapObstacle& o : obstacles) list->push_back({o.min, o.max});
  PathFindMap::SetObstacles(list);
}

float GameWaaServices::GAdjustMapPath(std::vector<engine::Vec2>& route) { return PathFindMap::GAdjustPath(route); }

// Null means that the object carries no PathMaker. Otherwise the caller owns the returned wrapper,
// while the component stays with its object.
std::unique_ptr<WaaServices::TravelTrail> GameWaaServices::Trail(engine::GameObject& object) {
  PathMaker* maker = object.GetComponent<PathMaker>();
  if (!maker) return nullptr;
  return std::make_unique<PathMakerTrail>(*maker);
}

// False tells the caller that there is no Rotator to switch.
bool GameWaaServices::FSetRotating(engine::GameObject& object, bool fRotating) {
  Rotator* rotator = object.GetComponent<Rotator>();
  if (!rotator) return false;
  rotator->rotating = fRotating;
  return true;
}
