#pragma once
// A speech or thought bubble of text lines over a world object. It lives under the interface
// root's speech-bubble parent, follows the object (plus a world offset) on the screen, and sits
// on the right or left of its anchor depending on which half of its parent the anchor is in,
// flipping only once the anchor is sideSwitchSlack units past the middle. It destroys itself
// once timeout seconds of World-clock time have passed since its last trigger. Fights and the
// script language's bubble commands make them from the main component's templates.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class Transform;
}

class CombatSpeechBubble : public engine::Component {
 public:
  // Template fields.
  float timeout = 5;  // seconds of World-clock time; callers set it
  int32_t sideSwitchSlack = 20;
  engine::Ref<engine::Transform> textParent;  // holds one text per line
  engine::TemplateHandle textPrefab;          // an interface text, cloned per line
  engine::Ref<engine::Transform> background;  // mirrored when the side changes

  // Adds the line, attaches the bubble to the tracked object and places it.
  void Trigger(engine::Transform& tracked, const std::string& text, engine::Vec3 offset = {0, 0, 0});
  void AddText(const std::string& text);
  void ClearText();
  // A new bubble from the main component's speech (or thought) bubble template, with that
  // timeout, triggered on the tracked object; none without the template.
  static CombatSpeechBubble* Spawn(bool fThought, engine::Transform& tracked, const std::string& text,
                                   engine::Vec3 offset, float timeout);
  // Destroys every live bubble, the newest first.
  static void DestroyAll();
  static const std::vector<engine::Ref<CombatSpeechBubble>>& all() { return s_arySpeechbub; }

  bool fRightSide() const { return m_fRightSide; }
  // The lines shown, in order.
  std::vector<std::string> lines() const;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

  static void ResetStatics();

 private:
  void UpdatePosition(bool fFirstTime);
  void SetSide(bool fRight);

  double m_tTrigger = 0;
  bool m_fTriggered = false;
  engine::Ref<engine::Transform> m_xfmTrack;
  engine::Vec3 m_dPosWorld{0, 0, 0};
  engine::Vec3 m_dPos{0, 0, 0};
  bool m_fRightSide = false;

  static inline std::vector<engine::Ref<CombatSpeechBubble>> s_arySpeechbub;
};
