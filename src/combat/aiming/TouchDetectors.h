#pragma once
// The two invisible shapes every area that shows the player receives: the floor and the back
// wall. A press on either starts a touch; while the pointer stays down, the point under it on
// each plane is reported every frame (the wall drops the height, so a touch on the wall walks
// toward its foot). The touch flag is shared, so a drag goes on from one plane onto the other.

#include "combat/shooting/Shootable.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

class GroundTouchDetector : public Shootable {
 public:
  engine::Event<const engine::Vec3&> onTouch;
  // A touch is in progress (shared by both planes).
  static inline bool isTouching = false;

  void Update() override;
  engine::Vec3 lastTouch() const { return m_posTouchLast; }

 protected:
  void OnFirstActivation() override;

 private:
  engine::Vec3 m_posTouchLast;
};

class WallTouchDetector : public Shootable {
 public:
  engine::Event<const engine::Vec3&> onTouch;

  void Update() override;
  engine::Vec3 lastTouch() const { return m_posTouchLast; }

 protected:
  void OnFirstActivation() override;

 private:
  engine::Vec3 m_posTouchLast;
};
