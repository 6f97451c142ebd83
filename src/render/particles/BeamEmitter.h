#pragma once
// Beams of sprites along a straight line, on the World clock (they freeze while it is paused).
//
// BeamEmitter2: a beam that grows from its start to its end at a travel speed, flickers while it
// stands (each chunk fades through cycles of `lifetime`, changing its frame per cycle), and after
// `duration` retracts from the start towards the end, each chunk fading away as the tail passes
// it. Projectiles make one from an emitter record with the beam flag (Init) and wait for `hitEnd`.
//
// BeamEmitter: scatters randomly timed, randomly flipped sprite segments along a fixed line while
// `emitting` is set, from a pool built once per emitting period.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class MParticleSystem;

namespace engine {
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine

class BeamEmitter2 : public engine::Component {
 public:
  // The most chunks a beam is cut into, however long it is against its spacing.
  static constexpr int MAX_CHUNKS = 1000;

  enum class AnimType : int { None = 0, Random = 1, Ordered = 2 };

  struct Chunk {
    int index = 0;               // position along the beam, 0 at the start
    double lastSpawnTime = 0;    // World-clock start of its current cycle
    engine::Ref<engine::SpriteRenderer> sprend;
    int spriteIndex = 0;
  };

  std::vector<std::string> spriteNames;
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  float spacing = 100;
  float travelSpeed = -1;  // 0 or less: head and tail jump to the end
  float duration = 1;      // 0 or less: the tail never moves
  float fadeInTime = 0;
  float lifetime = 0.1f;
  float fadeOutTime = 0;
  float fadeOutTimeFinal = 0;
  AnimType animationType = AnimType::None;
  bool triggerOnSpawn = true;
  bool unspawnOnUntrigger = false;
  engine::Ref<engine::Transform> startTransform;  // none: the emitter's own space
  engine::Vec3 startPosition{0, 0, 0};
  engine::Ref<engine::Transform> endTransform;
  engine::Vec3 endPosition{0, 0, 0};
  bool hitEnd = false;  // the head has reached the end

  // Configures the beam from an emitter record; none changes nothing.
  void Init(MParticleSystem* mpsys);

  void Trigger();
  void Untrigger() { m_fTriggered = false; }
  bool isRunning() const { return m_fTriggered || !m_aryChunk.empty() || !m_aryChunkFadeOut.empty(); }
  // The ends of the beam in the emitter's local space.
  engine::Vec3 start() const;
  engine::Vec3 end() const;

  void Start() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;

  // Run-time state, for tests.
  bool isTriggered() const { return m_fTriggered; }
  bool wasTriggered() const { return m_fWasTriggered; }
  float tailDistance() const { return m_sStartCur; }
  float headDistance() const { return m_sEndCur; }
  const std::vector<Chunk>& chunks() const { return m_aryChunk; }
  const std::vector<Chunk>& fadingChunks() const { return m_aryChunkFadeOut; }

 private:
  void SetFrame(Chunk& chunk);
  void FadeCycle(Chunk& chunk, double now);
  // Returns whether the chunk's final fade has ended (its object is then destroyed).
  bool FadeFinal(Chunk& chunk, double now, float dt);

  bool m_fTriggered = false;
  bool m_fWasTriggered = false;
  double m_tStarted = -1;
  float m_sStartCur = 0;
  float m_sEndCur = 0;
  std::vector<Chunk> m_aryChunk;  // increasing index order without gaps
  std::vector<Chunk> m_aryChunkFadeOut;
  bool m_fWarnedSpacing = false;
};

class BeamEmitter : public engine::Component {
 public:
  // The most segments one pool holds.
  static constexpr int MAX_SEGMENTS = 1000;

  struct Seg {
    engine::Ref<engine::SpriteRenderer> sprend;
    double spawnTime = 0;
    double unspawnTime = 0;
  };

  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  float spawnRate = 2;
  float spacing = 100;
  float segmentFadeInTime = 0.1f;
  float segmentFadeOutTime = 0.5f;
  engine::Vec2 segmentDuration{0, 0};  // minimum and maximum life of a segment, seconds
  bool emitting = false;
  engine::Vec3 start{0, 0, 0};
  engine::Vec3 end{0, 0, 0};

  void Start() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;

  // Run-time state, for tests.
  const std::vector<Seg>& shown() const { return m_arySeg; }
  const std::vector<Seg>& pool() const { return m_arySegUnused; }
  float budget() const { return m_gAccum; }

 private:
  void BuildPool(engine::Vec3 d, float len, float c);
  void Show(double now);

  std::vector<std::string> m_spriteNames;  // template frames, loaded when the component starts
  std::vector<Seg> m_arySeg;
  std::vector<Seg> m_arySegUnused;
  bool m_fStarted = false;
  float m_gAccum = 0;
  bool m_fWarnedLife = false;
};
