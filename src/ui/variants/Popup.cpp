/*
 * Drives a dialog window through three phases. PrimePopup stores a position and object in the
 * current instance, OnTrigger takes them over and picks the background, and OnPostRunScript places
 * the bubble again once its page is filled. From then on Update decides when to close and
 * LateUpdate keeps the position. The primed values are kept apart from the live ones, so priming
 * does not disturb an open bubble. The script context may end before the bubble does, which is why
 * m_context can be null while it is still showing.
 */
#include "ui/variants/Popup.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "render/RenderServices.h"
#include "script/ScriptContext.h"
#include "world/WaaServices.h"

using Clock = ClockState::Clock;

namespace {

// To the nearest whole unit, halves to even.
float Snap(float v) { return std::nearbyint(v); }

void Show(const engine::Ref<engine::GameObject>& art, bool f) {
  if (engine::GameObject* go = art.get()) go->SetActive(f);
}

}  // namespace

void Popup::Awake() {
  Dialog::Awake();
  instance = this;
  m_fPopup = true;
  // Its opening hook does not take the player's dialog speed.
  m_rdT = 0;
}

void Popup::OnDestroy() {
  // Another popup may have registered itself since, and its entry must survive this one's end.
  if (instance == this) instance = nullptr;
  Dialog::OnDestroy();
}

Popup::~Popup() {
  if (instance == this) instance = nullptr;
}

void Popup::PrimePopup(engine::Vec3 pos, engine::GameObject* objRef, bool fUntriggerOnMovement) {
  Popup* p = instance;
  if (!p) return;
  // The flag stays set until the next opening, so priming A, then B, then A again still counts as
  // a change of object.
  if (objRef != p->m_objPrimed.get()) p->m_fPrimedAnotherObject = true;
  p->m_posPrimed = pos;
  p->m_objPrimed = objRef;
  p->m_fUntriggerOnMovementPrimed = fUntriggerOnMovement;
}

void Popup::OnPlayerMoved() {
  if (instance) instance->m_fPlayerMoved = true;
}

void Popup::OnPlayerExitTrigger() {
  if (!instance) return;
  instance->StartTimeout();
  // Without an object, the next opening for a real one is seen as a change and clears the old
  // page.
  instance->m_objRef = nullptr;
}

bool Popup::FIsScriptTriggered(const std::string& strScript) {
  Popup* p = instance;
  if (!p || !p->m_fTriggered) return false;
  // After its script has ended the bubble stays; it still belongs to that script.
  const std::string& script = p->m_context ? p->m_context->m_strScript : p->m_strScriptLast;
  return script == strScript;
}

void Popup::CloseAnyPopup() {
  if (instance) instance->ForceUntrigger();
}

void Popup::StartTimeout() { m_tLastEvent = ClockState::T(Clock::World); }

void Popup::OnTrigger() {
  engine::GameObject* primed = m_objPrimed.get();
  // Already open for the same object with its script still running: page, timers and background
  // are left as they are.
  if (m_fTriggered && !m_fPrimedAnotherObject && m_objRef.get() == primed && !m_fScriptExited) return;
  if (m_fPrimedAnotherObject || m_objRef.get() != primed || m_fScriptExited) {
    m_objRef = primed;
    // An ended script leaves its page on show, so it has to be cleared even when the same object
    // opens the bubble again.
    Depopulate();
  }
  m_fPrimedAnotherObject = false;
  m_fUntriggerOnMovement = m_fUntriggerOnMovementPrimed;
  m_fScriptExited = m_context && m_context->isExited;
  m_tTrigger = ClockState::T(Clock::World);
  HaltTimeout();

  // The background whose entry state matches the script's, else the first.
  if (!backgrounds.empty()) {
    // The search starts at 1 because entry 0 is the fallback; of several matching entries the
    // first is taken.
    size_t chosen = 0;
    std::string entry = m_context ? m_context->m_strStateEntryPoint.value_or("") : std::string();
    for (size_t i = 1; i < backgrounds.size(); ++i)
      if (backgrounds[i].entryPoint == entry) {
        chosen = i;
        break;
      }
    // Both sides of every look are switched off first, or the art of the previous background would
    // remain; UpdatePosition shows the side it needs.
    for (const Background& bg : backgrounds) {
      Show(bg.artLeftSide, false);
      Show(bg.artRightSide, false);
    }
    m_bgCur = backgrounds[chosen];
  }
  UpdatePosition(true);
  // Movement reported before the opening must not start the timeout.
  m_fPlayerMoved = false;
}

void Popup::OnUntrigger() {
  if (m_fTriggered) m_objRef = nullptr;
}

void Popup::OnPostRunScript() {
  // A page without options has nothing to wait for, so the script ends here while the bubble stays
  // open for reading.
  if (!hasOptions() && m_context) m_context->ForceExitScript();
  // The new text has to be laid out before placing, which depends on the bubble's size.
  engine::Canvas::ForceUpdateCanvases();
  UpdatePosition(true);
  if (!m_context || m_context->isExited) {
    m_fScriptExited = true;
    // The ended context belongs to its caller and goes with it; the bubble keeps its page.
    m_context = nullptr;
  }
}

void Popup::Update() {
  Dialog::Update();
  if (m_tLastEvent < 0 && gameObject().activeInHierarchy()) {
    // While the bubble has its object and was not primed for movement, steps are discarded and
    // only leaving the trigger starts the timeout. Otherwise the first step does.
    if (m_objRef.get() && !m_fUntriggerOnMovement)
      m_fPlayerMoved = false;
    else if (m_fPlayerMoved)
      StartTimeout();
  }
  if (m_tLastEvent >= 0 && m_fTriggered) {
    double t = ClockState::T(Clock::World);
    // Both limits must have passed. With a timeout of 0.25 and a minimum of 1, a bubble opened at
    // 10 and left at 10.5 closes just after 11, not at 10.75.
    if (t - m_tLastEvent > timeout && t - m_tTrigger > minShowTime) {
      EndDialog();
      HaltTimeout();
    }
  }
}

void Popup::LateUpdate() {
  if (m_fTriggered) UpdatePosition(false);
}

engine::Vec3 Popup::PosUIFromWorld(engine::Vec3 world) const {
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  if (!camera) camera = engine::Camera::main();
  engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
  // Without a camera or canvas the world point is returned unconverted.
  if (!camera || !canvas) return world;
  engine::Vec3 vp = camera->WorldToViewportPoint(world);
  engine::Vec2 size{0, 0};
  if (auto* rt = canvas->gameObject().GetComponent<engine::RectTransform>()) size = {rt->rect().width, rt->rect().height};
  // Viewport coordinates run from 0 to 1 and are shifted so the middle becomes 0. On an 800 by 600
  // canvas, (0.75, 0.5) becomes (200, 0).
  return canvas->transform().TransformPoint({(vp.x - 0.5f) * size.x, (vp.y - 0.5f) * size.y, 0});
}

void Popup::UpdatePosition(bool fFirstTime) {
  engine::Transform* parent = transform().parent();
  auto* rt = GetComponent<engine::RectTransform>();
  auto* ownLayout = GetComponent<engine::HorizontalOrVerticalLayoutGroup>();
  auto toParent = [&](engine::Vec3 world) { return parent ? parent->InverseTransformPoint(world) : world; };

  if (m_bgCur.headPositioning) {
    std::optional<engine::Vec3> player = WaaServices::Instance().PlayerPosition();
    if (!player) return;
    engine::Vec3 p = toParent(PosUIFromWorld({player->x, player->y + m_bgCur.yOffset, player->z}));
    // The slack keeps the bubble from flipping while the head is near the centre. With 10, a
    // bubble on the left stays there until p.x falls to -10, and one on the right until it exceeds
    // 10. The first placement has no side to keep and compares with 0.
    float threshold = fFirstTime ? 0 : (m_fUsingLeftBackground ? -sideSwitchSlack : sideSwitchSlack);
    // Right of the centre, the bubble hangs to the left of the head.
    m_fUsingLeftBackground = p.x > threshold;
    Show(m_bgCur.artLeftSide, m_fUsingLeftBackground);
    Show(m_bgCur.artRightSide, !m_fUsingLeftBackground);
    // Half the width plus the offset puts the near edge beside the head: with width 200, offset 15
    // and the head at 120, b is 115 and the centre lands at 5.
    float b = (rt ? rt->rect().width / 2 : 0) + static_cast<float>(m_bgCur.xOffset);
    float x = m_fUsingLeftBackground ? p.x - b : p.x + b;
    transform().SetLocalPosition({Snap(x), Snap(p.y), 0});
    if (ownLayout)
      ownLayout->SetChildAlignment(m_fUsingLeftBackground ? engine::TextAnchor::MiddleRight
                                                          : engine::TextAnchor::MiddleLeft);
  } else if (fFirstTime) {
    m_fUsingLeftBackground = true;
    Show(m_bgCur.artLeftSide, true);
    Show(m_bgCur.artRightSide, false);
    if (ownLayout) {
      ownLayout->SetChildAlignment(engine::TextAnchor::MiddleCenter);
      engine::LayoutMath::Padding pad = ownLayout->padding();
      pad.left = pad.right = 0;
      ownLayout->SetPadding(pad);
    }
    engine::Vec3 v = toParent(PosUIFromWorld(m_posPrimed));
    float w = 0, h = 0;
    if (transform().childCount() > 0)
      if (auto* first = transform().GetChild(0)->gameObject().GetComponent<engine::RectTransform>()) {
        w = first->rect().width;
        h = first->rect().height;
      }
    engine::Rect r{};
    if (auto* prt = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr) r = prt->rect();
    // Keeps the bubble inside its parent, taking the point as its bottom centre. In a parent from
    // -400 to 400, a bubble 200 wide wanted at 380 ends at 300. The outer max wins if the bubble
    // is too large, keeping its left and bottom limits.
    float x = std::max(r.x + w / 2, std::min(v.x, r.xMax() - w / 2));
    float y = std::max(r.y, std::min(v.y, r.yMax() - h));
    transform().SetLocalPosition({Snap(x), Snap(y), 0});
  }
  // Applied in both modes, since the padding depends on the side just chosen.
  if (engine::LayoutGroup* group = layoutGroupFinal.get())
    group->SetPadding(m_fUsingLeftBackground ? m_bgCur.paddingLeftSide : m_bgCur.paddingRightSide);
  if (engine::LayoutElement* le = layoutElementFinal.get()) {
    le->SetMinWidth(m_bgCur.minSize.x);
    le->SetMinHeight(m_bgCur.minSize.y);
  }
}

void Popup::Reflect(engine::Reflector& r) {
  Dialog::Reflect(r);
  r.Field("timeout", timeout);
  r.Field("minShowTime", minShowTime);
  r.Field("sideSwitchSlack", sideSwitchSlack);
  r.Ref("layoutElementFinal", layoutElementFinal);
  r.Ref("layoutGroupFinal", layoutGroupFinal);
  // OnTrigger copies the chosen entry, so a change to this list shows only after the next opening
  // that picks a background.
  r.List("backgrounds", backgrounds, [](engine::Reflector& r, Background& b) {
    r.Field("entryPoint", b.entryPoint);
    r.Ref("artLeftSide", b.artLeftSide);
    r.Struct("paddingLeftSide", b.paddingLeftSide, [](engine::Reflector& r, engine::LayoutMath::Padding& p) {
      r.Field("left", p.left);
      r.Field("right", p.right);
      r.Field("top", p.top);
      r.Field("bottom", p.bottom);
    });
    r.Ref("artRightSide", b.artRightSide);
    r.Struct("paddingRightSide", b.paddingRightSide, [](engine::Reflector& r, engine::LayoutMath::Padding& p) {
      r.Field("left", p.left);
      r.Field("right", p.right);
      r.Field("top", p.top);
      r.Field("bottom", p.bottom);
    });
    r.Field("headPositioning", b.headPositioning);
    r.Field("xOffset", b.xOffset);
    r.Field("yOffset", b.yOffset);
    r.Field("minSize", b.minSize);
  });
}
