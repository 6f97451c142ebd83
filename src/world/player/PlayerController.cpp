/*
 * Moves the player through an area with a small state machine. Move requests and held keys are the
 * input; each frame the transitions turn them into a state and a displacement, which is limited to
 * the mesh and the area, applied to the transform and written to the player record. With a body,
 * the body's calls to UpdateActive and UpdateInactive drive this; without one, Update takes the
 * step itself. Requests are only stored when made and are consumed on a later step. Trigger
 * volumes start element scripts, and the last one started is remembered until the player leaves
 * its bounds.
 */
#include "world/player/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "engine/anim/SpriteRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "render/RenderServices.h"
#include "script/ScriptContext.h"
#include "ui/DialogServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "world/paths/PathMesh.h"
#include "world/paths/Pathing.h"
#include "world/player/BodyBuilderPlayer.h"

using engine::Vec3;

namespace {

using Window = DialogServices::Window;

// The constant exists for its initialiser, which registers the reset during static initialisation,
// so that a reset leaves no pointer to a controller of the earlier run.
const bool s_registeredReset = engine::Resets::Register([] { PlayerController::instance = nullptr; });

// What the controller reads of an element, in one place.
const std::string* ElementScript(Element& element) {
  // A missing and an empty script both give null. Otherwise the pointer leads into the element's
  // own string, so it holds only while that script is left unchanged.
  const std::optional<std::string>& script = element.script;
  return script && !script->empty() ? &*script : nullptr;
}
MData* ElementRecord(Element& element) { return element.element(); }
engine::Collider* ElementTrigger(Element& element) { return element.trigger(); }

// Compares footprints on the ground and ignores height; boxes that only touch at an edge still
// count as overlapping.
bool OverlapXz(const engine::Bounds& b, Vec3 min, Vec3 max) {
  Vec3 lo = b.min(), hi = b.max();
  return lo.x <= max.x && hi.x >= min.x && lo.z <= max.z && hi.z >= min.z;
}

}  // namespace

PlayerController::PlayerController() = default;
PlayerController::~PlayerController() = default;

const char* PlayerController::StateName(State state) {
  switch (state) {
    case State::Nil: return "Nil";
    case State::AutoIdle: return "AutoIdle";
    case State::Stand: return "Stand";
    case State::Walk: return "Walk";
    case State::PathFind: return "PathFind";
    case State::PathWalk: return "PathWalk";
    case State::Hidden: return "Hidden";
  }
  return "Nil";
}

float PlayerController::Dt() { return ClockState::Dt(ClockState::Clock::World); }
double PlayerController::Now() { return ClockState::T(ClockState::Clock::World); }

void PlayerController::Reflect(engine::Reflector& r) {
  r.Field("verticalSpeedMultiplier", verticalSpeedMultiplier);
  r.Field("playerSize", playerSize);
  r.Field("lanternPrefab", lanternPrefab);
  r.Field("defaultHatSprite", defaultHatSprite);
  r.Ref("objectTrigger", objectTrigger);
}

// ----------------------------------------------------------------------------------------------
// Creation

void PlayerController::Awake() {
  instance = this;
  WaaPlayer::Set(this);
  m_rig.reset(GetComponentInChildren<engine::SpriteRig>(true));
  m_bodybuilder.reset(GetComponentInChildren<BodyBuilderPlayer>(true));
  m_collider.reset(GetComponent<engine::Collider>());
}

void PlayerController::Start() {
  if (BodyBuilderPlayer* body = m_bodybuilder.get()) {
    body->SetBodyctrlUser(this);
    body->SetRootTransform(&transform());
  }
  UpdateTilt();
}

void PlayerController::OnDestroy() {
  // A newer controller may already have taken these pointers in its Awake, so each is cleared only
  // if it still names this one.
  if (instance == this) instance = nullptr;
  if (WaaPlayer::instance() == this) WaaPlayer::Set(nullptr);
}

// ----------------------------------------------------------------------------------------------
// Reads and small operations

BodyBuilderPlayer* PlayerController::bodybuilder() const { return m_bodybuilder.get(); }

BodyBuilder* PlayerController::Body() { return m_bodybuilder.get(); }

float PlayerController::playerSpeed() const {
  if (BodyBuilderPlayer* body = m_bodybuilder.get()) return static_cast<float>(body->moveSpeed());
  return SPEED_WITHOUT_BODY;
}

bool PlayerController::facingRight() const {
  // With a rig the flip flag decides and the scale is ignored; the scale's sign counts only when
  // there is no rig. The Face methods change the flag alone, so without a rig they do nothing.
  if (engine::SpriteRig* rig = m_rig.get()) return !rig->flip;
  return transform().localScale().x > 0;
}

void PlayerController::FaceRight() {
  if (engine::SpriteRig* rig = m_rig.get()) {
    rig->flip = false;
    UpdateDataPosition();
  }
}

void PlayerController::FaceLeft() {
  if (engine::SpriteRig* rig = m_rig.get()) {
    rig->flip = true;
    UpdateDataPosition();
  }
}

void PlayerController::FaceLeft(bool fLeft) {
  if (fLeft)
    FaceLeft();
  else
    FaceRight();
}

void PlayerController::UpdateDataPosition() {
  MPlayer& player = MPlayer::instance();
  Vec3 pos = transform().position();
  player.x(static_cast<int32_t>(std::trunc(pos.x)));
  // The record holds whole numbers cut toward zero, with depth on its own scale: a world z of 100
  // gives 66.67 and is stored as 66.
  player.z(static_cast<int32_t>(std::trunc(pos.z / YZ_TO_WORLD_Z)));
  player.facingRight(facingRight());
}

void PlayerController::UpdateTilt() {
  float tilt = Waa::instance ? Waa::instance->cameraTilt : 12;
  engine::SpriteRig* rig = m_rig.get();
  engine::Transform& xfm = rig ? rig->transform() : transform();
  // A mirrored rig gets the opposite angle, so the default of 12 becomes -12. The other two angles
  // are kept.
  if (rig && rig->mirrored()) tilt = -tilt;
  Vec3 e = xfm.localEulerAngles();
  xfm.SetLocalEulerAngles({tilt, e.y, e.z});
}

Vec3 PlayerController::Position() { return transform().position(); }

void PlayerController::SetPosition(const Vec3& pos) { transform().SetPosition(pos); }

void PlayerController::OnWaaLoaded(MWaa* waa) {
  UpdateTilt();
  if (!waa || !Waa::instance) return;
  float x = transform().position().x;
  // The player turns to the farther edge, that is, into the area. With edges at -400 and 400 and x
  // at -350, the left edge is 50 away and the right one 750, so the player faces right; an exact
  // tie faces left.
  if (x - Waa::instance->leftEdge < Waa::instance->rightEdge - x)
    FaceRight();
  else
    FaceLeft();
}

void PlayerController::RequestMoveToElement(Element& element) {
  m_posMoveRequested = element.PosApproach(transform().position(), engine::Vec2{1, 1});
  m_elementMoveRequested.reset(&element);
  m_fMoveRequested = true;
}

void PlayerController::RequestMoveToPoint(const Vec3& pos) {
  m_posMoveRequested = pos;
  m_fMoveRequested = true;
}

void PlayerController::CancelMoveRequest() { DropMoveRequest(); }

void PlayerController::DropMoveRequest() {
  m_fMoveRequested = false;
  m_elementMoveRequested.reset();
}

void PlayerController::RequestFace(const std::string& expression, float dT) {
  if (BodyBuilderPlayer* body = m_bodybuilder.get()) body->RequestFace(expression, dT);
}

bool PlayerController::FWantsActive(BodyBuilder&) { return true; }

// ----------------------------------------------------------------------------------------------
// States

void PlayerController::SetState(State state) {
  // Asking for the current state runs neither exit nor entry code, so callers may repeat a request
  // each frame without resetting a route or notifying the dialogs again.
  if (state == m_state) return;
  ExitState(m_state);
  m_state = state;
  EnterState(state);
}

void PlayerController::EnterState(State state) {
  switch (state) {
    case State::AutoIdle:
      DropMoveRequest();
      break;
    case State::PathFind: {
      m_path = Pathing::instance().PathFind(transform().position(), m_posPathFindTarget, 2);
      if (m_path) {
        float length = 0;
        // The length is measured again with LegLength, because FGetPathWalkTarget compares it with
        // a distance counted in the same speed-adjusted units.
        for (size_t i = 1; i < m_path->points.size(); ++i) length += LegLength(m_path->points[i - 1], m_path->points[i]);
        m_path->length = length;
      }
      break;
    }
    case State::PathWalk:
      m_gPathWalk = 0;
      break;
    case State::Hidden:
      if (BodyBuilderPlayer* body = m_bodybuilder.get()) body->gameObject().SetActive(false);
      break;
    default:
      break;
  }
}

void PlayerController::ExitState(State state) {
  switch (state) {
    case State::AutoIdle:
      // Requests are dropped on entry and again on exit, so a click made while the player idles is
      // not carried out once idling ends.
      DropMoveRequest();
      break;
    case State::Stand:
      DialogServices::Instance().OnPlayerMoved();
      break;
    case State::PathWalk:
      m_path.reset();
      m_elementPathFindTarget.reset();
      break;
    case State::Hidden:
      if (BodyBuilderPlayer* body = m_bodybuilder.get()) body->gameObject().SetActive(true);
      break;
    default:
      break;
  }
}

void PlayerController::Update() {
  if (ClockState::IsPaused(ClockState::Clock::World)) return;
  // Hiding is decided here and not in RunTransitions, which never leaves Hidden. When the area
  // stops hiding the player, the state restarts from AutoIdle and the next step picks what
  // follows.
  if (Waa::instance && Waa::instance->hidePlayer())
    SetState(State::Hidden);
  else if (m_state == State::Hidden)
    SetState(State::AutoIdle);
  // Without a body nothing calls the controller's slots: it drives itself.
  if (!m_bodybuilder) StepActive();
}

bool PlayerController::FShouldAutoIdle() const {
  if (Waa::instance && Waa::instance->isLoadingOrGoingToLoad()) return true;
  if (RenderServices::Instance().FIsFading()) return true;
  if (ClockState::IsPaused(ClockState::Clock::World)) return true;
  return !Controls::allowPlayerKeys();
}

// Runs until a pass leaves the state unchanged, so one frame can go from Stand through PathFind to
// PathWalk and already take the first step of the route. The FGet checks do more than test: they
// consume the request or compute the displacement that StepActive then applies, so their order and
// number of calls matter.
void PlayerController::RunTransitions() {
  // Each check moves to another state or stops; a bounded loop guards against a cycle.
  for (int guard = 0; guard < 16; ++guard) {
    State before = m_state;
    switch (m_state) {
      case State::Nil:
        SetState(State::AutoIdle);
        break;
      case State::AutoIdle:
        if (!FShouldAutoIdle()) SetState(State::Stand);
        break;
      case State::Stand:
        if (FShouldAutoIdle())
          SetState(State::AutoIdle);
        else if (FGetPathFindTarget())
          SetState(State::PathFind);
        else if (FGetWalkTarget())
          SetState(State::Walk);
        break;
      case State::Walk:
        if (FShouldAutoIdle())
          SetState(State::AutoIdle);
        else if (FGetPathFindTarget())
          SetState(State::PathFind);
        else if (!FGetWalkTarget())
          SetState(State::Stand);
        break;
      case State::PathFind:
        if (FShouldAutoIdle())
          SetState(State::AutoIdle);
        else if (m_path)
          SetState(State::PathWalk);
        else
          SetState(State::Stand);
        break;
      case State::PathWalk:
        if (FShouldAutoIdle())
          SetState(State::AutoIdle);
        else if (FGetPathFindTarget())
          SetState(State::PathFind);
        else if (!FGetPathWalkTarget())
          SetState(State::Stand);
        else if (FGetWalkTarget())
          SetState(State::Walk);
        break;
      case State::Hidden:
        break;
    }
    if (m_state == before) return;
  }
}

// ----------------------------------------------------------------------------------------------
// The frame step

void PlayerController::UpdateActive(BodyBuilder&) { StepActive(); }

void PlayerController::StepActive() {
  if (ClockState::IsPaused(ClockState::Clock::World)) {
    DialogServices& dialogs = DialogServices::Instance();
    // A paused world normally skips the whole step and keeps the state; a triggered main window
    // also puts the player in AutoIdle, which drops a waiting request.
    if (dialogs.FExists(Window::Main) && dialogs.FIsTriggered(Window::Main)) SetState(State::AutoIdle);
    return;
  }
  // The comparison relies on the order of the enum, where Hidden has the highest value and so
  // needs its own test. This must precede RunTransitions, which would consume the request and plan
  // a route to a place already reached.
  if (m_state >= State::Stand && m_state != State::Hidden) TryToSkipMoveRequest();
  RunTransitions();

  Vec3 move{0, 0, 0};
  if (m_state == State::PathWalk)
    move = m_deltaPosPathWalk;
  else if (m_state == State::Walk)
    move = m_deltaPosWalk;
  if (engine::SpriteRig* rig = m_rig.get()) {
    if (move.x > 0)
      rig->flip = false;
    else if (move.x < 0)
      rig->flip = true;
  }
  Vec3 position = transform().position();
  // Steps along a route are not limited here, since they follow the points the path finder
  // returned; the clamp below still applies to them.
  if (m_state == State::Stand || m_state == State::Walk || m_state == State::PathFind)
    move = VecLimitZack(position, move);

  Vec3 next = position + move;
  if (m_state != State::Nil && m_state != State::AutoIdle && m_state != State::Hidden) {
    // Half the player's size is kept free at each border: with a depth of 10, z stays between 5
    // and 379. The side edges apply only once the area is loaded.
    next.z = std::clamp(next.z, playerSize.y / 2, 384 - playerSize.y / 2);
    if (Waa::instance && Waa::instance->isLoaded())
      next.x = std::clamp(next.x, Waa::instance->leftEdge + playerSize.x / 2, Waa::instance->rightEdge - playerSize.x / 2);
    // The move is taken again after clamping, so a player pushing against an edge has no
    // displacement and the walk animation stops.
    move = next - position;
  }
  transform().SetPosition(next);
  BodyBuilderPlayer* body = m_bodybuilder.get();
  // The dot product is a squared length, so 0.01 means a step of 0.1 units.
  if (body) body->SetAnimatorBool("walk", Vec3::Dot(move, move) > 0.01f);
  if (body && (m_state == State::Stand || m_state == State::Walk) &&
      Controls::player().GetKeyDown(Key::Movement_Jump))
    body->SetAnimatorTrigger("jump");
  UpdateAlways(next);
}

// Keeps the controller idle, dropping any waiting request, while the record still follows wherever
// the body is moved.
void PlayerController::UpdateInactive(BodyBuilder&) {
  SetState(State::AutoIdle);
  UpdateAlways(transform().position());
}

bool PlayerController::FGetWalkTarget() {
  const Controls::InputProxy& keys = Controls::player();
  bool up = keys.GetKey(Key::Movement_Up), left = keys.GetKey(Key::Movement_Left);
  bool down = keys.GetKey(Key::Movement_Down), right = keys.GetKey(Key::Movement_Right);
  if (!up && !left && !down && !right) return false;
  Vec3 dir{(left ? -1.0f : 0.0f) + (right ? 1.0f : 0.0f), 0, (up ? 1.0f : 0.0f) + (down ? -1.0f : 0.0f)};
  float length = dir.Length();
  // Opposite keys cancel to a zero vector, which must not be divided by its length; the method
  // still returns true, so the state is Walk without movement. Diagonals are normalised: with a
  // step of 0.5, up and right give 0.354 in x and, at a multiplier of 2, 0.707 in z.
  dir = length > 0.00001f ? dir / length : Vec3{0, 0, 0};
  float step = playerSpeed() * Dt();
  m_deltaPosWalk = Vec3{dir.x * step, 0, dir.z * verticalSpeedMultiplier * step};
  return true;
}

bool PlayerController::FGetPathFindTarget() {
  if (!m_fMoveRequested) return false;
  // The request is used up even when it is refused below. A target less than 1 unit from the last
  // one is refused within 0.1 seconds: a repeat after 0.05 seconds is ignored, one after 0.2
  // seconds starts a new search.
  m_fMoveRequested = false;
  double now = Now();
  if ((m_posMoveRequested - m_posPathFindTarget).Length() < MIN_REPATH_DISTANCE &&
      now - m_tPathFindTarget < MIN_REPATH_INTERVAL)
    return false;
  m_elementPathFindTarget = m_elementMoveRequested;
  m_posPathFindTarget = m_posMoveRequested;
  m_tPathFindTarget = now;
  m_elementMoveRequested.reset();
  return true;
}

// Measures a leg in units of walking speed: depth is covered faster by the multiplier, so it
// counts for less. With a multiplier of 2, an offset of 30 in x and 80 in z gives 30 and 40, hence
// 50, which takes 2 seconds at speed 25.
float PlayerController::LegLength(Vec3 a, Vec3 b) const {
  Vec3 d = b - a;
  float dz = d.z / verticalSpeedMultiplier;
  return std::sqrt(d.x * d.x + d.y * d.y + dz * dz);
}

bool PlayerController::FGetPathWalkTarget() {
  if (!m_path || m_gPathWalk >= m_path->length - 0.000001f) return false;
  // Advances the distance walked, so it may succeed only once per frame. RunTransitions keeps to
  // this because a success either stays in PathWalk or leaves the route.
  m_gPathWalk = std::min(m_gPathWalk + playerSpeed() * Dt(), m_path->length);
  const std::vector<Vec3>& points = m_path->points;
  Vec3 point = points.empty() ? transform().position() : points.back();
  float remaining = m_gPathWalk;
  for (size_t i = 1; i < points.size(); ++i) {
    float leg = LegLength(points[i - 1], points[i]);
    // Finds the leg that holds the distance walked. With legs of 10 and 20 and 15 walked, the
    // first is used up, 5 remain and the point lies a quarter along the second. A leg of zero
    // length is passed over, so the division is never by zero; past the last leg the final point
    // stands.
    if (leg > remaining) {
      float u = remaining / leg;
      point = points[i - 1] + (points[i] - points[i - 1]) * u;
      break;
    }
    remaining -= leg;
  }
  Vec3 position = transform().position();
  // The step is taken from the real position to the route point, so an earlier clamped step is
  // made up for instead of shifting the rest of the route.
  m_deltaPosPathWalk = Vec3{point.x - position.x, 0, point.z - position.z};
  return true;
}

Vec3 PlayerController::VecLimitZack(Vec3 position, Vec3 move) const {
  // Asks the mesh about a point ten steps ahead, then cuts the answer back to one frame's step.
  // With a step of 0.5 along x the probe is 5; an unhindered answer is scaled by 0.1 to 0.5, while
  // one that ends 0.3 away is used whole. Depth is divided by the multiplier for measuring and
  // multiplied back at the end.
  Vec3 p = PathMesh::PosLimit(-1, position, move * 10);
  Vec3 d = p - position;
  if (d.Length() < 0.0001f) return Vec3{0, 0, 0};
  float m = verticalSpeedMultiplier;
  Vec3 dd{d.x, d.y, d.z / m};
  float step = playerSpeed() * Dt();
  float length = dd.Length();
  if (length > step) dd = dd * (step / length);
  return Vec3{dd.x, dd.y, dd.z * m};
}

// ----------------------------------------------------------------------------------------------
// Triggers

void PlayerController::TryToSkipMoveRequest() {
  if (!m_fMoveRequested) return;
  Vec3 position = transform().position();
  Element* element = m_elementMoveRequested.get();
  if (!element) {
    if (std::fabs(position.x - m_posMoveRequested.x) <= 1 && std::fabs(position.z - m_posMoveRequested.z) <= 1)
      DropMoveRequest();
    return;
  }
  engine::Collider* trigger = ElementTrigger(*element);
  if (!trigger) return;
  engine::Bounds bounds = trigger->bounds();
  engine::Collider* own = objectTrigger.get();
  // A player already in the volume would not enter it again, so the script is started from here.
  // Without an object trigger only the player's position is tested, not an extent.
  bool inside = own ? own->bounds().Intersects(bounds) : bounds.Contains(position);
  if (!inside) return;
  TryTriggerElement(*element, *trigger);
  DropMoveRequest();
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
  if (m_state == State::AutoIdle) return;
  if (Waa::instance && Waa::instance->isLoadingOrGoingToLoad()) return;
  if (RenderServices::Instance().FIsFading()) return;
  if (!other.isTrigger) return;
  if (Element* element = other.GetComponentInParent<Element>(true)) TryTriggerElement(*element, other);
}

void PlayerController::TryTriggerElement(Element& element, engine::Collider& collider) {
  if (m_state == State::AutoIdle) return;
  const std::string* script = ElementScript(element);
  if (!script) return;
  MData* record = ElementRecord(element);
  DialogServices& dialogs = DialogServices::Instance();
  // Touching the same element again while its script is still shown in either window must not
  // restart it. An element without a record cannot be recognised this way.
  if (record && m_idLastScriptTrigger == record->id &&
      (dialogs.FIsScriptTriggered(Window::Popup, *script) || dialogs.FIsScriptTriggered(Window::Main, *script)))
    return;

  MData* waa = Waa::instance ? Waa::instance->waa() : nullptr;
  ScriptContext context(*script, &MPlayer::instance(), waa, record, true);
  if (context.isError) {
    context.ForceExitScript();
    return;
  }
  // Must be read before SetState(Stand), because leaving PathWalk clears the target element.
  bool walkingHere = m_state == State::PathWalk && m_elementPathFindTarget.get() == &element;
  // A popup may open for an element passed on the way, and the walk ends only if that element is
  // the goal. Other scripts run during a route only at its goal, so that elements along the way do
  // not stop the player.
  if (context.type == ScriptType::Popup) {
    if (dialogs.FExists(Window::Main) && dialogs.FIsTriggered(Window::Main)) return;
    if (walkingHere) SetState(State::Stand);
  } else if (m_state == State::PathWalk) {
    if (!walkingHere) {
      context.ForceExitScript();
      return;
    }
    SetState(State::Stand);
  }
  engine::Bounds bounds = collider.bounds();
  dialogs.PrimePopup(Vec3{bounds.center.x, bounds.min().y + POPUP_Y_OFFSET, bounds.min().z}, &collider.gameObject(),
                     false);
  // The bounds are copied now, so UpdateAlways judges the exit by where the trigger was at this
  // moment. Without a record there is no id, and no exit is watched for.
  m_idLastScriptTrigger = record ? std::optional<std::string>(record->id) : std::nullopt;
  m_posMinLastScriptTrigger = bounds.min();
  m_posMaxLastScriptTrigger = bounds.max();
  context.Run();
}

void PlayerController::UpdateAlways(Vec3 position) {
  // Leaving is not judged in AutoIdle, so the trigger stays remembered through fades and loading.
  // Once the player is outside, forgetting the id keeps the exit notice to one per visit.
  if (m_state != State::AutoIdle && m_idLastScriptTrigger) {
    bool inside;
    if (engine::Collider* own = m_collider.get())
      inside = OverlapXz(own->bounds(), m_posMinLastScriptTrigger, m_posMaxLastScriptTrigger);
    else
      inside = position.x >= m_posMinLastScriptTrigger.x && position.x <= m_posMaxLastScriptTrigger.x &&
               position.z >= m_posMinLastScriptTrigger.z && position.z <= m_posMaxLastScriptTrigger.z;
    if (!inside) {
      m_idLastScriptTrigger.reset();
      DialogServices::Instance().OnPlayerExitTrigger();
    }
  }
  UpdateDataPosition();
}
