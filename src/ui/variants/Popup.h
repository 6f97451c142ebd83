#pragma once
// The speech bubble: a dialog window beside the player's head, or at the element that started the
// script, that neither pauses nor blurs the world nor takes keys away. It closes by itself once
// the player has left the trigger (or moved, when so primed): `timeout` seconds of World clock
// after that, and never before `minShowTime` seconds after it opened. The player controller primes
// it before each element script and reports movement and leaving the trigger.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/LayoutMath.h"
#include "ui/dialog/Dialog.h"

namespace engine {
class GameObject;
class LayoutElement;
class LayoutGroup;
}  // namespace engine

class Popup : public Dialog {
 public:
  // One look of the bubble, chosen by the name of the script's entry state (entry 0 the default).
  struct Background {
    std::string entryPoint;
    engine::Ref<engine::GameObject> artLeftSide;
    engine::LayoutMath::Padding paddingLeftSide;
    engine::Ref<engine::GameObject> artRightSide;
    engine::LayoutMath::Padding paddingRightSide;
    bool headPositioning = false;  // follows the player's head; otherwise stands at the primed position
    int xOffset = 0;               // extra distance from the head, interface units
    float yOffset = 0;             // height above the player's position, world units
    engine::Vec2 minSize;
  };

  float timeout = 1;
  float minShowTime = 1;
  float sideSwitchSlack = 10;
  engine::Ref<engine::LayoutElement> layoutElementFinal;
  engine::Ref<engine::LayoutGroup> layoutGroupFinal;
  std::vector<Background> backgrounds;

  static inline Popup* instance = nullptr;

  // Called before an element's script runs: where, for which object, and whether movement alone
  // starts the timeout. Nothing else changes until the bubble opens.
  static void PrimePopup(engine::Vec3 pos, engine::GameObject* objRef, bool fUntriggerOnMovement);
  static void OnPlayerMoved();
  // The player left the trigger: the timeout starts and the bubble belongs to no object.
  static void OnPlayerExitTrigger();
  // The bubble is open on that script.
  static bool FIsScriptTriggered(const std::string& strScript);
  static void CloseAnyPopup();
  void StartTimeout();
  void HaltTimeout() { m_tLastEvent = -1; }

  // Places the bubble beside the head (switching sides past the slack) or at the primed position.
  void UpdatePosition(bool fFirstTime);
  // A world point as a point of the enclosing canvas, in world space.
  engine::Vec3 PosUIFromWorld(engine::Vec3 world) const;

  bool usingLeftBackground() const { return m_fUsingLeftBackground; }
  bool timeoutRunning() const { return m_tLastEvent >= 0; }
  const Background& background() const { return m_bgCur; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;
  ~Popup() override;

 protected:
  void OnTrigger() override;
  void OnUntrigger() override;
  void OnPostRunScript() override;

 private:
  double m_tTrigger = -1;
  double m_tLastEvent = -1;
  engine::Vec3 m_posPrimed;
  engine::Ref<engine::GameObject> m_objPrimed;
  bool m_fUntriggerOnMovementPrimed = false;
  Background m_bgCur;
  bool m_fUsingLeftBackground = false;
  engine::Ref<engine::GameObject> m_objRef;
  bool m_fUntriggerOnMovement = false;
  bool m_fPlayerMoved = false;
  bool m_fScriptExited = false;
  bool m_fPrimedAnotherObject = false;
};
