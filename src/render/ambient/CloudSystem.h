#pragma once
// The clouds of an outdoor sky. The area loader calls Init with the area's band once the sky
// template is made: the band gets evenly spaced clouds at random heights, depths and speeds,
// each drifting right on the World clock and coming back from the left end once it passes the
// right one, with a new random sprite (small or big). A shot cloud bursts shotDelay seconds
// later (a particle puff for a big cloud, a hit sound) and comes back from the left.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/CombatServices.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class GameObject;
class Sprite;
class SpriteRenderer;
}  // namespace engine

class CloudSystem : public engine::Component {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;
  // A pending burst's time when none is pending: the largest float.
  static constexpr double NO_SHOT = static_cast<double>(std::numeric_limits<float>::max());

  struct Cloud {
    engine::Ref<engine::GameObject> gobj;
    engine::Ref<engine::SpriteRenderer> sprend;
    std::unique_ptr<CombatServices::ShotSubscription> shot;  // its hit shape's shots, or none
    float speed = 0;
    bool isSmall = false;
    double tProcessShot = NO_SHOT;
  };

  engine::Vec2 speedRange{0, 0};
  engine::Vec2 xRange{0, 0};
  engine::Vec2 yRange{0, 0};
  engine::Vec2 zRange{0, 0};
  int cloudCountPer1024 = 5;
  bool initSelf = false;
  bool shootableClouds = false;
  float shotDelay = 2;
  engine::TemplateHandle bigCloudParticles;
  std::optional<std::string> bigCloudHitSound;
  std::optional<std::string> smallCloudHitSound;
  // The sprites; a template names them, and they are loaded centred when the first clouds are made.
  std::vector<SpritePtr> spritesSmall, spritesLarge;
  std::vector<std::string> spriteNamesSmall, spriteNamesLarge;

  // (Re)creates the clouds for the band [xMin, xMax].
  void Init(float xMin, float xMax);
  void Clear();
  // Schedules cloud iCloud's burst; a second shot before it does not postpone it.
  void OnShootCloud(int iCloud);

  const std::vector<Cloud>& clouds() const { return m_aryCloud; }
  int cSprite() const { return static_cast<int>(spritesSmall.size() + spritesLarge.size()); }
  // Small sprite i, then big sprite i − small count; none outside [0, cSprite).
  SpritePtr Spr(int i) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void LoadSprites();
  void ChooseSprite(Cloud& cloud);

  std::vector<Cloud> m_aryCloud;
  bool m_fSpritesLoaded = false;
};
