// The area's element set: the refresh that keeps one Element per element record, and the
// lookups and scripts that go through it.

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "combat/CombatServices.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "script/ScriptContext.h"
#include "world/DepthSortingManager.h"
#include "world/areas/Waa.h"
#include "world/areas/WaaPlayer.h"
#include "world/elements/Element.h"
#include "world/paths/PathMesh.h"

namespace {

// Fills a special element from the cold-storage template with that prefix, or disables it.
void FillFromColdStorage(MWaa::MElement& record, const std::string& prefix) {
  // The record is changed in place, so what is copied here stays in it and the next refresh starts
  // from the filled record.
  if (MWaa::MElement* stored = MWaa::ElementFromColdStorage(prefix))
    record.CopyNoOverwrite(*stored);
  else
    record.SetBool(Element::KEY_FORCE_DISABLE, true);
}

// The id without its trailing digits and then one trailing "_".
std::string StrColdStoragePrefix(const std::string& id) {
  size_t end = id.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(id[end - 1]))) --end;
  // "barrel_12" loses "12" and then "_", giving "barrel"; "a_1_2" gives "a_1", since at most one
  // "_" goes. An id made only of digits ends up empty.
  if (end > 0 && id[end - 1] == '_') --end;
  return id.substr(0, end);
}

}  // namespace

Element* Waa::ElementForId(const std::string& id) const {
  // Null both for an unknown id and for an entry whose Ref no longer yields an element;
  // UpdateElements makes a new element in either case.
  const engine::Ref<Element>* found = m_mpStrElement.Find(id);
  return found ? found->get() : nullptr;
}

void Waa::UpdateElements() {
  if (!m_waa) return;
  std::vector<Element*> created;
  bool fPlayerRecord = false;
  // A copy: a creation script may add records.
  const std::vector<std::shared_ptr<MWaa::MElement>> records = m_waa->elements;
  for (const std::shared_ptr<MWaa::MElement>& sp : records) {
    MWaa::MElement& record = *sp;
    // 1. The element of the id, made when missing.
    Element* element = ElementForId(record.id);
    if (!element) {
      engine::GameObject* go = engine::GameObject::Create(record.id, Parent(elementParent));
      element = go->AddComponent<Element>();
      m_mpStrElement.Set(record.id, engine::Ref<Element>(element));
    }
    // 2. Special ids.
    MPlayer& player = MPlayer::instance();
    if (record.id == ID_ELEMENT_PARDNER) {
      // Runs on every refresh and before FInit, so the build reads the filled record. With a
      // pardnerIndex of 2 the template asked for is "pardner_2".
      FillFromColdStorage(record, "pardner_" + std::to_string(player.pardnerIndex()));
    } else if (record.id == ID_ELEMENT_HORSE) {
      FillFromColdStorage(record, "horse_" + std::to_string(player.horseIndex()));
    } else if (record.id == ID_ELEMENT_PLAYER) {
      fPlayerRecord = true;
      // Bound before FInit runs, so the element already counts as the player while it is being
      // built.
      element->SetIsPlayer(true);
    } else if (record.GetBool("coldstorage")) {
      // The exact id wins over its prefix: "barrel_3" is looked up as it stands and only then as
      // "barrel", so one template can serve a whole numbered series.
      MWaa::MElement* stored = MWaa::ElementFromColdStorage(record.id);
      if (!stored) stored = MWaa::ElementFromColdStorage(StrColdStoragePrefix(record.id));
      if (stored)
        record.CopyNoOverwrite(*stored);
      else
        record.SetBool(Element::KEY_FORCE_DISABLE, true);
    }
    // 3, 4. Build, then sort under the parent of its kind.
    const bool fRebuilt = element->FInit(&record);
    // Chosen after FInit, from the flags as the refresh leaves them. The floor test comes first,
    // so an element with both flags goes under the floor parent.
    const engine::Ref<engine::GameObject>& parent =
        element->isFloorDecal ? floorElementParent : element->isBackWall ? backWallParent : elementParent;
    if (engine::Transform* under = Parent(parent); element->transform().parent() != under)
      element->transform().SetParent(under, true);
    // 5. Clicks walk the player there; creation scripts run once everything exists.
    if (fRebuilt) {
      // A rebuild replaces the child objects, so handlers are attached again, and only then, or an
      // unchanged element would collect one more per refresh. The lambda holds a Ref rather than
      // the pointer, so a click after the element is gone does nothing.
      engine::Ref<Element> ref(element);
      CombatServices::Instance().AddShootHandlerInChildren(element->gameObject(), [this, ref] {
        if (Element* e = ref.get()) OnShootElement(*e);
      });
      if (std::optional<std::string> onCreate = element->onCreateScript(); onCreate && !onCreate->empty())
        created.push_back(element);
    }
  }
  // 6. Every area with a player has a "player" element.
  if (!fPlayerRecord && !hidePlayer() && !ElementForId(ID_ELEMENT_PLAYER)) {
    // This element has no record and skips FInit, so its element() is null; code that walks the
    // map must allow for that. Storing it under the id lets the next refresh find it instead of
    // making a second one.
    engine::GameObject* go = engine::GameObject::Create(ID_ELEMENT_PLAYER, Parent(elementParent));
    Element* element = go->AddComponent<Element>();
    m_mpStrElement.Set(ID_ELEMENT_PLAYER, engine::Ref<Element>(element));
    element->SetIsPlayer(true);
  }
  // 7. Creation scripts, each followed by the rebuild its record changes ask for.
  std::vector<engine::Ref<Element>> refs(created.begin(), created.end());
  // A script can destroy elements, its own included. The Ref is therefore resolved before the
  // script and once more before ReinitIfNeeded, never kept as a pointer across the run.
  for (const engine::Ref<Element>& ref : refs) {
    Element* element = ref.get();
    if (!element) continue;
    if (std::optional<std::string> onCreate = element->onCreateScript()) RunScriptElement(*element, *onCreate);
    if ((element = ref.get())) element->ReinitIfNeeded();
  }
  // 8.
  PathMesh::Rebuild(rightEdge);
}

void Waa::UpdateElementsAfterScript() {
  // The full refresh comes first, so the forced depth sort works on the elements the script added
  // or changed.
  UpdateElements();
  DepthSortingManager::ForceUpdateOneTime();
}

void Waa::RunScriptElement(Element& element, const std::string& script) {
  MWaa::MElement* record = element.element();
  ScriptContext ctx(script, &MPlayer::instance(), m_waa.get(), record, false);
  // Lets the script address the record's values under "element". An element without a record, such
  // as the player made by UpdateElements, runs without that namespace.
  if (ctx.evalContext() && record) ctx.evalContext()->AddNamespace("element", static_cast<MData*>(record));
  ctx.Run();
}

void Waa::OnShootElement(Element& element) {
  if (hidePlayer()) return;
  if (WaaPlayer* player = WaaPlayer::instance()) player->RequestMoveToElement(element);
}

// Nearness is measured along x alone. With xRef 10 and centres at x 7 and 12 the distances are 3
// and 2, so the second wins. When nothing qualifies, pos is zero and the result false.
bool Waa::FGetNearestInterestPosition(float xRef, engine::Vec3& pos) const {
  pos = {0, 0, 0};
  bool fFound = false;
  float best = std::numeric_limits<float>::max();
  for (const auto& [id, ref] : m_mpStrElement) {
    Element* element = ref.get();
    if (!element || !element->condition() || !element->element() || !element->element()->GetBool("interesting"))
      continue;
    const engine::Vec3 p = element->transform().position();
    const engine::Vec3 c = element->centerSprite();
    const float dist = std::fabs(p.x + c.x - xRef);
    // Equal distances keep the element met first in the map.
    if (fFound && dist >= best) continue;
    fFound = true;
    best = dist;
    pos = {p.x + c.x, p.y + c.y, p.z + c.z};
  }
  return fFound;
}

// True at the first element that reports an overlap; the rest are not asked.
bool Waa::FIsIntersecting(engine::Vec3 pos, float dX, float dZ) const {
  for (const auto& [id, ref] : m_mpStrElement)
    if (Element* element = ref.get(); element && element->FIsIntersecting(pos, dX, dZ)) return true;
  return false;
}
