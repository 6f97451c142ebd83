/*
 * Drives one body: a small state machine plays one requested animation or move at a time, while
 * tables of parts and props decide how the body looks. A request goes into a queue slot,
 * UpdateState takes it from Idle into Animate or MoveToPoint, and ChangeState does the leaving and
 * entering work, including the start and end of script events. While the world clock runs,
 * UpdateBody advances this machine and then lets a controller give commands if the body is idle.
 * InitBody must fill the part tables before sprites are replaced, since they hold the original
 * looks.
 */
#include "world/bodies/BodyBuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/sound/SoundPlayer.h"
#include "app/assets/SpriteLoader.h"
#include "data/text/CommaSplit.h"
#include "world/ExtensionMethodsAnimator.h"
#include "world/ExtensionMethodsHierarchy.h"
#include "data/records/MData.h"
#include "data/records/MItem.h"
#include "data/records/MParticleSystem.h"
#include "data/store/ModelManager.h"
#include "engine/Log.h"
#include "engine/anim/SpriteRigControl.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "render/RenderServices.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "world/DepthSortingElement.h"
#include "world/bodies/IBodyBuilderController.h"

namespace {

constexpr int MAX_SETTLE_UPDATES = 16;  // zero-time updates after a frame's step

// Accepts a number only if it fills the whole text between outer spaces and tabs: " 2.5" gives
// 2.5, while "2.5x" and blank text give nothing, and ParsePropInfo then tries them as an
// expression.
std::optional<float> ParseFloat(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  if (*first == '+') ++first;
  float value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

std::string NumText(float value) {
  char buf[32];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The keys of one kind of attachment in a record: the name, then the name followed by 1 to 9.
std::vector<std::string> AttachmentKeys(const char* name) {
  std::vector<std::string> keys{name};
  for (int i = 1; i <= 9; ++i) keys.push_back(std::string(name) + static_cast<char>('0' + i));
  return keys;
}

}  // namespace

BodyBuilder::BodyBuilder() = default;
BodyBuilder::~BodyBuilder() = default;

double BodyBuilder::WorldTime() { return ClockState::T(ClockState::Clock::World); }

const char* BodyBuilder::StateName(State state) {
  switch (state) {
    case State::Nil:
      return "Nil";
    case State::Idle:
      return "Idle";
    case State::ForcedIdle:
      return "ForcedIdle";
    case State::Animate:
      return "Animate";
    case State::MoveToPoint:
      return "MoveToPoint";
  }
  return "Nil";
}

// ----------------------------------------------------------------------------------------------
// Creation and the frame

void BodyBuilder::Awake() { InitBody(); }

void BodyBuilder::Update() { UpdateBody(); }

void BodyBuilder::OnDestroy() { m_events.ReportAll(); }

void BodyBuilder::InitBody() {
  engine::Animator* ator = GetComponentInChildren<engine::Animator>(true);
  m_ator.reset(ator);
  if (ator) {
    // The state found after this zero-time evaluation is remembered as the default, which
    // StartIdleAnimation returns to when no idle name is set.
    ator->Evaluate(0);
    m_aAp = ator->parameters();
    m_hvAnimatorDefaultState = ator->GetCurrentAnimatorStateInfo(0).shortNameHash;
  }
  UpdateState(0);
  FillPartTables();
}

// Records the look the template gave the parts, which later replacements fall back to for opacity
// and material. If two entries with renderers share a name, the later one wins here, whereas
// SprGetPart takes the first.
void BodyBuilder::FillPartTables() {
  m_mpRendStrName.clear();
  m_mpStrNamePd.clear();
  for (const BodyPart& part : bodyParts) {
    engine::SpriteRenderer* rend = part.spriteRenderer.get();
    if (!rend) continue;
    m_mpRendStrName[rend] = part.name;
    PartData pd;
    pd.sprend.reset(rend);
    pd.type = part.type;
    if (rend->sprite) pd.strSprite = rend->sprite->name();
    pd.gAlpha = pd.gAlphaOrig = rend->color.a;
    pd.matOrig = rend->material;
    m_mpStrNamePd[part.name] = pd;
  }
}

void BodyBuilder::UpdateBody() {
  if (ClockState::IsPaused(ClockState::Clock::World)) return;
  bool changed = UpdateState(ClockState::Dt(ClockState::Clock::World));
  // Lets the machine settle within the frame: Nil goes to Idle in one pass, and Idle to Animate in
  // the next if a request is queued. Zero time keeps a move from advancing twice, and the cap ends
  // states that keep changing.
  for (int i = 0; changed && i < MAX_SETTLE_UPDATES; ++i) changed = UpdateState(0);
  IBodyBuilderController* user = bodyctrlUser();
  IBodyBuilderController* script = bodyctrlScript();
  if (m_state == State::Idle) {
    if (script && script->FWantsActive(*this)) {
      if (user) user->UpdateInactive(*this);
      // Fetched again because the call just made may have replaced or destroyed the controller.
      if (IBodyBuilderController* s = bodyctrlScript()) s->UpdateActive(*this);
      // A teleport ordered by the controller has so far just entered MoveToPoint; this extra pass
      // carries it out in the same frame.
      UpdateState(0);
      return;
    }
    if (user && user->FWantsActive(*this)) {
      if (script) script->UpdateInactive(*this);
      if (IBodyBuilderController* u = bodyctrlUser()) u->UpdateActive(*this);
      UpdateState(0);
      return;
    }
  }
  if (user) user->UpdateInactive(*this);
  if (IBodyBuilderController* s = bodyctrlScript()) s->UpdateInactive(*this);
}

// A controller that is a component counts only while that component lives.
IBodyBuilderController* BodyBuilder::bodyctrlUser() const {
  // A controller that isn't a component comes back as stored, so whoever set it must clear it
  // before it dies.
  return !m_fCtrlUserIsComponent || m_refCtrlUser ? m_bodyctrlUser : nullptr;
}

void BodyBuilder::SetBodyctrlUser(IBodyBuilderController* ctrl) {
  m_bodyctrlUser = ctrl;
  auto* component = dynamic_cast<engine::Component*>(ctrl);
  // Remembered apart from the reference, because an empty reference alone can't tell a destroyed
  // component from a controller that was not a component.
  m_fCtrlUserIsComponent = component != nullptr;
  m_refCtrlUser.reset(component);
}

IBodyBuilderController* BodyBuilder::bodyctrlScript() const {
  return !m_fCtrlScriptIsComponent || m_refCtrlScript ? m_bodyctrlScript : nullptr;
}

void BodyBuilder::SetBodyctrlScript(IBodyBuilderController* ctrl) {
  m_bodyctrlScript = ctrl;
  auto* component = dynamic_cast<engine::Component*>(ctrl);
  m_fCtrlScriptIsComponent = component != nullptr;
  m_refCtrlScript.reset(component);
}

// ----------------------------------------------------------------------------------------------
// The state machine

bool BodyBuilder::UpdateState(float dt) {
  // One call takes at most one step, and the result tells whether the state differs afterwards,
  // which UpdateBody uses to decide on another pass.
  State before = m_state;
  switch (m_state) {
    case State::Nil:
    case State::ForcedIdle:
      ChangeState(State::Idle);
      break;
    case State::Idle:
      if (!m_areqQueued.IsNull())
        ChangeState(State::Animate);
      else if (!m_mreqQueued.IsNull())
        ChangeState(State::MoveToPoint);
      break;
    case State::Animate: {
      engine::Animator* ator = m_ator.get();
      if (m_areqCur.IsNull() || !ator) {
        ChangeState(State::Idle);
        break;
      }
      // Counts calls since Animate was entered, zero-time passes included. Until the count reaches
      // MAX_WAIT_FOR_ANIM_FRAMES the animation passes as playing, since the cross-fade just asked
      // for need not show in the animator yet.
      ++m_cFrameWaitForAnimToStart;
      bool playing = ator->GetCurrentAnimatorStateInfo(0).IsName(m_areqCur.strAnim) ||
                     ator->GetNextAnimatorStateInfo(0).IsName(m_areqCur.strAnim) ||
                     m_cFrameWaitForAnimToStart < MAX_WAIT_FOR_ANIM_FRAMES;
      // The animation is over once neither the current nor the next animator state bears its name.
      // One with an event is also cut off after MAX_QUEUED_ANIM_TIME, so a looping clip can't keep
      // its event open.
      if (!playing)
        ChangeState(State::Idle);
      else if (!m_areqCur.strEvent.empty() && WorldTime() - m_tState > MAX_QUEUED_ANIM_TIME)
        ChangeState(State::Idle);
      break;
    }
    case State::MoveToPoint:
      UpdateMove(dt);
      break;
  }
  return m_state != before;
}

void BodyBuilder::UpdateMove(float dt) {
  engine::Transform* root = rootTransform();
  engine::Vec3 pos = root->position();
  engine::Vec3 goal = m_mreqCur.posGoal;
  float distance = (goal - pos).Length();
  // An infinite step puts the goal within reach at once, so a teleport ends in a single pass even
  // with zero time.
  float step = m_mreqCur.isTeleport ? std::numeric_limits<float>::infinity() : m_mreqCur.speed * dt;
  if (distance <= step) {
    root->SetPosition(goal);
  } else if (distance > 1e-4f) {
    // Moves by the fraction of the way that the step covers. At speed 256 with dt 0.02 the step is
    // 5.12, so a goal 10 away gives 0.512 of the distance.
    root->SetPosition(pos + (goal - pos) * (step / distance));
  }
  // Compares with the position before the step, so the last step still turns the body. A goal at
  // the same x keeps the facing.
  if (goal.x != pos.x && !m_mreqCur.isTeleport && !fixedDirection) {
    for (const auto& c : root->gameObject().components())
      if (auto* facing = dynamic_cast<IBodyBuilderFacing*>(c.get())) {
        facing->FaceLeft(goal.x < pos.x);
        break;
      }
  }
  // The distance from before the step decides, in agreement with the snap to the goal above.
  // Leaving MoveToPoint ends the event and clears the walk flag.
  if (distance <= step) ChangeState(State::Idle);
}

void BodyBuilder::EndAnimEvent(const AnimRequest& areq) {
  if (!areq.strAnim.empty() && !areq.strEvent.empty()) m_events.End(areq.strEvent);
}

void BodyBuilder::EndMoveEvent(const MoveRequest& mreq) {
  if (!mreq.strEvent.empty()) m_events.End(mreq.strEvent);
}

// Cleans up the old state, then sets the new one, then does its entry work. Asking for the current
// state does nothing, so callers that want a fresh entry go through Nil first.
void BodyBuilder::ChangeState(State state) {
  if (state == m_state) return;
  if (m_state == State::MoveToPoint) {
    if (!m_mreqCur.IsNull()) {
      EndMoveEvent(m_mreqCur);
      m_mreqCur = MoveRequest::None();
    }
    SetAnimatorBool(AnimatorParams::WALK, false);
  }
  if (m_state == State::Animate) {
    EndAnimEvent(m_areqCur);
    m_areqCur = AnimRequest::None();
  }
  m_state = state;
  m_tState = WorldTime();
  engine::Animator* ator = m_ator.get();
  switch (state) {
    case State::Idle: {
      if (!ator) break;
      const std::string& idle = IdleAnimation();
      // Blends to the named idle only if the animator already counts as idle or sits in its
      // default state. Otherwise what is playing is left to the animator's own transitions, unless
      // an offset is waiting.
      if (!idle.empty() && (NAnimatorInt(AnimatorParams::IS_IDLE, 0) > 0 ||
                            ator->GetCurrentAnimatorStateInfo(0).shortNameHash == m_hvAnimatorDefaultState)) {
        StartIdleAnimation();
      } else if (m_gIdleOffset >= 0) {
        // Uses up the offset by restarting the current state at that point; -1 afterwards means
        // none is waiting.
        ator->Play(ator->GetCurrentAnimatorStateInfo(0).shortNameHash, 0, m_gIdleOffset);
        m_gIdleOffset = -1;
      }
      break;
    }
    case State::ForcedIdle:
      StartIdleAnimation();
      break;
    case State::Animate:
      m_cFrameWaitForAnimToStart = 0;
      if (!m_areqQueued.IsNull()) {
        EndAnimEvent(m_areqCur);
        m_areqCur = m_areqQueued;
        m_areqQueued = AnimRequest::None();
        StartAnimationByName(m_areqCur.strAnim, m_areqCur.fSnap);
        // Started on entry and ended by the leaving branch above, so that an interrupted animation
        // also closes its event.
        if (!m_areqCur.strEvent.empty()) m_events.Start(m_areqCur.strEvent);
      }
      break;
    case State::MoveToPoint:
      if (!m_mreqQueued.IsNull()) {
        EndMoveEvent(m_mreqCur);
        m_mreqCur = m_mreqQueued;
        m_mreqQueued = MoveRequest::None();
        if (!m_mreqCur.strEvent.empty()) m_events.Start(m_mreqCur.strEvent);
      }
      SetAnimatorBool(AnimatorParams::WALK, true);
      if (!m_mreqCur.strAnim.empty()) StartAnimationByName(m_mreqCur.strAnim, false);
      break;
    case State::Nil:
      break;
  }
}

bool BodyBuilder::FAnimatorHasState(const std::string& name) const {
  engine::Animator* ator = m_ator.get();
  return ator && !name.empty() && ator->layerCount() > 0 && ator->HasState(0, engine::Animator::StringToHash(name));
}

void BodyBuilder::StartAnimationByName(const std::string& name, bool snap) {
  if (!FAnimatorHasState(name)) return;
  StartAnimationByHash(engine::Animator::StringToHash(name), snap);
}

void BodyBuilder::StartAnimationByHash(int32_t hash, bool snap) {
  engine::Animator* ator = m_ator.get();
  if (!ator || ator->layerCount() == 0 || !ator->HasState(0, hash)) return;
  ator->CrossFade(hash, snap ? 0.0f : ANIM_CROSSFADE, 0);
}

const std::string& BodyBuilder::IdleAnimation() const {
  return m_strAnimIdleScript.empty() ? m_strAnimIdleData : m_strAnimIdleScript;
}

void BodyBuilder::StartIdleAnimation() {
  engine::Animator* ator = m_ator.get();
  if (!ator) return;
  const std::string& idle = IdleAnimation();
  int32_t hash = idle.empty() ? m_hvAnimatorDefaultState : engine::Animator::StringToHash(idle);
  // A waiting offset replaces the usual cross-fade and is spent even if the animator lacks the
  // state.
  if (m_gIdleOffset > 0) {
    if (ator->layerCount() > 0 && ator->HasState(0, hash)) ator->Play(hash, 0, m_gIdleOffset);
    m_gIdleOffset = -1;
    return;
  }
  // Within 0.05 of the last configuration or reset the idle snaps in, so a fresh body doesn't
  // visibly blend out of its start pose.
  StartAnimationByHash(hash, WorldTime() - m_tConfigured < 0.05);
}

// ----------------------------------------------------------------------------------------------
// Requests

std::string BodyBuilder::StrMoveToFailed(engine::Vec3 goal, State state) {
  // The message gives z divided by 1.5: a goal of (2, 0, 3) reads as (2, 2).
  return "MoveTo should have started a new move to (" + NumText(goal.x) + ", " + NumText(goal.z / 1.5f) +
         "), but failed. Current state: " + StateName(state);
}

std::string BodyBuilder::StrTeleportToFailed(engine::Vec3 goal, State state) {
  return "TeleportTo should have teleported to (" + NumText(goal.x) + ", " + NumText(goal.z / 1.5f) +
         "), but failed. Current state: " + StateName(state);
}

std::string BodyBuilder::StrTriggerAnimationFailed(const std::string& anim, State state) {
  return "FTryTriggerAnimation should have started a new animation to (" + anim + "), but failed. Current state: " +
         StateName(state);
}

bool BodyBuilder::FIsReadyForCommand() const {
  return m_state == State::Idle && m_areqQueued.IsNull() && m_mreqQueued.IsNull();
}

// Queues the move and runs one zero-time pass, which takes Idle to MoveToPoint and starts the
// event. The body itself moves in later updates, through UpdateMove.
void BodyBuilder::MoveTo(engine::Vec3 goal, float speed, const std::optional<std::string>& anim,
                         const std::optional<std::string>& event) {
  if (!FIsReadyForCommand()) {
    if (event && !event->empty()) ScriptQueue::HandleDelayExecution();
    return;
  }
  MoveRequest mreq;
  mreq.posGoal = goal;
  mreq.strEvent = event.value_or("");
  mreq.speed = speed > 0 ? speed : static_cast<float>(moveSpeed());
  mreq.strAnim = anim && !anim->empty() ? *anim : m_strAnimMove;
  m_mreqQueued = mreq;
  UpdateState(0);
  if (!m_mreqQueued.IsNull())
    engine::Log::Error(StrMoveToFailed(goal, m_state));
}

// Goes through MoveToPoint like a walk, so the position changes in the next pass of UpdateState,
// not in this call. A teleport carries no event, so waited says whether a busy body should delay
// the script.
void BodyBuilder::TeleportTo(engine::Vec3 goal, bool waited) {
  if (!FIsReadyForCommand()) {
    if (waited) ScriptQueue::HandleDelayExecution();
    return;
  }
  MoveRequest mreq;
  mreq.posGoal = goal;
  mreq.isTeleport = true;
  m_mreqQueued = mreq;
  UpdateState(0);
  if (!m_mreqQueued.IsNull())
    engine::Log::Error(StrTeleportToFailed(goal, m_state));
}

// The result tells whether the body has this animation, not whether it has started: a busy body
// also returns true, and without an event the request is then dropped.
bool BodyBuilder::FTryTriggerAnimation(const std::string& anim, const std::optional<std::string>& event, bool snap) {
  if (!FAnimatorHasState(anim)) return false;
  if (!FIsReadyForCommand()) {
    if (event && !event->empty()) ScriptQueue::HandleDelayExecution();
    return true;
  }
  m_areqQueued = AnimRequest{anim, event.value_or(""), snap};
  UpdateState(0);
  if (!m_areqQueued.IsNull())
    engine::Log::Error(StrTriggerAnimationFailed(anim, m_state));
  return true;
}

// Sets or, with no name, clears the script's idle, then brings the body to that idle. A bad name
// is refused before anything changes, so the body carries on as before.
bool BodyBuilder::FTryIdle(const std::optional<std::string>& anim) {
  std::string strAnim = anim.value_or("");
  if (strAnim != m_strAnimIdleScript) {
    if (!strAnim.empty()) {
      if (!m_ator) {
        MEvalContext::LogErrorStatic("can't trigger idle animation [" + strAnim + "] on [" + name() +
                                     "], there's no animator here!");
        return false;
      }
      if (!FAnimatorHasState(strAnim)) {
        MEvalContext::LogErrorStatic("can't find idle animation [" + strAnim + "] on [" + name() + "]");
        return false;
      }
    }
    m_strAnimIdleScript = strAnim;
  }
  m_areqQueued = AnimRequest::None();
  m_mreqQueued = MoveRequest::None();
  if (m_state == State::Idle && m_ator) {
    const std::string& idle = IdleAnimation();
    int32_t hash = idle.empty() ? m_hvAnimatorDefaultState : engine::Animator::StringToHash(idle);
    if (m_ator->GetCurrentAnimatorStateInfo(0).shortNameHash == hash) return true;
  }
  // Nil in between ends a running animation or move, and lets ForcedIdle be entered anew even if
  // it is the current state.
  ChangeState(State::Nil);
  ChangeState(State::ForcedIdle);
  return true;
}

void BodyBuilder::ResetAnimationState(bool waited) {
  if (waited && !FIsReadyForCommand()) {
    ScriptQueue::HandleDelayExecution();
    return;
  }
  // Done before Rebind, so that a running event ends and the walk flag is cleared first.
  ChangeState(State::Nil);
  if (engine::Animator* ator = m_ator.get()) ator->Rebind();
  // Makes StartIdleAnimation snap, as the time since configuration is then 0.
  m_tConfigured = WorldTime();
  ChangeState(State::ForcedIdle);
  UpdateState(0);
}

// Lets a clip report its event as done before the clip ends; the state stays Animate. A marker
// that comes while another clip is still the current one, such as during the blend in, is ignored.
void BodyBuilder::OnAnimationMarker() {
  engine::Animator* ator = m_ator.get();
  if (m_state != State::Animate || !ator) return;
  if (ator->GetCurrentAnimatorStateInfo(0).IsName(m_areqCur.strAnim)) EndAnimEvent(m_areqCur);
}

void BodyBuilder::SetAnimatorBool(const std::string& n, bool value) {
  ExtensionMethods::SetBoolSafe(m_ator.get(), n, value, &m_aAp);
}
void BodyBuilder::SetAnimatorInt(const std::string& n, int32_t value) {
  ExtensionMethods::SetIntegerSafe(m_ator.get(), n, value, &m_aAp);
}
void BodyBuilder::SetAnimatorTrigger(const std::string& n) { ExtensionMethods::SetTriggerSafe(m_ator.get(), n, &m_aAp); }
bool BodyBuilder::FAnimatorBool(const std::string& n, bool def) const {
  return ExtensionMethods::GetBoolSafe(m_ator.get(), n, def, &m_aAp);
}
int32_t BodyBuilder::NAnimatorInt(const std::string& n, int32_t def) const {
  return ExtensionMethods::GetIntegerSafe(m_ator.get(), n, def, &m_aAp);
}

int32_t BodyBuilder::moveSpeed() const {
  int32_t speed = NAnimatorInt(AnimatorParams::MOVE_SPEED, 0);
  return speed > 0 ? speed : defaultMoveSpeed;
}

// ----------------------------------------------------------------------------------------------
// Configuration and parts

void BodyBuilder::ConfigureFromData(MData* data) {
  m_tConfigured = WorldTime();
  if (!data) return;
  keepDefaultSprites = data->GetBool("defaultsprites", keepDefaultSprites);
  for (const BodyPart& part : bodyParts) {
    std::string sprite = data->GetStr(part.name);
    // With default sprites kept, a part the record doesn't name keeps its picture; without them
    // the empty name clears it.
    if (keepDefaultSprites && sprite.empty()) continue;
    ReplaceBodyPartWithSprite(part.name, sprite, -1, false);
  }
  for (const auto& ref : optionalParts)
    if (engine::GameObject* go = ref.get()) go->SetActive(data->GetBool(go->name(), false));
  // The old record's attachments go first, or those the new record doesn't name would stay. The
  // prefix keeps them apart from props that items bring.
  RemoveProps(CONFIG_PROP_PREFIX);
  AddPropsFromData(data, &transform(), CONFIG_PROP_PREFIX);
  m_gIdleOffset = data->GetFloat("animoffset", -1);
  // Offsets run from 0 to 1, with -1 for none: 0.4 is kept and 1.5 becomes -1.
  if (m_gIdleOffset > 1) m_gIdleOffset = -1;
  m_strAnimIdleData = data->GetStr("idle");
  m_strAnimMove = data->GetStr("move");
  defaultMoveSpeed = data->GetInt("movespeed", defaultMoveSpeed);
  fixedDirection = data->GetBool("fixeddirection", false);
  auto material = ElVibratoMaterial();
  // Stays false if there is no material to show. It must be set before ApplyPartMaterial runs,
  // which reads it.
  m_fElvib = data->GetBool("elvibrato", false) && material;
  if (m_fElvib) ApplyElVibrato(rootTransform()->gameObject(), material);
  // A body that no longer trembles gives its parts their own materials back, but for pictures
  // that bring the look themselves.
  if (!m_fElvib)
    for (auto& [n, pd] : m_mpStrNamePd) ApplyPartMaterial(pd, pd.fElvib);
  // Passing through Nil ends what the body was doing and makes it enter Idle afresh with the new
  // idle name and offset.
  ChangeState(State::Nil);
  UpdateState(0);
}

std::shared_ptr<const engine::Material> BodyBuilder::ElVibratoMaterial() {
  if (!Gulchward::instance || !Gulchward::instance->elVibratoMaterial || Gulchward::instance->elVibratoMaterial->empty())
    return nullptr;
  // One material for every body, loaded once per name.
  static std::string s_strName;
  static std::shared_ptr<const engine::Material> s_material;
  const std::string& name = *Gulchward::instance->elVibratoMaterial;
  // Loads again when the name has changed or the last load gave nothing.
  if (!s_material || s_strName != name) {
    s_material = engine::Material::Load(name);
    s_strName = name;
  }
  return s_material;
}

void BodyBuilder::ApplyElVibrato(engine::GameObject& object, const std::shared_ptr<const engine::Material>& material) {
  if (!material) return;
  for (engine::SpriteRenderer* rend : object.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
    if (!rend->sprite) continue;
    std::string layer = rend->sortingLayerName();
    if (layer == "controls" || layer == "bones") continue;
    if (rend->GetComponent<engine::SpriteRigControl>()) continue;
    rend->material = material;
  }
}

void BodyBuilder::ApplyPartMaterial(PartData& pd, bool elVibrato) {
  engine::SpriteRenderer* rend = pd.sprend.get();
  if (!rend) return;
  // Either the picture or the whole body may ask for the look. If the material can't be had, the
  // part gets its recorded original back.
  auto material = (elVibrato || m_fElvib) ? ElVibratoMaterial() : nullptr;
  rend->material = material ? material : pd.matOrig;
}

// Returns true if the part changed. False covers both an unknown part and a repeated request, so
// ReplaceBodyPartWithItem leaves the props alone in both cases.
bool BodyBuilder::FTryReplaceBodyPartInternal(const std::string& partName, const std::optional<std::string>& itemId,
                                              const std::optional<std::string>& spriteName, float alpha,
                                              bool elVibrato) {
  auto it = m_mpStrNamePd.find(partName);
  if (it == m_mpStrNamePd.end()) {
    MEvalContext::LogErrorStatic("Tried to replace part [" + partName + "] on body [" + name() + "] with sprite [" +
                                 spriteName.value_or("") + "], but that body doesn't have that part!");
    return false;
  }
  PartData pd = it->second;
  // A negative alpha restores the template's opacity, not the last one set.
  float gAlpha = alpha >= 0 ? alpha : pd.gAlphaOrig;
  // Empty names become no value, so that "" and a missing name compare as equal below.
  std::optional<std::string> sprite = spriteName && !spriteName->empty() ? spriteName : std::nullopt;
  std::optional<std::string> item = itemId && !itemId->empty() ? itemId : std::nullopt;
  if (pd.strItem == item && pd.strSprite == sprite && pd.gAlpha == gAlpha) return false;
  pd.strItem = item;
  pd.strSprite = sprite;
  pd.gAlpha = gAlpha;
  pd.fElvib = elVibrato;
  if (engine::SpriteRenderer* rend = pd.sprend.get()) {
    if (!sprite) {
      rend->sprite = nullptr;
    } else if (!rend->sprite || rend->sprite->name() != *sprite) {
      auto loaded = pd.type == PartType::MeleeWeapon ? SpriteLoader::SpriteMeleeWeaponForName(sprite, -1)
                                                     : SpriteLoader::SpriteCenteredForName(sprite, -1);
      if (loaded) {
        // A copy, so that naming it after the full name leaves the loader's cached sprite alone.
        auto named = std::make_shared<engine::Sprite>(*loaded);
        named->setName(*sprite);
        rend->sprite = std::move(named);
      } else {
        // The requested name stays recorded in the table even when no sprite was found, so asking
        // again for the same thing doesn't load again.
        rend->sprite = nullptr;
      }
    }
    // The tint follows the new opacity at once, also when the picture stays the same.
    rend->color.a = m_uAlpha * pd.gAlpha;
    // The el-vibrato look comes and goes with the picture that asks for it.
    ApplyPartMaterial(pd, elVibrato);
  }
  it->second = pd;
  return true;
}

void BodyBuilder::ReplaceBodyPartWithItem(const std::string& partName, const std::string& itemId) {
  ReplaceBodyPartWithItem(partName, itemId.empty() ? nullptr : ModelManager::GetItem(itemId));
}

// A null item empties the part and removes its props. Props are rebuilt only if the part changed,
// and their keys begin with the part name, which is how RemoveProps finds the old ones.
void BodyBuilder::ReplaceBodyPartWithItem(const std::string& partName, MItem* item) {
  if (partName.empty()) return;
  bool changed = item ? FTryReplaceBodyPartInternal(partName, item->id, item->GetString("sprite"),
                                                    item->GetFloat("alpha", -1), item->GetBool("elvibrato", false))
                      : FTryReplaceBodyPartInternal(partName, std::nullopt, std::nullopt, -1, false);
  auto it = m_mpStrNamePd.find(partName);
  if (!changed || it == m_mpStrNamePd.end()) return;
  RemoveProps(partName);
  engine::SpriteRenderer* rend = it->second.sprend.get();
  if (item) AddPropsFromData(item, rend ? &rend->transform() : nullptr, partName);
}

const BodyBuilder::PartData* BodyBuilder::PartDataFor(const std::string& n) const {
  auto it = m_mpStrNamePd.find(n);
  return it == m_mpStrNamePd.end() ? nullptr : &it->second;
}

engine::SpriteRenderer* BodyBuilder::SprGetPart(const std::string& n) const {
  for (const BodyPart& part : bodyParts)
    if (part.name == n) return part.spriteRenderer.get();
  return nullptr;
}

engine::Transform* BodyBuilder::headTransform() const {
  engine::SpriteRenderer* head = SprGetPart("head");
  return head ? &head->transform() : nullptr;
}

// Doesn't return null: an unknown part or one without a renderer logs an error and gives the
// body's own transform. The name "root" means that transform too, which can differ from what
// rootTransform returns.
engine::Transform* BodyBuilder::XfmFromPart(const std::string& n) {
  if (n.empty() || n == "root") return &transform();
  const BodyPart* found = nullptr;
  for (const BodyPart& part : bodyParts)
    if (part.name == n) {
      found = &part;
      break;
    }
  if (!found) {
    MEvalContext::LogErrorStatic("bodybuilder [" + name() + "] doesn't have a part named [" + n + "].");
    return &transform();
  }
  if (!found->spriteRenderer) {
    MEvalContext::LogErrorStatic("bodybuilder [" + name() + "] has the part name [" + n +
                                 "] listed, but the sprite renderer is missing.");
    return &transform();
  }
  return &found->spriteRenderer->transform();
}

engine::Transform* BodyBuilder::rootTransform() const {
  engine::Transform* root = m_xfmRoot.get();
  return root ? root : &transform();
}

void BodyBuilder::SetAlpha(float value) {
  if (value == m_uAlpha) return;
  m_uAlpha = value;
  for (engine::SpriteRenderer* rend : GetComponentsInChildren<engine::SpriteRenderer>(true)) {
    auto it = m_mpRendStrName.find(rend);
    // Starts from the body's opacity and multiplies in the part's own: 0.5 for the body and 0.8
    // for the part give 0.4. Renderers outside the part table, such as those of props, get the
    // body's value alone.
    float a = m_uAlpha;
    if (it != m_mpRendStrName.end())
      if (auto pd = m_mpStrNamePd.find(it->second); pd != m_mpStrNamePd.end()) a *= pd->second.gAlpha;
    rend->color.a = a;
  }
  for (engine::MeshRenderer* mesh : GetComponentsInChildren<engine::MeshRenderer>(true)) mesh->color.a = m_uAlpha;
}

// A set target wins. Otherwise the mean position of the parts that show a sprite is used: parts at
// x 0, 2 and 4 give 2. With no such part, the body's position avoids a division by zero.
engine::Vec3 BodyBuilder::PosProjectileTarget() const {
  if (engine::Transform* target = projectileTarget.get()) return target->position();
  engine::Vec3 sum;
  int count = 0;
  for (const auto& [n, pd] : m_mpStrNamePd)
    if (engine::SpriteRenderer* rend = pd.sprend.get(); rend && rend->sprite) {
      sum += rend->transform().position();
      ++count;
    }
  return count > 0 ? sum / static_cast<float>(count) : transform().position();
}

engine::Vec3 BodyBuilder::PosProjectileSource(const std::optional<std::string>& partName, engine::Vec3 offset) {
  return PosFromSpriteAndOffset(partName.value_or("fronthand"), offset);
}

engine::Vec3 BodyBuilder::PosFromSpriteAndOffset(const std::string& partName, engine::Vec3 offset) {
  // The offset is in the part's local space, so it turns and scales with the part.
  return XfmFromPart(partName)->TransformPoint(offset);
}

// ----------------------------------------------------------------------------------------------
// Attachments

BodyBuilder::PropInfo BodyBuilder::ParsePropInfo(const std::string& text, float zDefault) {
  // The text reads asset, optional part, x, y, z, rotation, and may stop after any piece. So
  // "lantern,head,1,2" hangs a lantern on the head at x 1 and y 2 and keeps zDefault, provided the
  // body has a part named head.
  PropInfo info;
  info.pos = {0, 0, zDefault};
  std::vector<std::string> pieces;
  for (std::string_view piece : CommaPieces(text)) pieces.emplace_back(piece);
  info.asset = pieces[0];
  size_t i = 1;
  // A number is taken as x, even if a part has such a name, and so is an unknown name, which then
  // goes to the expression evaluator.
  if (i < pieces.size() && !ParseFloat(pieces[i]) && m_mpStrNamePd.contains(pieces[i])) {
    info.part = pieces[i];
    if (engine::SpriteRenderer* rend = m_mpStrNamePd[pieces[i]].sprend.get()) info.xfmPart = &rend->transform();
    ++i;
  }
  float* offsets[3] = {&info.pos.x, &info.pos.y, &info.pos.z};
  for (float* offset : offsets) {
    if (i >= pieces.size()) break;
    auto value = ParseFloat(pieces[i]);
    *offset = value ? *value : static_cast<float>(MExpression::Evaluate(pieces[i]));
    ++i;
  }
  if (i < pieces.size()) info.rotation = static_cast<float>(MExpression::Evaluate(pieces[i]));
  return info;
}

engine::GameObject* BodyBuilder::GobjProp(const std::string& key) const {
  auto it = m_mpStrGobjProp.find(key);
  return it == m_mpStrGobjProp.end() ? nullptr : it->second.get();
}

void BodyBuilder::AddProp(const std::string& key, const std::string& text) {
  AddPropFromText(key, text, &transform(), std::nullopt);
}

void BodyBuilder::AddDecal(const std::string& key, const std::string& text) {
  AddDecalFromText(key, text, &transform(), std::nullopt);
}

void BodyBuilder::RemoveProp(const std::string& key) {
  auto it = m_mpStrGobjProp.find(key);
  if (it == m_mpStrGobjProp.end()) return;
  if (engine::GameObject* go = it->second.get()) engine::Destroy(go);
  m_mpStrGobjProp.erase(it);
}

void BodyBuilder::RemoveProps(const std::string& prefix) {
  // Keys are gathered first because RemoveProp erases from the map, which would break a loop
  // running over it.
  std::vector<std::string> keys;
  for (const auto& [key, go] : m_mpStrGobjProp)
    if (StartsWith(key, prefix)) keys.push_back(key);
  for (const std::string& key : keys) RemoveProp(key);
}

void BodyBuilder::AddParticleEmitter(const std::string& key, const std::string& text, bool oneShot) {
  // With no default parent, an emitter whose text names no part stands free in the world at the
  // body's position plus its offset and isn't kept under the key.
  AddEmitterFromText(key, text, nullptr, std::nullopt, oneShot);
}

void BodyBuilder::AddPropsFromData(MData* data, engine::Transform* defaultParent,
                                   const std::optional<std::string>& prefix) {
  if (!data) return;
  static const std::vector<std::string> emitters = AttachmentKeys("emitter");
  static const std::vector<std::string> props = AttachmentKeys("prop");
  static const std::vector<std::string> decals = AttachmentKeys("decal");
  for (const std::string& key : emitters)
    if (auto text = data->GetString(key); text && !text->empty())
      AddEmitterFromText(key, *text, defaultParent, prefix, false);
  for (const std::string& key : props)
    if (auto text = data->GetString(key); text && !text->empty()) AddPropFromText(key, *text, defaultParent, prefix);
  for (const std::string& key : decals)
    if (auto text = data->GetString(key); text && !text->empty()) AddDecalFromText(key, *text, defaultParent, prefix);
}

void BodyBuilder::AddPropFromText(const std::string& key, const std::string& text, engine::Transform* defaultParent,
                                  const std::optional<std::string>& prefix) {
  PropInfo info = ParsePropInfo(text, 0);
  if (info.asset.empty()) return;
  auto tmpl = PrefabLoader::Load("prefabs/" + info.asset);
  if (!tmpl) return;
  // The prefix marks who brought the prop: part "fronthand" and key "prop2" give "fronthandprop2",
  // which RemoveProps finds by the part name.
  std::string fullKey = prefix ? *prefix + key : key;
  engine::GameObject* go = engine::Instantiate(*tmpl, nullptr);
  if (!go) return;
  go->SetName(fullKey);
  if (m_fElvib) ApplyElVibrato(*go, ElVibratoMaterial());
  PlaceProp(fullKey, *go, info, info.xfmPart ? info.xfmPart : defaultParent);
}

void BodyBuilder::AddDecalFromText(const std::string& key, const std::string& text, engine::Transform* defaultParent,
                                   const std::optional<std::string>& prefix) {
  PropInfo info = ParsePropInfo(text, DEFAULT_FLATSTUFF_Z_OFFSET);
  if (info.asset.empty()) return;
  auto sprite = SpriteLoader::SpriteCenterBottomForName(info.asset, -1);
  if (!sprite) return;
  engine::GameObject* go = engine::GameObject::Create(key);
  auto* rend = go->AddComponent<engine::SpriteRenderer>();
  rend->sprite = sprite;
  if (m_fElvib) rend->material = ElVibratoMaterial();
  std::string fullKey = prefix ? *prefix + key : key;
  // Without a named part the decal is shifted by xCenter: x 1 and xCenter 0.5 give 1.5.
  if (!info.part) info.pos.x += xCenter;
  PlaceProp(fullKey, *go, info, info.xfmPart ? info.xfmPart : defaultParent);
}

void BodyBuilder::PlaceProp(const std::string& key, engine::GameObject& object, const PropInfo& info,
                            engine::Transform* parent) {
  // An older object under this key is destroyed before its entry is overwritten, or it would stay
  // in the scene with nothing to remove it by.
  RemoveProp(key);
  object.transform().SetParent(parent, false);
  object.transform().SetLocalPosition(info.pos);
  // Adds to the rotation the object came with instead of replacing it.
  object.transform().SetLocalRotation(object.transform().localRotation() * engine::Quat::Euler(0, 0, info.rotation));
  if (!object.GetComponentInChildren<DepthSortingElement>(true))
    object.AddComponent<DepthSortingElement>()->depthGroup = DepthSortingElement::DepthGroup::Elements;
  m_mpStrGobjProp[key].reset(&object);
  // A prop added while the body is faded takes on the body's current opacity.
  ExtensionMethods::SetAlpha(&object, m_uAlpha);
}

void BodyBuilder::AddEmitterFromText(const std::string& key, const std::string& text, engine::Transform* defaultParent,
                                     const std::optional<std::string>& prefix, bool oneShot) {
  PropInfo info = ParsePropInfo(text, DEFAULT_FLATSTUFF_Z_OFFSET);
  if (info.asset.empty()) return;
  std::string fullKey = prefix ? *prefix + key : key;
  engine::GameObject* go = nullptr;
  const bool fRecord = ModelManager::GetPsys(info.asset) != nullptr;
  if (MParticleSystem* psys = ModelManager::GetPsys(info.asset)) {
    if (psys->isBeam()) return;
    // The sprite particle emitter that the record configures belongs to the effects; the object
    // that carries it is placed and kept here.
    go = engine::GameObject::Create(fullKey);
  } else {
    auto tmpl = PrefabLoader::Load("prefabs/" + info.asset);
    if (!tmpl) return;
    go = engine::Instantiate(*tmpl, nullptr);
    if (!go) return;
  }
  go->SetName(fullKey);
  engine::Transform* parent = info.xfmPart ? info.xfmPart : defaultParent;
  engine::Transform& xfm = go->transform();
  // Joining the parent with the world placement kept can change the local scale, so the old scale
  // is put back. If the join turned x negative, as under a mirrored parent, the sign stays: (1, 1,
  // 1) becomes (-1, 1, 1).
  engine::Vec3 scaleBefore = xfm.localScale();
  if (parent) xfm.SetParent(parent, true);
  xfm.SetLocalRotation(engine::Quat::Euler(0, 0, info.rotation));
  if (xfm.localScale().x < 0) xfm.SetLocalScale({-scaleBefore.x, scaleBefore.y, scaleBefore.z});
  else xfm.SetLocalScale(scaleBefore);
  // A free emitter takes the body's position once and doesn't follow it afterwards; a parented one
  // moves with its parent.
  if (!parent)
    xfm.SetPosition(transform().position() + info.pos);
  else
    xfm.SetLocalPosition(info.pos);
  auto* dse = go->AddComponent<DepthSortingElement>();
  dse->depthGroup = DepthSortingElement::DepthGroup::Elements;
  dse->alwaysUpdate = true;
  if (fRecord) RenderServices::Instance().StartSpriteParticle(*go, info.asset, oneShot);
  if (!parent || oneShot) return;  // left to end by itself, not kept under the key
  // Clears the key before the new object is stored; the other way round it would destroy the new
  // one.
  RemoveProp(fullKey);
  m_mpStrGobjProp[fullKey].reset(go);
}

void BodyBuilder::AddSound(const std::string& soundName, engine::Vec3 worldPosition, float range, float volume) {
  engine::AudioSourceComponent* asrc = SoundPlayer::instance()->AsrcGetPositional(soundName, range);
  if (!asrc) return;
  // The parent comes first, because setting it afterwards would shift the world position. The
  // source then follows the body and loops; no key is kept for it, so RemoveProp can't stop it.
  asrc->transform().SetParent(&transform(), false);
  asrc->transform().SetPosition(worldPosition);
  asrc->source.volume = volume;
  asrc->source.loop = true;
  asrc->Play();
}

// ----------------------------------------------------------------------------------------------
// Template fields

void BodyBuilder::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  // The strings are the field names that templates are read by, so renaming a member must leave
  // them unchanged. Ref is for links to objects and Field for plain values.
  r.List("bodyParts", bodyParts, [](engine::Reflector& r, BodyPart& p) {
    r.Field("name", p.name);
    r.Ref("spriteRenderer", p.spriteRenderer);
    r.Field("type", p.type);
  });
  r.Ref("optionalParts", optionalParts);
  r.Field("defaultMoveSpeed", defaultMoveSpeed);
  r.Ref("projectileTarget", projectileTarget);
  r.Field("keepDefaultSprites", keepDefaultSprites);
  r.Field("fixedDirection", fixedDirection);
  r.Field("xCenter", xCenter);
}
