// The horses in play: each place lends the horse the ride out takes (the town its loaner Biscuit,
// or a plain horse once the dam is open; the canyon the Gravel Boys' dark horse, or after the
// flood their wild-eyed one), the travel map rides the trail maker named for that horse, and each
// horse leaves its own kind of prints, with its own picture on the home marker.

#include <typeinfo>

#include "support/ScenarioFixture.h"
#include "menus/map/MapIcon.h"
#include "menus/map/MapScroll.h"
#include "ui/helpers/Hoofprint.h"

namespace scenario {
namespace {

using State = MapScroll::State;

// The kind of a print by its component.
std::string Kind(const Hoofprint& print) {
  if (dynamic_cast<const HoofprintPale*>(&print)) return "pale";
  if (dynamic_cast<const HoofprintDark*>(&print)) return "dark";
  if (dynamic_cast<const HoofprintCrazy*>(&print)) return "crazy";
  return typeid(print) == typeid(Hoofprint) ? "plain" : "other";
}

using Horses = GameScenario;

TEST_F(Horses, EachPlaceLendsItsHorseAndEachHorseLeavesItsOwnPrints) {
  NewGameWithoutTheClass();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  player.SetInt("road_coyote_met", 1);  // the rides go straight through
  // Town, canyon, town, canyon, town: the dam is opened on the first visit to the canyon, after
  // its horse was lent, as the dam's own script does it.
  struct Row {
    const char* from;
    bool fOpenTheDam;
    const char* horse;
    const char* prints;
    const char* to;
  } rows[] = {
      {"cinder_flats", false, "horse_biscuit", "pale", "bonebrush_canyon"},
      {"bonebrush_canyon", true, "horse_dark", "dark", "cinder_flats"},
      {"cinder_flats", false, "horse_plain", "plain", "bonebrush_canyon"},
      {"bonebrush_canyon", false, "horse_crazy", "crazy", "cinder_flats"},
  };
  TeleportInto("cinder_flats", {300, 0, 150});
  if (HasFatalFailure()) return;
  (void)player.FTryMapUnlock("bonebrush_canyon");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("from ") + row.from);
    ASSERT_EQ(WaaServices::Instance().Waaid(), row.from);
    EXPECT_EQ(player.horseId().value_or(""), row.horse) << "the place lends its horse";
    if (row.fOpenTheDam) player.SetInt("dam_opened", 1);

    MapScroll* map = OpenMap();
    ASSERT_NE(map, nullptr);
    // The home marker shows that horse's picture and no other.
    engine::Transform* portraits = map->transform().Find("view/zoom/home/horse");
    ASSERT_NE(portraits, nullptr);
    for (engine::Transform* child : portraits->children())
      EXPECT_EQ(child->gameObject().activeSelf(), child->gameObject().name() == row.horse) << child->gameObject().name();

    MapIcon* icon = map->IconForWaaid(row.to);
    ASSERT_NE(icon, nullptr);
    map->GoTo(*icon);
    std::vector<Hoofprint*> prints;
    ASSERT_TRUE(RunUntil([&] {
      WaaServices::TravelTrail* trail = map->trail();
      engine::GameObject* go = trail ? trail->object() : nullptr;
      prints = go ? go->GetComponentsInChildren<Hoofprint>(true) : std::vector<Hoofprint*>{};
      return prints.size() >= 2;
    }, 900)) << "the ride leaves prints";
    EXPECT_EQ(map->trail()->object()->name(), row.horse) << "the trail maker named for the horse";
    for (Hoofprint* print : prints) EXPECT_EQ(Kind(*print), row.prints);
    ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady(row.to); }, 1800)) << Stack();
    CloseDialogs();
  }
}

}  // namespace
}  // namespace scenario
