/*
 * Keeps one live log, which the static calls reach through a shared pointer, and slides its panel
 * between two heights. SetOpen only sets the goal and the scrollbar; Update moves the panel there
 * over the following frames. OnEnable has to record the open height before the first slide, since
 * every later position is computed from it.
 */
#include "combat/log/CombatLog.h"

#include <algorithm>

#include "app/ClockState.h"
#include "data/player/MPlayer.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

// Registered while the program loads, so the static pointer can be reset even when no log exists.
const bool s_resetRegistered = engine::Resets::Register(&CombatLog::ResetStatics);

}  // namespace

void CombatLog::ResetStatics() { instance = nullptr; }

void CombatLog::Awake() {
  (void)s_resetRegistered;
  if (instance && instance != this) engine::Log::Error("Two CombatLog instances are present, what happened?");
  instance = this;
  // May switch this very object off when nerd mode is off; instance is already set by then, so
  // lines still arrive.
  RefreshVisible();
}

void CombatLog::OnEnable() {
  // Runs its body once only. RefreshVisible can enable the object many times, and a later run
  // would take the shifted height for the open one.
  if (m_fActivated) return;
  m_fActivated = true;
  m_closedOffset = MPlayer::instance().bestFontMode() ? closedOffsetArial : closedOffsetDefault;
  m_yOpen = transform().localPosition().y;
  SetOpen(false);
  m_uOpen = 0;
  engine::Vec3 p = transform().localPosition();
  transform().SetLocalPosition({p.x, m_yOpen + m_closedOffset, p.z});
}

void CombatLog::Update() {
  // With slideTime 0.25 and a frame of 0.05 the step is 0.2, so a full slide takes five frames. A
  // slideTime of zero or less jumps in one.
  const float step = slideTime > 0 ? ClockState::Dt(ClockState::Clock::World) / slideTime : 1.0f;
  m_uOpen = std::clamp(m_uOpen + (m_fOpen ? step : -step), 0.0f, 1.0f);
  engine::Vec3 p = transform().localPosition();
  transform().SetLocalPosition({p.x, m_yOpen + m_closedOffset * (1 - m_uOpen), p.z});
  // A closed log keeps its view on the newest lines, as closing put it (once a frame, with the
  // lines laid out).
  if (m_fLineAdded && !m_fOpen)
    if (engine::ScrollRect* view = scroll.get()) view->SetNormalizedPosition(engine::Vec2{0, 0});
  m_fLineAdded = false;
}

void CombatLog::SetOpen(bool fOpen) {
  m_fOpen = fOpen;
  if (!fOpen) {
    if (engine::ScrollRect* view = scroll.get()) view->SetNormalizedPosition(engine::Vec2{0, 0});
    AttachScrollbar(false);
    if (engine::Scrollbar* bar = scrollbar.get()) bar->gameObject().SetActive(false);
  } else {
    AttachScrollbar(true);
  }
}

// The scroll view listens to its bars while enabled: it lets go of the old bar and takes up the
// new one across a disable and enable.
void CombatLog::AttachScrollbar(bool fAttach) {
  engine::ScrollRect* view = scroll.get();
  if (!view) return;
  engine::Scrollbar* want = fAttach ? scrollbar.get() : nullptr;
  if (view->verticalScrollbar.get() == want) return;
  // A view that was disabled stays disabled after the swap.
  const bool fWasEnabled = view->enabled();
  view->SetEnabled(false);
  view->verticalScrollbar = want;
  view->SetEnabled(fWasEnabled);
}

void CombatLog::Log(const std::string& text) {
  if (!instance) {
    engine::Log::Error("CombatLog.Log was called, but there's no instance available (log string: [" + text + "])");
    return;
  }
  instance->AppendLine(text);
}

void CombatLog::AppendLine(const std::string& text) {
  engine::Transform* parent = contentParent.get();
  if (!linePrefab || !parent) return;
  engine::GameObject* line = engine::Instantiate(*linePrefab, parent);
  if (!line) return;
  // A prefab without a text still adds its line, only empty of this text.
  if (auto* t = line->GetComponentInChildren<engine::Text>(true)) t->SetText(text);
  m_fLineAdded = true;
}

void CombatLog::RefreshVisible() {
  if (!instance) return;
  instance->gameObject().SetActive(MPlayer::instance().nerdMode());
}

void CombatLog::OnDestroy() {
  // Only the log that holds the pointer clears it, so a replaced one can go without cutting off
  // its successor. The destructor repeats this for a log that never got OnDestroy.
  if (instance == this) instance = nullptr;
}

CombatLog::~CombatLog() {
  if (instance == this) instance = nullptr;
}

void CombatLog::Reflect(engine::Reflector& r) {
  r.Field("closedOffsetDefault", closedOffsetDefault);
  r.Field("closedOffsetArial", closedOffsetArial);
  r.Field("slideTime", slideTime);
  r.Ref("scroll", scroll);
  r.Ref("scrollbar", scrollbar);
  r.Ref("contentParent", contentParent);
  r.Asset("linePrefab", linePrefab);
  r.Handler("ToggleOpen", &CombatLog::ToggleOpen);
}
