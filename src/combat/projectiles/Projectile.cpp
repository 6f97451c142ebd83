/*
 * Carries a projectile from creation through flight and landing to its own destruction. Creation
 * turns a record's texts into add-on descriptions; firing resolves the end points, then makes the
 * fly add-ons as live records. Update drives the state machine by elapsed World time, and SetState
 * does the work of entering each state. The descriptions say what to make and the records hold
 * what was made, so landing can stop the fly records before adding the hit ones. Script events
 * started by Watch end at the landing, or in OnDestroy if it is not reached.
 */
#include "combat/projectiles/Projectile.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "combat/fight/PackName.h"
#include "data/log/MLog.h"
#include "data/records/MProjectile.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/SpriteRenderer.h"
#include "script/MEvalContext.h"
#include "world/WaaServices.h"

namespace {

// Flight timing and spin run on the World clock.
double Now() { return ClockState::T(ClockState::Clock::World); }
float Dt() { return ClockState::Dt(ClockState::Clock::World); }

// The most state changes one frame makes (there are five states).
constexpr int MAX_STATE_CHANGES = 8;

// Part i of a comma text as a whole number; a missing or empty part is def. A part that is not
// a whole number reads as 0 with a data error, so that the rest of the projectile is still made.
float Offset(const std::vector<std::string>& parts, size_t i, float def, const std::string& id, const std::string& key) {
  if (i >= parts.size()) return def;
  const std::string_view text = NumberText::TrimWhite(parts[i]);
  if (text.empty()) return def;
  if (std::optional<int32_t> n = NumberText::ParseInt(text)) return static_cast<float>(*n);
  MLog::Instance().LogErrorInternal(MLog::DATA, "projectile [" + id + "] " + key,
                                    "offset [" + std::string(text) + "] is not a whole number; 0 is used");
  return 0;
}

}  // namespace

// ---- Making one --------------------------------------------------------------------------------

Projectile* Projectile::Create(MProjectile* record, const std::string& strSprite) {
  if (!record) return nullptr;
  Projectile* proj = Create(record->id);
  // Init relies on the sprite renderer that the other Create has just added; InitPicture does
  // nothing without one.
  proj->Init(*record, strSprite);
  return proj;
}

Projectile* Projectile::Create(const std::string& name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  auto* proj = go->AddComponent<Projectile>();
  WaaServices::Instance().EnsureElementsDepthSorting(*go);
  go->AddComponent<engine::SpriteRenderer>();
  return proj;
}

void Projectile::Init(MProjectile& record, const std::string& strSprite) {
  speed = static_cast<float>(record.speed());
  arcHeight = static_cast<float>(record.arcHeight());
  // Overrides the default of false, so a projectile made from a record stays landed until the
  // World clock advances.
  stopAtTarget = true;
  // The projectile itself is the spinning part, so its child add-ons would turn with it;
  // UpdateTumbler makes up for that.
  tumbleTransform.reset(&transform());
  // The record's value is in degrees per second, the field in turns: 720 becomes 2.
  tumbleRate = static_cast<float>(record.tumbleRate()) / 360.0f;

  for (Addon kind : {Addon::Fly, Addon::Hit}) {
    const std::string prefix = kind == Addon::Fly ? "fly" : "hit";
    const std::string prefabKey = prefix + "prefab";
    if (std::string text = record.GetStr(prefabKey); !text.empty()) {
      // The text is a name followed by up to three offsets, "name,x,y,z". For hit add-ons only z
      // has an effect, because CreateAddons places them from the target point.
      const std::vector<std::string> parts = MData::SplitArray(text, false);
      const std::string name = parts.empty() ? std::string() : std::string(NumberText::TrimWhite(parts[0]));
      if (!name.empty() && PackName::FCheck(name, "projectile [" + record.id + "] " + prefabKey))
        if (engine::TemplateHandle tmpl = PrefabLoader::Load("prefabs/" + name))
          AddAddon(kind, "", tmpl,
                   {Offset(parts, 1, 0, record.id, prefabKey), Offset(parts, 2, 0, record.id, prefabKey),
                    Offset(parts, 3, 0, record.id, prefabKey)});
    }
    // Tries the bare key and then the suffixes 1 to 10, so "flyemitter", "flyemitter1" and so on.
    // Empty keys are skipped rather than ending the search, so gaps in the numbering are allowed.
    for (int n = 0; n <= 10; ++n) {
      const std::string key = prefix + "emitter" + (n > 0 ? NumberText::FormatInt(n) : std::string());
      const std::string text = record.GetStr(key);
      if (text.empty()) continue;
      const std::vector<std::string> parts = MData::SplitArray(text, false);
      const std::string name = parts.empty() ? std::string() : std::string(NumberText::TrimWhite(parts[0]));
      AddAddon(kind, name, nullptr,
               {Offset(parts, 1, 0, record.id, key), Offset(parts, 2, 0, record.id, key),
                Offset(parts, 3, hitPrefabOffset, record.id, key)});
    }
  }
  // A sprite given by the caller wins over the record's own.
  InitPicture(strSprite.empty() ? record.sprite().value_or("") : strSprite, record.alpha());
}

void Projectile::InitPicture(const std::string& strSprite, float alpha) {
  auto* rend = GetComponent<engine::SpriteRenderer>();
  if (!rend) return;
  if (!strSprite.empty() && PackName::FCheck(strSprite, "projectile [" + gameObject().name() + "] sprite"))
    rend->sprite = SpriteLoader::SpriteCenteredForName(strSprite, -1);
  // The alpha is applied even when no sprite was set.
  engine::Color c = rend->color;
  c.a = alpha;
  rend->color = c;
}

void Projectile::AddAddon(Addon addon, const std::string& strEmitter, engine::TemplateHandle gobj, engine::Vec3 offset) {
  // The list exists only once something has been added; without it CreateAddons has nothing to do.
  if (!m_aryDesc) m_aryDesc.emplace();
  m_aryDesc->push_back({addon, strEmitter, std::move(gobj), offset});
}

const std::vector<Projectile::AddonDesc>& Projectile::addonDescs() const {
  // A shared empty list, so that a reference can be returned when there are no descriptions.
  static const std::vector<AddonDesc> none;
  return m_aryDesc ? *m_aryDesc : none;
}

// ---- Firing ------------------------------------------------------------------------------------

void Projectile::Fire(engine::Vec3 posFrom, engine::Vec3 posTo) {
  m_posFrom = posFrom;
  m_posTo = posTo;
  SetState(State::Fired);
}

void Projectile::Fire(engine::Transform& xfmFrom, engine::Vec3 posTo) {
  // Only a reference is kept here; SetState reads the position on entering Fired. The end points
  // must be stored before that call, because the arc and the beams are worked out from them.
  m_xfmFrom.reset(&xfmFrom);
  m_posTo = posTo;
  SetState(State::Fired);
}

void Projectile::Fire(engine::Transform& xfmFrom, engine::Transform& xfmTo) {
  m_xfmFrom.reset(&xfmFrom);
  m_xfmTo.reset(&xfmTo);
  SetState(State::Fired);
}

void Projectile::Watch(const std::string& strEvent) {
  m_events.Start(strEvent);
  // The landing ends the event. If the projectile is destroyed first, the end is still owed and
  // OnDestroy reports it.
  onLand.Subscribe([this, strEvent] { m_events.End(strEvent); });
}

engine::Vec3 Projectile::PosAt(float u) const {
  const float a = std::clamp(u, 0.0f, 1.0f);
  // Maps 0..1 to -1..1, so that 1 - v * v is 0 at both ends and 1 in the middle. A quarter of the
  // way along, v is -0.5 and the height is 0.75 of m_dYArc.
  const float v = 2 * u - 1;
  engine::Vec3 pos = m_posFrom + (m_posTo - m_posFrom) * a;
  pos.y += (1 - v * v) * m_dYArc;
  return pos;
}

// ---- States ------------------------------------------------------------------------------------

void Projectile::SetState(State state) {
  m_state = state;
  // Both the flight time and the wait after landing are measured from this moment.
  m_tState = Now();
  switch (state) {
    case State::Fired: {
      if (!flyPrefab.empty())
        if (engine::TemplateHandle tmpl = PrefabLoader::Load(flyPrefab))
          AddAddon(Addon::Fly, "", tmpl, {flyPrefabOffset.x, flyPrefabOffset.y, 0});
      if (!hitPrefab.empty())
        if (engine::TemplateHandle tmpl = PrefabLoader::Load(hitPrefab)) AddAddon(Addon::Hit, "", tmpl, {0, 0, hitPrefabOffset});
      // Gathered before any add-on is made, so that the landing hides only the projectile's own
      // renderers and not the hit add-ons.
      m_aRendSelf.clear();
      for (engine::RenderComponent* rend : GetComponentsInChildren<engine::RenderComponent>(true)) m_aRendSelf.emplace_back(rend);
      // Read once: the flight does not follow moving transforms.
      if (engine::Transform* from = m_xfmFrom.get()) m_posFrom = from->position();
      if (engine::Transform* to = m_xfmTo.get()) m_posTo = to->position();
      // The factor is 1 / 256: an arcHeight of 64 over a distance of 512 rises 128. It needs the
      // end points resolved just above.
      m_dYArc = arcHeight * (m_posTo - m_posFrom).Length() * 0.00390625f;
      CreateAddons(Addon::Fly);
      UpdateFiredPosition(0);
      break;
    }
    case State::Landed: {
      // Forgets the fly beam, so that a beam among the hit add-ons can be noted as the first in
      // its turn.
      m_iBeamFirst = -1;
      // A handler of onLand may destroy the projectile; when the reference no longer resolves, the
      // rest of the landing is skipped.
      engine::Ref<Projectile> self(this);
      onLand.Invoke();
      if (!self.get()) return;
      // Has to come before CreateAddons, or the new hit add-ons would be stopped or destroyed
      // along with the fly ones.
      StopRecords();
      for (const engine::Ref<engine::RenderComponent>& rend : m_aRendSelf)
        if (engine::RenderComponent* r = rend.get()) r->SetEnabled(false);
      CreateAddons(Addon::Hit);
      break;
    }
    case State::Destroyed:
      m_iBeamFirst = -1;
      engine::Destroy(&gameObject());
      break;
    case State::ReadyToFire:
    case State::WaitForParticles:
      break;
  }
}

void Projectile::Update() {
  // Goes round again after a change, so that several states can pass in one frame, and returns as
  // soon as a state holds.
  for (int n = 0; n < MAX_STATE_CHANGES; ++n) {
    const State before = m_state;
    switch (m_state) {
      case State::Fired: {
        const float distance = (m_posTo - m_posFrom).Length();
        const double elapsed = Now() - m_tState;
        // A distance of 300 at speed 600 takes 0.5 s, so after 0.125 s the fraction is 0.25. A
        // speed near 0 counts as instant arrival, which also avoids the division.
        const double flight = speed < 1e-6f ? 0.0 : static_cast<double>(distance) / speed;
        if (speed < 1e-6f || flight <= elapsed) {
          UpdateFiredPosition(1);
          // While the first beam is still on its way, the projectile waits at the target without
          // spinning, and this is asked again each frame.
          if (FFirstBeamDone()) SetState(State::Landed);
        } else {
          UpdateFiredPosition(static_cast<float>(elapsed / flight));
          UpdateTumbler();
        }
        break;
      }
      case State::Landed:
        // Strictly later than the landing, so a World clock that stands still keeps the projectile
        // in this state.
        if (!stopAtTarget || Now() > m_tState) SetState(State::WaitForParticles);
        break;
      case State::WaitForParticles:
        if (!FAnyRecordsActive()) SetState(State::Destroyed);
        break;
      case State::ReadyToFire:
      case State::Destroyed:
        break;
    }
    if (m_state == before) return;
  }
}

void Projectile::OnDestroy() { m_events.ReportAll(); }

bool Projectile::FFirstBeamDone() const {
  // With no beam there is nothing to wait for.
  if (m_iBeamFirst < 0 || m_iBeamFirst >= static_cast<int>(m_aryRec.size())) return true;
  const AddonRecord& rec = *m_aryRec[static_cast<size_t>(m_iBeamFirst)];
  return !rec.effects || rec.effects->FBeamHitEnd();
}

void Projectile::UpdateFiredPosition(float u) { transform().SetPosition(PosAt(u)); }

void Projectile::UpdateTumbler() {
  engine::Transform* tumbler = tumbleTransform.get();
  // Without a tumbler the add-ons simply follow as children and need no correction.
  if (!tumbler) return;
  engine::Vec3 euler = tumbler->localEulerAngles();
  // Turns become degrees here: 2 turns per second over 0.016 s adds 11.52 degrees.
  euler.z += tumbleRate * 360.0f * Dt();
  tumbler->SetLocalEulerAngles(euler);
  // Runs after the move and the spin, because TransformPoint must see this frame's position and
  // rotation. Beams are left alone, as their end points were fixed when they were fired.
  for (const std::unique_ptr<AddonRecord>& rec : m_aryRec) {
    if (rec->effects && rec->effects->FHasBeam()) continue;
    engine::GameObject* go = rec->gobj.get();
    if (!go) continue;
    if (rec->isLocal) {
      go->transform().SetLocalPosition(rec->dPosLocal);
    } else {
      // Riding along without spinning: the offset turns with the projectile, the add-on does not.
      go->transform().SetRotation(engine::Quat::Euler(rec->euler));
      go->transform().SetPosition(rec->dPosWorld + transform().TransformPoint(rec->dPosLocal));
    }
  }
}

// ---- Add-ons -----------------------------------------------------------------------------------

void Projectile::CreateAddons(Addon addon) {
  if (!m_aryDesc) return;
  RenderServices& render = RenderServices::Instance();
  // A copy: the descriptions do not change while add-ons are made, but stay safe if they did.
  const std::vector<AddonDesc> descs = *m_aryDesc;
  for (const AddonDesc& desc : descs) {
    if (desc.addon != addon) continue;
    engine::GameObject* go = nullptr;
    if (desc.strEmitter.empty()) {
      if (!desc.gobj) continue;
      go = engine::Instantiate(*desc.gobj);
    } else {
      // An unknown emitter is logged and skipped; the remaining add-ons are still made.
      if (!ModelManager::GetPsys(desc.strEmitter)) {
        MEvalContext::LogErrorStatic("Can't find particle emitter [" + desc.strEmitter + "] for particle [" +
                                     gameObject().name() + "].");
        continue;
      }
      go = engine::GameObject::Create(desc.strEmitter);
      (void)render.FAddEmitterFromRecord(*go, desc.strEmitter);
      WaaServices::Instance().EnsureElementsDepthSorting(*go);
      go->transform().SetParent(&transform(), false);
      go->transform().SetLocalPosition(desc.offset);
    }
    if (!go) continue;

    auto rec = std::make_unique<AddonRecord>();
    rec->gobj.reset(go);
    rec->effects = render.AddonEffectsOf(*go);
    rec->isLocal = rec->effects->FIsLocal();
    engine::Transform& xfm = go->transform();
    if (addon == Addon::Hit) {
      xfm.SetParent(&transform(), true);
      engine::Vec3 forward{0, 0, 1};
      if (engine::Camera* cam = render.WorldCamera()) forward = cam->transform().forward();
      // Pulls the add-on from the target towards the viewer by offset.z. Without a world camera
      // forward is +z, so a target at z = 10 with an offset of 5 gives z = 5.
      xfm.SetPosition(m_posTo - forward * desc.offset.z);
      rec->dPosWorld = {0, 0, 0};
      rec->dPosLocal = xfm.localPosition();
      rec->euler = xfm.eulerAngles();
    } else {
      xfm.SetParent(&transform(), false);
      // This world rotation is taken before any spin is added in flight; UpdateTumbler restores it
      // each frame for add-ons that are not local.
      rec->euler = xfm.eulerAngles();
      rec->dPosWorld = transform().localToWorldMatrix().MultiplyVector(xfm.localPosition());
      rec->dPosLocal = desc.offset;
    }
    if (rec->effects->FHasBeam()) {
      rec->effects->FireBeam(m_posFrom, m_posTo);
      // The size before the push is the index this record is about to get. Only the first beam is
      // noted, and only that one can delay the landing.
      if (m_iBeamFirst < 0) m_iBeamFirst = static_cast<int>(m_aryRec.size());
    }
    m_aryRec.push_back(std::move(rec));
  }
}

void Projectile::StopRecords() {
  for (const std::unique_ptr<AddonRecord>& rec : m_aryRec) {
    RenderServices::AddonEffects* fx = rec->effects.get();
    const bool fPsys = fx && fx->FHasParticleSystem(), fSprite = fx && fx->FHasSpriteEmitter(), fBeam = fx && fx->FHasBeam();
    // Particle and sprite emitters are told to stop but keep their objects, and FAnyRecordsActive
    // then holds the projectile until they are no longer active. Objects without any of the three
    // effects have nothing to finish and are destroyed at once.
    if (fPsys || fSprite) fx->Stop();
    if (!fPsys && !fSprite && !fBeam)
      if (engine::GameObject* go = rec->gobj.get()) engine::Destroy(go);
  }
}

bool Projectile::FAnyRecordsActive() const {
  // False for an empty list, so a projectile without add-ons is destroyed as soon as it reaches
  // WaitForParticles.
  return std::any_of(m_aryRec.begin(), m_aryRec.end(),
                     [](const std::unique_ptr<AddonRecord>& rec) { return rec->effects && rec->effects->FIsActive(); });
}

void Projectile::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("speed", speed);
  r.Field("arcHeight", arcHeight);
  r.Field("stopAtTarget", stopAtTarget);
  r.Ref("tumbleTransform", tumbleTransform);
  r.Field("tumbleRate", tumbleRate);
  r.Field("hitPrefab", hitPrefab);
  r.Field("hitPrefabOffset", hitPrefabOffset);
  r.Field("flyPrefab", flyPrefab);
  r.Field("flyPrefabOffset", flyPrefabOffset);
}
