#pragma once
// A hanging sign that swings when shot. A sign whose parent object carries a sign hangs from it;
// the top sign of a hierarchy owns one solver for all of them (simulated in the y-z plane) and
// turns every sign to follow it; the signs keep their positions. A shot also raises the static
// onHit with the sign's uiName (the title screen's buttons).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/CombatServices.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "render/signs/Verlet.h"

class SignSwing : public engine::Component {
 public:
  // Pivot to end of a sign without sub-signs; also scales shot strength.
  float armLength = 1;
  bool constrainAngle = false;
  // Cone half-angle in degrees; the root's value holds for its hierarchy.
  float maxAngle = 45;
  // World rotation about x of a root sign when it starts.
  float initialRotationAngle = 0;
  // Range of the random local rotation about x given when created.
  engine::Vec2 randomStartRange{0, 0};
  float shotImpulse = 1;
  std::optional<std::string> uiName;

  static engine::Event<const std::string&>& onHit();

  void AddChild(SignSwing& ss);
  // A velocity change of this sign's end point in its root's solver.
  void AddForce(engine::Vec3 dV);
  void OnShoot(engine::Vec3 posHit);

  SignSwing* parent() const { return m_ssParent.get(); }
  const Verlet* verlet() const { return m_verlet.get(); }
  // The solver's end and pivot points of a sign of this root's hierarchy; -1 when not in it.
  int IposEnd(const SignSwing& ss) const;
  int IposPivot(const SignSwing& ss) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void BuildChain(SignSwing& ss, int iposPivot, float g0, float g1);
  void Orient(SignSwing& ss);

  engine::Ref<SignSwing> m_ssParent;
  std::vector<engine::Ref<SignSwing>> m_arySsChild;
  engine::Ref<SignSwing> m_ssRoot;
  std::unique_ptr<Verlet> m_verlet;
  std::map<const SignSwing*, int> m_mpSsIpos;
  std::map<const SignSwing*, int> m_mpSsIposParent;
  // The shots of the Shootable on the sign's object, taken when the sign wakes.
  std::unique_ptr<CombatServices::ShotSubscription> m_shot;
};
