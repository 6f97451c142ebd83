#pragma once
// The combat log panel: a scrolling list of the lines a fight writes, which slides open and
// closed on the World clock (its button toggles it) and is shown only while the player's nerd
// mode is on. Lines are added whether it shows or not, and stay while the log lives. One log at
// a time is CombatLog::instance.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class ScrollRect;
class Scrollbar;
class Transform;
}  // namespace engine

class CombatLog : public engine::Component {
 public:
  // Template fields.
  float closedOffsetDefault = 0;  // height offset of the closed panel, normal font
  float closedOffsetArial = 0;    // the same in the readable-font mode
  float slideTime = 0.25f;        // seconds of a full slide
  engine::Ref<engine::ScrollRect> scroll;
  engine::Ref<engine::Scrollbar> scrollbar;
  engine::Ref<engine::Transform> contentParent;
  engine::TemplateHandle linePrefab;  // an interface text, cloned per line

  static inline CombatLog* instance = nullptr;

  // Adds a line to the live log; without one, an error names the line and it is dropped.
  static void Log(const std::string& text);
  // The live log's object is active exactly while nerd mode is on.
  static void RefreshVisible();

  void ToggleOpen() { SetOpen(!m_fOpen); }
  void SetOpen(bool fOpen);
  bool isOpen() const { return m_fOpen; }
  float uOpen() const { return m_uOpen; }
  float closedOffset() const { return m_closedOffset; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~CombatLog() override;

  static void ResetStatics();

 private:
  void AppendLine(const std::string& text);
  void AttachScrollbar(bool fAttach);

  bool m_fOpen = false;
  bool m_fActivated = false;
  bool m_fLineAdded = false;
  float m_yOpen = 0;
  float m_uOpen = 0;
  float m_closedOffset = 0;
};
