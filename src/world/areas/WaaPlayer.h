#pragma once
// What the area loader needs of the player character: its position, being put somewhere, being
// told that an area has loaded and being asked to walk to a touched point. The player
// controller implements it and registers itself while it lives.

#include <string>

#include "engine/core/Math.h"

class BodyBuilder;
class Element;
class MWaa;

class WaaPlayer {
 public:
  virtual ~WaaPlayer() = default;

  virtual engine::Vec3 Position() = 0;
  virtual void SetPosition(const engine::Vec3& pos) = 0;
  // The area has finished loading (waa may be none when no area record is loaded).
  virtual void OnWaaLoaded(MWaa* waa) = 0;
  // True once the player is destroyed and goes at the end of this frame (gameplay has ended): an
  // area loading then places neither the player nor the camera by it.
  virtual bool FGoing() const { return false; }
  // A touch on the floor or the back wall: walk there.
  virtual void RequestMoveToPoint(const engine::Vec3& pos) = 0;
  // The player's body, which the "player" element animates and decorates; none without one.
  virtual BodyBuilder* Body() { return nullptr; }
  // A click on an element: walk there.
  virtual void RequestMoveToElement(Element& element) { (void)element; }
  // Shows a facial expression on the player's body for dT seconds.
  virtual void RequestFace(const std::string& expression, float dT) {
    (void)expression;
    (void)dT;
  }
  // Turns the player left or right and stores position and facing in the player record.
  virtual void FaceLeft(bool fLeft) { (void)fLeft; }

  // The player of the current area, or none.
  static WaaPlayer* instance() { return s_instance; }
  // Registers a player (none forgets it); returns the previous one.
  static WaaPlayer* Set(WaaPlayer* player) {
    WaaPlayer* previous = s_instance;
    s_instance = player;
    return previous;
  }

 private:
  static inline WaaPlayer* s_instance = nullptr;
};
