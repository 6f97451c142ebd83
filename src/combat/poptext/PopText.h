#pragma once
// A short text (a damage number, "miss") that pops up over a world point under the interface
// root: it bounces a few times on the World clock, fades over the last fifth of its life and
// destroys itself. Texts triggered with the same group number (a combatant's cell) stack upwards,
// one foreground height each, instead of overlapping. The shadow shows the same text without
// its colour tags.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

class PopText : public engine::Component {
 public:
  // Template fields.
  engine::Ref<engine::Text> foreground;  // the visible text, with colour tags
  engine::Ref<engine::Text> shadow;      // the same without colour tags, drawn behind
  float bounceTime = 0.25f;              // seconds of the first bounce
  float bounceHeight = 30;               // sets the gravity of the bounce
  float bounceDecay = 0.5f;              // speed kept at each bounce
  int32_t bounceCount = 2;
  float lifeTime = 1;                    // seconds until the text is destroyed

  // Starts the text over a world point; a group below 0 is no group.
  void Trigger(engine::Vec3 point, const std::string& text, int32_t group);

  std::string text() const;
  // Sets the foreground, and the shadow to the text without colour tags.
  void text(const std::string& value);

  // Replaces each colour tag pair by its content while one is found; pairs whose content holds
  // a '<' (nested tags) are left as they are, so nesting is undone from the inside out.
  static std::string StrStripRichText(const std::string& text);
  // The live texts of a group (those destroyed or inactive are forgotten first).
  static int32_t CPoptextCur(int32_t group);
  static void RememberPoptext(int32_t group, PopText* poptext);
  static void ForgetPoptext(int32_t group, PopText* poptext);

  float dY() const { return m_dY; }
  float dYIndex() const { return m_dYIndex; }
  int32_t cBounce() const { return m_cBounce; }
  int32_t nGroup() const { return m_nGroup; }

  void LateUpdate() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

  static void ResetStatics();

 private:
  void Place();

  engine::Vec3 m_posTrigger{0, 0, 0};
  float m_dYIndex = 0;
  double m_tTrigger = 0;
  float m_dVy = 0;
  float m_vY = 0;
  float m_dY = 0;
  int32_t m_cBounce = 0;
  int32_t m_nGroup = -1;
  bool m_fTriggered = false;

  static inline std::map<int32_t, std::vector<engine::Ref<PopText>>> s_mpNgroupAryPoptext;
};
