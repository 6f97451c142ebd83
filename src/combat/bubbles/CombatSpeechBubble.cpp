/*
 * Makes bubbles from templates, keeps them over a tracked object on the screen and removes them
 * when their time is up. Spawn clones a template, sets its timeout and calls Trigger, which adds
 * the text, moves the bubble under the interface and places it; LateUpdate then follows the object
 * or destroys the bubble. A static list of Refs, filled in Awake and pruned in OnDestroy, is what
 * DestroyAll works through.
 */
#include "combat/bubbles/CombatSpeechBubble.h"

#include <algorithm>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "render/RenderServices.h"
#include "ui/ScreenServices.h"

namespace {

const bool s_resetRegistered = engine::Resets::Register(&CombatSpeechBubble::ResetStatics);

double WorldNow() { return ClockState::T(ClockState::Clock::World); }

}  // namespace

// Only forgets the bubbles; unlike DestroyAll, it destroys no objects.
void CombatSpeechBubble::ResetStatics() { s_arySpeechbub.clear(); }

void CombatSpeechBubble::Awake() {
  (void)s_resetRegistered;
  s_arySpeechbub.emplace_back(this);
}

void CombatSpeechBubble::OnDestroy() {
  // Entries whose bubble is already gone are dropped as well, so dead Refs do not pile up.
  std::erase_if(s_arySpeechbub, [&](const engine::Ref<CombatSpeechBubble>& r) { return r.get() == this || !r.get(); });
}

void CombatSpeechBubble::DestroyAll() {
  std::vector<engine::Ref<CombatSpeechBubble>> live;
  // The list is emptied first because OnDestroy erases from it; the loop walks a private copy that
  // no callback can change.
  live.swap(s_arySpeechbub);
  for (size_t i = live.size(); i-- > 0;)
    if (CombatSpeechBubble* b = live[i].get()) engine::Destroy(b->gameObject());
}

CombatSpeechBubble* CombatSpeechBubble::Spawn(bool fThought, engine::Transform& tracked, const std::string& text,
                                              engine::Vec3 offset, float timeout) {
  Gulchward* main = Gulchward::instance;
  if (!main) return nullptr;
  const engine::TemplateHandle& tmpl = fThought ? main->thoughtBubblePrefab : main->speechBubblePrefab;
  if (!tmpl) return nullptr;
  engine::GameObject* go = engine::Instantiate(*tmpl);
  if (!go) return nullptr;
  auto* bubble = go->GetComponent<CombatSpeechBubble>();
  if (!bubble) {
    // A template without the component on its root is unusable, and its clone must not stay behind
    // in the scene.
    engine::Destroy(go);
    return nullptr;
  }
  bubble->timeout = timeout;
  bubble->Trigger(tracked, text, offset);
  return bubble;
}

void CombatSpeechBubble::AddText(const std::string& text) {
  engine::Transform* parent = textParent.get();
  if (!textPrefab || !parent) return;
  engine::GameObject* line = engine::Instantiate(*textPrefab, parent);
  if (!line) return;
  if (auto* t = line->GetComponentInChildren<engine::Text>(true)) t->SetText(text);
}

void CombatSpeechBubble::ClearText() {
  engine::Transform* parent = textParent.get();
  if (!parent) return;
  // The lines are gathered first because detaching one shifts the indices of the rest. Detaching
  // also takes a line out of the layout and of lines() without waiting for its destruction.
  std::vector<engine::GameObject*> lines;
  for (int i = 0; i < parent->childCount(); ++i) lines.push_back(&parent->GetChild(i)->gameObject());
  for (engine::GameObject* go : lines) {
    go->transform().SetParent(nullptr);
    engine::Destroy(go);
  }
}

std::vector<std::string> CombatSpeechBubble::lines() const {
  std::vector<std::string> out;
  engine::Transform* parent = textParent.get();
  if (!parent) return out;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::GameObject& go = parent->GetChild(i)->gameObject();
    if (go.isMarkedForDestroy()) continue;
    if (auto* t = go.GetComponentInChildren<engine::Text>(true)) out.push_back(t->text());
  }
  return out;
}

void CombatSpeechBubble::Trigger(engine::Transform& tracked, const std::string& text, engine::Vec3 offset) {
  AddText(text);
  m_dPosWorld = offset;
  // Read before the bubble is moved, the template's own local position becomes its offset from the
  // anchor.
  m_dPos = transform().localPosition();
  transform().SetParent(ScreenServices::Instance().SpeechBubbleParent(), false);
  m_xfmTrack = &tracked;
  m_tTrigger = WorldNow();
  m_fTriggered = true;
  UpdatePosition(true);
}

void CombatSpeechBubble::LateUpdate() {
  if (!m_fTriggered) return;
  if (WorldNow() > m_tTrigger + timeout) {
    // Cleared so that a further LateUpdate before the object is gone does nothing.
    m_fTriggered = false;
    engine::Destroy(gameObject());
    return;
  }
  UpdatePosition(false);
}

void CombatSpeechBubble::UpdatePosition(bool fFirstTime) {
  // A bubble whose object is gone stays where it was until it times out.
  engine::Transform* tracked = m_xfmTrack.get();
  if (!tracked) return;
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  if (!camera) return;
  engine::Vec3 s = camera->WorldToScreenPoint(tracked->position() + m_dPosWorld);
  s.z = 0;
  engine::Transform* parent = transform().parent();
  const engine::Vec3 l = parent ? parent->InverseTransformPoint(s) : s;
  const float slack = static_cast<float>(sideSwitchSlack);
  // The line to cross lies beyond the middle, seen from the current side. With a slack of 20, a
  // bubble on the right flips below -20 and one on the left at 20 or more, so an anchor wavering
  // around 0 causes no flicker. The first placement has no side to hold on to and uses 0.
  const float threshold = fFirstTime ? 0 : (m_fRightSide ? -slack : slack);
  const bool fRight = l.x >= threshold;
  const bool fFlip = fRight != m_fRightSide;
  // Has to come before the position is set, since it negates the x offset used there. The side
  // flag starts as left, so templates are laid out for the left and mirrored on a first placement
  // to the right.
  if (fFlip) SetSide(fRight);
  transform().SetLocalPosition(l + m_dPos);
  // A move alone leaves the layout as it is; a new placement or side lays it out at once.
  if (fFirstTime || fFlip)
    if (auto* rt = GetComponent<engine::RectTransform>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
}

// Negates and swaps the current values instead of setting fixed ones, so it may run only on a real
// change of side: a second call for the same side would undo the mirroring but keep the flag.
// Padding of 10 left and 24 right becomes 24 and 10.
void CombatSpeechBubble::SetSide(bool fRight) {
  m_fRightSide = fRight;
  m_dPos.x = -m_dPos.x;
  if (auto* layout = GetComponent<engine::VerticalLayoutGroup>()) {
    engine::LayoutMath::Padding pad = layout->padding();
    std::swap(pad.left, pad.right);
    layout->SetPadding(pad);
  }
  if (engine::Transform* bg = background.get()) {
    engine::Vec3 scale = bg->localScale();
    scale.x = -scale.x;
    bg->SetLocalScale(scale);
  }
  // On the right the pivot is the bubble's right edge, so longer text grows back toward the
  // middle.
  if (auto* rt = GetComponent<engine::RectTransform>()) rt->SetPivot({fRight ? 1.0f : 0.0f, rt->pivot().y});
}

void CombatSpeechBubble::Reflect(engine::Reflector& r) {
  r.Field("timeout", timeout);
  r.Field("sideSwitchSlack", sideSwitchSlack);
  r.Ref("textParent", textParent);
  r.Asset("textPrefab", textPrefab);
  r.Ref("background", background);
}
