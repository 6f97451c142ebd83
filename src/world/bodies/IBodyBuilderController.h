#pragma once
// What drives an idle body each frame: the owner of the body (an element, a combat actor) on the
// script side, the player's controller on the user side. The body asks the script side first.

class BodyBuilder;

class IBodyBuilderController {
 public:
  virtual ~IBodyBuilderController() = default;
  virtual bool FWantsActive(BodyBuilder& body) = 0;
  virtual void UpdateActive(BodyBuilder& body) = 0;
  virtual void UpdateInactive(BodyBuilder& body) = 0;
};

// Turns the object that a body moves toward the goal of a walk. The element, the combat actor
// and the player's controller put it on their object; a root without one is not turned.
class IBodyBuilderFacing {
 public:
  virtual ~IBodyBuilderFacing() = default;
  virtual void FaceLeft(bool fLeft) = 0;
};
