#pragma once
// The travel-map trail: builds a ride towards a goal, along a map route around the obstacles or
// as a wandering line that may bulge out or back in an arc, lays evenly spaced hoofprint points
// on it, and spawns the prints one after another at the horse's speed on the Dialog clock while a
// traveller position moves along them. A looping move sound plays while the trail grows. Trail
// points are (x, y, heading in radians).

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sound/SoundPlayer.h"
#include "data/util/Rando.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

class PathMaker : public engine::Component {
 public:
  using Vec2 = engine::Vec2;
  using Vec3 = engine::Vec3;

  enum class Arc : int32_t { None = 0, Out = 1, In = 2 };

  static constexpr float FLT_BIG = std::numeric_limits<float>::max();

  Vec2 start;
  Vec2 end;
  engine::TemplateHandle stepTemplate;
  float sideOffset = 1;
  float stepSize = 10;
  float wanderPerStep = 0;
  int32_t smoothIterations = 0;
  float stepRate = 2;
  float stopPoint = 1;
  std::string moveSound;
  float scale = 0;
  Vec2 posMin;
  Vec2 posMax;
  float rdT = 1;

  void GoTo(Vec2 pos);
  void PathTo(Vec2 posGoal, float uStop, Arc arc);
  void ContinuePath(float uStop) { stopPoint = std::max(stopPoint, uStop); }
  void CompletePath() { stopPoint = 1; }
  void FadeCurrentHoofprints();
  void Clear();

  Vec2 posCur() const;
  bool isIdle() const;
  float dTLeft() const;
  float scaledStepSize() const { return stepSize * scale; }
  float scaledSideOffset() const { return sideOffset * scale; }
  float dTToStopPoint() const;

  static float RadLerp(float rad0, float rad1, float u);
  void Populate();
  void SpawnHoofprint(int iPos);
  void GeneratePointsOnPath(const std::vector<Vec2>& route, std::vector<Vec3>& aryPos) const;
  void GeneratePointsLinear(std::vector<Vec3>& aryPos);
  void SmoothPath(std::vector<Vec3>& aryPos) const;
  void PlaceHoofPoints(std::vector<Vec3>& aryPos) const;
  void CapCurrentPath();

  const std::vector<Vec3>& trailPoints() const { return m_aryPos; }
  const std::vector<engine::Ref<engine::GameObject>>& prints() const { return m_aryXfm; }
  float dTAccum() const { return m_dTAccum; }
  bool fMoveSoundPlaying() const { return m_sndhMove != nullptr; }

  void Reflect(engine::Reflector& r) override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<Rando> m_rando;
  std::vector<Vec3> m_aryPos;
  std::vector<engine::Ref<engine::GameObject>> m_aryXfm;
  bool m_fDirty = true;
  float m_dTAccum = 0;
  int m_iPosMeasureStart = 0;
  std::unique_ptr<SoundPlayer::SoundHandle> m_sndhMove;
  Arc m_arc = Arc::None;
  std::optional<std::vector<Vec2>> m_aryPosExtend;
};
