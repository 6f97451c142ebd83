/*
 * Keeps a description of the coming fight in static storage and, once the component exists, turns
 * it into actor records, bodies and cells that can be picked. InitFight has to come first: the
 * other calls that edit the description do nothing without one. PlaceActors walks the description,
 * and PlaceActorAt makes each record, enters it in the cell, side and id tables, runs its
 * initscript and only then asks CreateActorPrefab for a body. SetupGridShootables must run before
 * that, since it fills the tile map from which a body gets its place. RemoveActorAt takes an actor
 * out of all these tables together.
 */
#include "combat/fight/CombatManager.h"

#include <algorithm>
#include <array>

#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "combat/fight/PackName.h"
#include "combat/overlays/CombatActorDisplay.h"
#include "combat/shooting/Shootable.h"
#include "data/records/MActor.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "world/WaaServices.h"

namespace {

// Registration happens during static initialisation; InitFight reads the flag only so that it
// counts as used.
const bool s_resetRegistered = engine::Resets::Register(&CombatManager::ResetStatics);

// The script error sink of expressions.
void ScriptError(const std::string& text) { MEvalContext::LogErrorStatic(text); }

}  // namespace

// ---- The fight description ---------------------------------------------------------------------

void CombatManager::InitFight(const std::optional<std::string>& strWaaid) {
  (void)s_resetRegistered;
  // A new object replaces the whole description, so no label, sound or combatant of an earlier
  // fight carries over.
  s_combatdesc = std::make_unique<CombatDescription>();
  s_combatdesc->waaid = strWaaid.value_or(DEFAULT_WAAID);
  // The player goes in first and so holds cell 5; a pardner whose position is also 5 is then
  // refused.
  AddCombatant("player", PLAYER_GRIDPOS);
  if (std::optional<std::string> pardner = StrActorPardner()) {
    const int32_t cell = MPlayer::instance().pardnerPosition();
    // AddCombatant returns nothing, so a longer list is the only sign that it accepted the
    // pardner.
    const size_t before = s_combatdesc->combatants.size();
    AddCombatant(*pardner, cell);
    // The mark goes only on the pardner actually described: a cell already taken (or out of the
    // grid) leaves the pardner out, and whoever holds that cell is no pardner.
    if (s_combatdesc->combatants.size() > before) {
      CombatantDescription& added = s_combatdesc->combatants.back();
      if (!added.properties) added.properties.emplace();
      added.properties->push_back({KEY_ISPARDNER, std::string("1")});
    }
  }
}

// The first combatant described for a cell keeps it; a later one is dropped silently, as is a cell
// outside 1 to 18 such as 0 or 19. The same actor name may stand on several cells.
void CombatManager::AddCombatant(const std::string& strActor, int32_t gridpos) {
  if (!s_combatdesc || !FIsValidGridpos(gridpos)) return;
  for (const CombatantDescription& cd : s_combatdesc->combatants)
    if (cd.gridpos == gridpos) return;
  s_combatdesc->combatants.push_back({gridpos, strActor, std::nullopt});
}

// Entries are appended, not merged. PlaceActorAt applies them in this order, so the last entry for
// a key decides. A cell nobody was described for is ignored.
void CombatManager::AddCombatantProperty(int32_t gridpos, const std::string& strKey,
                                         const std::optional<std::string>& strValue) {
  if (!s_combatdesc) return;
  for (CombatantDescription& cd : s_combatdesc->combatants) {
    if (cd.gridpos != gridpos) continue;
    if (!cd.properties) cd.properties.emplace();
    cd.properties->push_back({strKey, strValue});
    return;
  }
}

// Adds an entry without a value instead of erasing earlier ones. That way the key also disappears
// when it comes from the actor's own data and not from the description.
void CombatManager::RemoveCombatantProperty(int32_t gridpos, const std::string& strKey) {
  AddCombatantProperty(gridpos, strKey, std::nullopt);
}

// Drops only the first combatant of that name, and only from the description; an actor already
// placed stays. The word "pardner" is resolved with the pardner's present id and level, so an
// entry made at another level no longer matches.
void CombatManager::RemoveCombatant(const std::string& strActor) {
  if (!s_combatdesc) return;
  std::string id = strActor;
  if (id == "pardner") {
    std::optional<std::string> pardner = StrActorPardner();
    if (!pardner) return;
    id = *pardner;
  }
  auto& list = s_combatdesc->combatants;
  auto it = std::find_if(list.begin(), list.end(), [&](const CombatantDescription& cd) { return cd.strActor == id; });
  if (it != list.end()) list.erase(it);
}

// Both values are overwritten together: giving a script without a state clears a state set before.
// The lose and runaway setters below work alike.
void CombatManager::SetWinScript(const std::optional<std::string>& strScript, const std::optional<std::string>& strState) {
  if (!s_combatdesc) return;
  s_combatdesc->winscript = strScript;
  s_combatdesc->winscriptState = strState;
}
void CombatManager::SetLoseScript(const std::optional<std::string>& strScript, const std::optional<std::string>& strState) {
  if (!s_combatdesc) return;
  s_combatdesc->losescript = strScript;
  s_combatdesc->losescriptState = strState;
}
void CombatManager::SetRunawayScript(const std::optional<std::string>& strScript,
                                     const std::optional<std::string>& strState) {
  if (!s_combatdesc) return;
  s_combatdesc->runawayscript = strScript;
  s_combatdesc->runawayscriptState = strState;
}
void CombatManager::SetWinSound(const std::string& strSound) {
  if (s_combatdesc) s_combatdesc->winsound = strSound;
}
void CombatManager::SetLoseSound(const std::string& strSound) {
  if (s_combatdesc) s_combatdesc->losesound = strSound;
}

void CombatManager::StartFight() {
  if (!s_combatdesc || !Gulchward::instance) return;
  Gulchward::instance->PushStateByName("combat");
}

std::optional<std::string> CombatManager::StrActorPardner() {
  MPlayer& player = MPlayer::instance();
  std::optional<std::string> id = player.pardnerId();
  if (!id) return std::nullopt;
  return "pardner_" + *id + "_" + NumberText::FormatInt(player.pardnerLevel());
}

std::optional<std::string> CombatManager::waaid() {
  return s_combatdesc ? std::optional<std::string>(s_combatdesc->waaid) : std::nullopt;
}
// None can mean that there is no description or that no script was set; a caller who must tell
// them apart asks combatdesc().
std::optional<std::string> CombatManager::winscript() { return s_combatdesc ? s_combatdesc->winscript : std::nullopt; }
std::optional<std::string> CombatManager::winscriptState() {
  return s_combatdesc ? s_combatdesc->winscriptState : std::nullopt;
}
std::optional<std::string> CombatManager::losescript() { return s_combatdesc ? s_combatdesc->losescript : std::nullopt; }
std::optional<std::string> CombatManager::losescriptState() {
  return s_combatdesc ? s_combatdesc->losescriptState : std::nullopt;
}
std::optional<std::string> CombatManager::runawayscript() {
  return s_combatdesc ? s_combatdesc->runawayscript : std::nullopt;
}

// The instance pointer owns nothing, so clearing it forgets the component without destroying it.
void CombatManager::ResetStatics() {
  s_combatdesc.reset();
  instance = nullptr;
}

// ---- The component -----------------------------------------------------------------------------

CombatManager::CombatManager() : m_dataCombatNamespace(std::make_shared<MData>(MData::FLAGS, "combat")) {
  // The newest manager takes the pointer even while an older one is alive.
  instance = this;
}

// The test matters when a newer manager has already taken over: the older one's end must not clear
// the newer one's pointer.
CombatManager::~CombatManager() {
  if (instance == this) instance = nullptr;
}

void CombatManager::OnDestroy() {
  // Leaving the last state undoes what it did (the blur of the end panel).
  if (m_state != State::Nil) {
    // The state is left first, while the actor tables and bodies are still there for the exit code
    // to use.
    ExitState(m_state, State::Nil);
    m_state = State::Nil;
    EnterState(State::Nil);
  }
  // Queued scripts share ownership of their actors and targets, so dropping them releases those
  // records.
  m_queueQs.clear();
  // The bodies live in the area, not under the manager: they go with it, and no body keeps a
  // record that is about to go.
  WaaServices& waa = WaaServices::Instance();
  for (auto& [id, body] : m_mpActoridActorGobj)
    if (engine::GameObject* go = body.get()) {
      waa.BindCombatActor(*go, nullptr);
      engine::Destroy(go);
    }
  m_mpActoridActorGobj.clear();
  if (instance == this) instance = nullptr;
}

// The quoted names are what the reflector knows these members by, so they have to stay in step
// with the template data. The action bar adds its own fields at the end.
void CombatManager::Reflect(engine::Reflector& r) {
  r.Field("actorRootPrefab", actorRootPrefab);
  r.Field("genericActorPrefab", genericActorPrefab);
  r.Field("actorInfoPrefab", actorInfoPrefab);
  r.Field("startDelay", startDelay);
  r.Field("defaultWinSound", defaultWinSound);
  r.Field("defaultLoseSound", defaultLoseSound);
  r.Asset("poptextPrefab", poptextPrefab);
  r.Asset("targetIndicatorPrefab", targetIndicatorPrefab);
  r.Ref("targetDescriptionText", targetDescriptionText);
  r.Ref("endCombat", endCombat);
  r.Ref("endCombatWin", endCombatWin);
  r.Ref("endCombatLose", endCombatLose);
  r.Ref("endCombatHide", endCombatHide);
  r.Field("defaultProjectilePrefab", defaultProjectilePrefab);
  ReflectActionBar(r);
}

// ---- The grid ----------------------------------------------------------------------------------

void CombatManager::SetupGridShootables() {
  WaaServices& waa = WaaServices::Instance();
  if (!waa.LoadedWaa()) {
    engine::Log::Error("Expected to be in a WAA (maybe \"combat_default\"?) at this point!");
    return;
  }
  // The handlers keep a Ref and ask it when they fire, instead of capturing this, so a cell hit
  // after the manager is gone does nothing.
  engine::Ref<CombatManager> self(this);
  for (int32_t n = 1; n <= LAST_GRIDPOS; ++n) {
    engine::GameObject* element = waa.ElementObject("grid_" + NumberText::FormatInt(n));
    if (!element) continue;
    if (Shootable* shape = element->GetComponentInChildren<Shootable>(true))
      shape->onShoot.Subscribe([self, n](const engine::Vec3&) {
        if (CombatManager* cm = self.get()) cm->SelectGridpos(n);
      });
    // A cell without a tile gets no entry, and GridTileObject then answers null for it.
    if (engine::GameObject* tile = waa.GridTileObject(*element)) m_mpGridposGridtile[n] = engine::Ref<engine::GameObject>(tile);
  }
}

void CombatManager::PlaceActors() {
  if (!s_combatdesc) return;
  // A copy: an actor's initscript may change the description.
  const std::vector<CombatantDescription> list = s_combatdesc->combatants;
  for (const CombatantDescription& cd : list) {
    // An occupied cell is skipped here, whereas PlaceActorAt would replace the occupant. An actor
    // put there by an earlier combatant's initscript therefore keeps the cell.
    if (!FIsValidGridpos(cd.gridpos) || cd.strActor.empty() || !FIsSpaceEmpty(cd.gridpos)) continue;
    PlaceActorAt(cd.gridpos, cd.strActor, cd.properties.value_or(std::vector<CombatantProperty>{}));
  }
}

void CombatManager::PlaceActorAt(int32_t gridpos, const std::string& strActor,
                                 const std::vector<CombatantProperty>& aryCp) {
  if (!FIsValidGridpos(gridpos)) return;
  std::shared_ptr<MActor> actor;
  if (strActor == "player") {
    std::unique_ptr<MActor> made = MActor::CreateInstance("player");
    // The player gets a bare record even when the data has none; any other actor without data is
    // simply not placed.
    actor = made ? std::shared_ptr<MActor>(std::move(made)) : std::make_shared<MActor>("player", StringMap{});
    actor->isPlayer = true;
    actor->SetString("name", MPlayer::instance().name());
    // The fallback actor would read its id from the player record, which has none of its own.
    if (!actor->GetString(MActor::ACTORID_KEY)) actor->SetString(MActor::ACTORID_KEY, "player");
    // This is set before the old occupant is removed below. RemoveActorAt clears the pointer only
    // if it still names the removed record, so replacing one player record by another leaves the
    // new one in force.
    m_actorPlayer = actor.get();
  } else {
    std::unique_ptr<MActor> made = MActor::CreateInstance(strActor);
    if (!made) return;
    actor = std::move(made);
    if (!actor->MData::HasKey("maxap")) actor->SetInt("maxap", 1);
  }
  // Action points are filled before the properties are applied, so a property that sets them
  // directly is not overwritten here.
  actor->ap(actor->maxap());
  // A missing value and an empty one both remove the key; anything else is stored as a string.
  for (const CombatantProperty& cp : aryCp) {
    if (!cp.val || cp.val->empty())
      actor->RemoveKey(cp.key);
    else
      actor->SetString(cp.key, *cp.val);
  }
  // Written after the properties, so that none of them can make the record disagree with its real
  // cell.
  actor->SetInt(KEY_GRID_POSITION, gridpos);

  // Whoever stood on the cell goes entirely (list, id, body): a previous occupant left in its
  // side's list would count in the defeat tests while never acting.
  if (auto it = m_mpGridposActor.find(gridpos); it != m_mpGridposActor.end() && it->second)
    RemoveActorAt(gridpos, it->second.get());
  m_mpGridposActor[gridpos] = actor;
  // Hit points are filled only after the properties, so that a property which changes the maximum
  // counts.
  actor->hp(actor->maxhp());
  (gridpos < FIRST_ENEMY_GRIDPOS ? m_aryActorPlayerSide : m_aryActorEnemySide).push_back(actor);
  // The record and body tables are both keyed by this id, so it must be unique among the placed
  // actors. A second actor with the same id takes over the entry, and CreateActorPrefab destroys
  // the body found under it.
  const std::string actorid = actor->GetStr(MActor::ACTORID_KEY);
  m_mpActoridActorData[actorid] = actor;

  // The script runs when the actor can already be found on its cell but has no new body yet, so it
  // can still change the "prefab" or "asset" key that the body is made from.
  if (std::optional<std::string> init = actor->initscript(); init && !init->empty()) RunScript(*init, *actor);
  // The script may have removed the actor again.
  if (ActorAtGridPosition(gridpos) != actor.get()) return;
  CreateActorPrefab(*actor, gridpos);
}

void CombatManager::RunScript(const std::string& strScript, MActor& actor) {
  if (!ModelManager::GetScript(strScript)) {
    ScriptError("Combat script [" + strScript + "] wasn't found");
    return;
  }
  std::shared_ptr<MEvalContext> ectx = EctxPrepare(&actor, nullptr);
  ectx->AddNamespace("actor", &actor);
  RunScript(strScript, ectx);
}

// Tries the actor's prefab, or its sprite if no prefab is named, then the generic prefab and last
// an empty object, so a body always results. Everything after that works on this body, whichever
// way it was made.
void CombatManager::CreateActorPrefab(MActor& actor, int32_t gridpos) {
  WaaServices& waa = WaaServices::Instance();
  const std::string actorid = actor.GetStr(MActor::ACTORID_KEY);
  if (auto it = m_mpActoridActorGobj.find(actorid); it != m_mpActoridActorGobj.end()) {
    if (engine::GameObject* old = it->second.get()) engine::Destroy(old);
    m_mpActoridActorGobj.erase(it);
  }

  engine::GameObject* go = nullptr;
  const std::string prefab = actor.GetStr("prefab");
  const std::string asset = actor.GetStr("asset");
  // A named prefab that is refused or fails to load goes straight to the generic body; the asset
  // is not tried then.
  if (!prefab.empty()) {
    if (!PackName::FCheck(prefab, "actor [" + actor.id + "] prefab")) {
      // refused: falls through to the generic body
    } else if (engine::TemplateHandle tmpl = PrefabLoader::Load("prefabs/" + prefab)) {
      go = engine::Instantiate(*tmpl);
    }
  } else if (!asset.empty() && PackName::FCheck(asset, "actor [" + actor.id + "] asset")) {
    if (std::shared_ptr<engine::Sprite> sprite = SpriteLoader::SpriteCenterBottomForName(asset, -1)) {
      go = engine::GameObject::Create("sprite");
      go->AddComponent<engine::SpriteRenderer>()->sprite = sprite;
      waa.AddBodyBuilder(*go);
      const std::vector<int>& tris = sprite->triangles();
      // Fewer than three indices make no triangle, so such a sprite gets no hit shape of its own.
      if (tris.size() > 2) {
        engine::GameObject* hit = engine::GameObject::Create("shootable_" + actor.id, &go->transform());
        std::vector<uint16_t> idx;
        idx.reserve(tris.size());
        // An index outside 0 to 65535 becomes 0 instead of being cut to 16 bits: 70000 gives 0,
        // not 4464. Keeping an entry for it leaves the groups of three aligned.
        for (int i : tris) idx.push_back(i >= 0 && i <= 0xFFFF ? static_cast<uint16_t>(i) : uint16_t{0});
        hit->AddComponent<Shootable>()->SetTriangles(sprite->vertices(), idx, go->transform().localScale());
      }
    }
  }
  if (!go && !genericActorPrefab.empty())
    if (engine::TemplateHandle tmpl = PrefabLoader::Load(genericActorPrefab)) go = engine::Instantiate(*tmpl);
  if (!go) go = engine::GameObject::Create("actor");

  engine::GameObject* body = go;
  // A body that brings its own combat actor serves as it is. Otherwise it is hung under a root,
  // and it is the root that gets named, bound, stored and placed.
  if (!waa.FHasCombatActor(*go)) {
    engine::GameObject* root = nullptr;
    if (!actorRootPrefab.empty())
      if (engine::TemplateHandle tmpl = PrefabLoader::Load(actorRootPrefab)) root = engine::Instantiate(*tmpl);
    if (!root) root = engine::GameObject::Create("actor_root");
    go->transform().SetParent(&root->transform());
    waa.EnsureElementsDepthSorting(*go);
    body = root;
  }
  body->SetName("actor_" + actorid);
  waa.BindCombatActor(*body, &actor);
  m_mpActoridActorGobj[actorid] = engine::Ref<engine::GameObject>(body);

  // The overlay is a child of the body, so destroying the body takes it along.
  if (!actorInfoPrefab.empty())
    if (engine::TemplateHandle tmpl = PrefabLoader::Load(actorInfoPrefab))
      if (engine::GameObject* info = engine::Instantiate(*tmpl, &body->transform()))
        if (auto* display = info->GetComponentInChildren<CombatActorDisplay>(true)) display->actor(&actor);

  engine::Ref<CombatManager> self(this);
  // The handler remembers the cell and not the actor, so hitting a body has the same effect as
  // hitting the cell beneath it.
  for (Shootable* shape : body->GetComponentsInChildren<Shootable>(true))
    shape->onShoot.Subscribe([self, gridpos](const engine::Vec3&) {
      if (CombatManager* cm = self.get()) cm->SelectGridpos(gridpos);
    });

  engine::GameObject* tile = nullptr;
  if (auto it = m_mpGridposGridtile.find(gridpos); it != m_mpGridposGridtile.end()) tile = it->second.get();
  waa.PlaceCombatBody(*body, tile);
}

// The caller names the actor it expects on the cell. If someone else stands there by now, or
// nobody, nothing is removed.
void CombatManager::RemoveActorAt(int32_t gridpos, const MActor* actorPrev) {
  auto it = m_mpGridposActor.find(gridpos);
  if (!actorPrev || it == m_mpGridposActor.end() || it->second.get() != actorPrev) return;
  std::shared_ptr<MActor> actor = it->second;  // kept alive until the body lets go of it
  m_mpGridposActor.erase(it);
  // The side follows from the cell, 1 to 9 for the player's and 10 to 18 for the enemy's.
  // PlaceActorAt splits them the same way, and the two must agree or the record would stay in its
  // list.
  auto& side = gridpos < FIRST_ENEMY_GRIDPOS ? m_aryActorPlayerSide : m_aryActorEnemySide;
  std::erase_if(side, [&](const std::shared_ptr<MActor>& a) { return a == actor; });
  const std::string actorid = actor->GetStr(MActor::ACTORID_KEY);
  m_mpActoridActorData.erase(actorid);
  if (auto body = m_mpActoridActorGobj.find(actorid); body != m_mpActoridActorGobj.end()) {
    if (engine::GameObject* go = body->second.get()) {
      // Body and overlay hold plain pointers to the record, which may die when this method
      // returns, so both are cleared before the body is destroyed.
      WaaServices::Instance().BindCombatActor(*go, nullptr);
      for (auto* display : go->GetComponentsInChildren<CombatActorDisplay>(true)) display->actor(nullptr);
      engine::Destroy(go);
    }
    m_mpActoridActorGobj.erase(body);
  }
  if (m_actorPlayer == actor.get()) m_actorPlayer = nullptr;
}

MActor* CombatManager::ActorAtGridPosition(int32_t gridpos) const {
  auto it = m_mpGridposActor.find(gridpos);
  return it == m_mpGridposActor.end() ? nullptr : it->second.get();
}

engine::GameObject* CombatManager::ActorBody(const std::string& actorid) const {
  auto it = m_mpActoridActorGobj.find(actorid);
  return it == m_mpActoridActorGobj.end() ? nullptr : it->second.get();
}

engine::GameObject* CombatManager::GridTileObject(int32_t gridpos) const {
  auto it = m_mpGridposGridtile.find(gridpos);
  return it == m_mpGridposGridtile.end() ? nullptr : it->second.get();
}

// Only notes the cell and marks the target as changed, without checking that anyone stands there.
// Outside PlayerInput the pick is dropped, not kept for later.
void CombatManager::SelectGridpos(int32_t gridpos) {
  if (m_state != State::PlayerInput) return;
  m_gridposPlayerTarget = gridpos;
  m_fTargetDirty = true;
}

// ---- The empty-cell search ---------------------------------------------------------------------

int32_t CombatManager::EmptySpace(const std::string& strCol, const std::string& strRow) {
  if (!instance) {
    ScriptError("Tried to use emptyspace when not in combat!");
    return 0;
  }
  // The side depends on m_iSideCur, which starts at -1. Until it changes, with the player's side
  // going first, the search covers the enemy's cells.
  return instance->EmptySpaceOnSide(instance->isCurrentSidePlayer(), strCol, strRow);
}

int32_t CombatManager::EmptySpaceOnSide(bool fPlayerSide, const std::string& strCol, const std::string& strRow) {
  // Any word other than the two known ones, the empty string included, means the middle column or
  // row.
  const int32_t C = strCol == "front" ? 2 : strCol == "back" ? 0 : 1;
  const int32_t R = strRow == "bottom" ? 2 : strRow == "top" ? 0 : 1;
  // One draw of 0 to 3 gives two independent steps of 1 or 2; 3, for instance, gives a = 2 and b =
  // 2.
  const int32_t n = engine::Random::Range(0, 4);
  const int32_t a = n / 2 + 1, b = n % 2 + 1;
  // Stepping by 1 or 2 modulo 3 reaches both other columns, and the step decides which comes
  // first: from C = 2, a = 1 gives 0 then 1, and a = 2 gives 1 then 0. Rows work the same way.
  const int32_t c1 = (C + a) % 3, c2 = (c1 + a) % 3, r1 = (R + b) % 3, r2 = (r1 + b) % 3;
  using Cand = std::array<int32_t, 2>;
  // The groups hold 1, 2, 3, 2 and 1 cells, so each of the side's nine cells is tried once,
  // starting with the hinted one. For "front" and a middle row that is cell 6 on the player's side
  // and 13 on the enemy's.
  const std::vector<std::vector<Cand>> steps = {
      {{C, R}},
      {{c1, R}, {C, r1}},
      {{c1, r1}, {C, r2}, {c2, R}},
      {{c1, r2}, {c2, r1}},
      {{c2, r2}},
  };
  // A later group is looked at only when the earlier ones are full; several empty cells within one
  // group are equally likely.
  for (const std::vector<Cand>& step : steps) {
    std::vector<int32_t> empty;
    for (const Cand& cand : step) {
      const int32_t cell = GridposFor(fPlayerSide, cand[0], cand[1]);
      if (FIsSpaceEmpty(cell)) empty.push_back(cell);
    }
    if (empty.empty()) continue;
    if (empty.size() == 1) return empty[0];
    return empty[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(empty.size())))];
  }
  // Reached only when all nine cells are taken. Like the 0 of EmptySpace, -1 is no valid cell, so
  // PlaceActorAt ignores it.
  return -1;
}
