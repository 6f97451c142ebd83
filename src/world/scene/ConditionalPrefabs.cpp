/*
 * Each component here chooses during Awake and instantiates the choice in the same call, so a
 * later change to the player record, the save count or the switches does not alter what was
 * created. The gender component places its copy beside itself, under its own parent, while the
 * other two place theirs beneath themselves. Where the choice comes out unset, nothing is created.
 */
#include "world/scene/ConditionalPrefabs.h"

#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

// The copy becomes a sibling of this object, so the local position, rotation and scale are carried
// over to make it stand in the same place; local values are enough because both have the same
// parent. Gender 1 picks malePrefab and any other number femalePrefab.
void ConditionalPrefabGender::Awake() {
  const engine::TemplateHandle& choice = MPlayer::instance().GetInt("gender", 1) == 1 ? malePrefab : femalePrefab;
  if (!choice) return;
  engine::Transform& self = transform();
  engine::GameObject* go = engine::Instantiate(*choice, self.parent(), false);
  if (!go) return;
  go->transform().SetLocalPosition(self.localPosition());
  go->transform().SetLocalRotation(self.localRotation());
  go->transform().SetLocalScale(self.localScale());
}

void ConditionalPrefabGender::Reflect(engine::Reflector& r) {
  r.Asset("femalePrefab", femalePrefab);
  r.Asset("malePrefab", malePrefab);
}

// The order of the tests decides: a demo template wins over everything, but an unset one falls
// through to the save count. With saves allowed, 0 gives the new-game template, 1 the continue one
// and 3 the load-or-continue one; with allowContinue false, 3 saves still give the new-game one.
// An unset template gives null, not its neighbour. The result points into c and must not outlive
// it.
const engine::TemplateHandle* ConditionalPrefabNewOrContinue::Choose(const ConditionalPrefabNewOrContinue& c, int cSaves,
                                                                     bool showfloorDemo, bool allowContinue) {
  if (showfloorDemo && c.demoPrefab) return &c.demoPrefab;
  if (cSaves < 1 || !allowContinue) return c.newGamePrefab ? &c.newGamePrefab : nullptr;
  if (cSaves <= 1) return c.continueGamePrefab ? &c.continueGamePrefab : nullptr;
  return c.loadOrContinueGamePrefab ? &c.loadOrContinueGamePrefab : nullptr;
}

void ConditionalPrefabNewOrContinue::Awake() {
  Gulchward* main = Gulchward::instance;
  // Without a main component both switches are false, so the new-game template is chosen whatever
  // the number of saves.
  const engine::TemplateHandle* choice = Choose(*this, SavedGame::saveCount(), main && main->showfloorDemo,
                                                main && main->allowContinueOnTitleScreen);
  if (choice && *choice) engine::Instantiate(**choice, &transform(), false);
}

void ConditionalPrefabNewOrContinue::Reflect(engine::Reflector& r) {
  r.Asset("newGamePrefab", newGamePrefab);
  r.Asset("continueGamePrefab", continueGamePrefab);
  r.Asset("loadOrContinueGamePrefab", loadOrContinueGamePrefab);
  r.Asset("demoPrefab", demoPrefab);
}

void ConditionalPrefabRandom::Awake() {
  if (prefabs.empty()) return;
  // The index is drawn over all entries, so a name listed twice holds two places, and an empty
  // name is a draw that creates nothing: with {"a", "", "b"}, index 1 leaves the object bare.
  const std::string& name = prefabs[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(prefabs.size())))];
  if (name.empty()) return;
  if (engine::TemplateHandle choice = PrefabLoader::Load(name)) engine::Instantiate(*choice, &transform(), false);
}

void ConditionalPrefabRandom::Reflect(engine::Reflector& r) { r.Field("prefabs", prefabs); }
