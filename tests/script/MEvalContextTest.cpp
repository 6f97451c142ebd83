/*
 * Checks how a full key such as item:hat.name is resolved to a record and the rest of the key, and
 * how the static accessors read and write through that result. The fixture links its own records
 * into a fake model, and most lookup tests push a context over scratch, so a key that falls back
 * shows up as a hit on scratch. The remaining tests cover namespaces, clones that share them, and
 * the context stack with its guards. With nothing on the stack, keys are resolved against the
 * player.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "script/MEvalContext.h"
#include "script/ScriptTestFixture.h"

namespace {

class EvalContextTest : public ScriptTest {
 protected:
  FakeItem hat{"hat"};
  MData rope{MData::SKILL, "rope"};
  MData actor{MData::ACTOR, "bandit"};
  MData element{MData::WAA_ELEMENT, "door"};
  MData town{MData::WAA, "town"};
  MData desert{MData::WAA, "desert"};
  MData scratch{MData::FLAGS, "scratch"};

  void SetUp() override {
    ScriptTest::SetUp();
    // The model holds pointers to the fixture's own members, so tests can compare addresses to see
    // which record was found. actor and element aren't linked here; tests place them in the fight
    // or the loaded area themselves.
    model.records["item"]["hat"] = &hat;
    model.records["skill"]["rope"] = &rope;
    model.records["waa"]["desert"] = &desert;
    model.records["waa"]["town"] = &town;
    hat.SetString("name", "Big Hat");
    hat.enchantments.SetInt("muscle", 2);
    rope.SetString("name", "Roping");
    actor.SetInt("hp", 30);
    element.SetString("asset", "door_red");
    town.SetString("name", "Gulch");
    desert.SetString("name", "Desert");
    model.player.SetString("name", "Tex");
    model.player.gear["head"] = &hat;
    model.daily.SetInt("visited", 1);
    model.perma.SetInt("deaths", 4);
    // The player, hat and scratch each have a different name, so the text read for "name" tells
    // which record answered.
    scratch.SetString("name", "scratchpad");
  }

  // The record and key a full key resolves to.
  std::pair<MData*, std::string> Resolve(const std::string& key) {
    std::string rk;
    MData* record = MEvalContext::ResolveContext(key, rk);
    return {record, rk};
  }
};

TEST_F(EvalContextTest, EmptyStackReadsThePlayer) {
  EXPECT_EQ(MEvalContext::GetString("player.name"), "Tex");
  EXPECT_EQ(MEvalContext::GetString("name"), "Tex");
  EXPECT_EQ(MEvalContext::data(), &model.player);
  MData other(MData::FLAGS, "other");
  std::string rk;
  // The third argument replaces the default record for keys without a namespace only; an explicit
  // "player." still reaches the player and is stripped to "x".
  EXPECT_EQ(MEvalContext::ResolveContext("x", rk, &other), &other);
  EXPECT_EQ(MEvalContext::ResolveContext("player.x", rk, &other), &model.player);
  EXPECT_EQ(rk, "x");
}

TEST_F(EvalContextTest, KeyResolutionTable) {
  MEvalContext::Push(&scratch);
  combat.fight = true;
  combat.grid[5] = &actor;
  model.loadedWaa = &town;
  model.loadedElements["door"] = &element;
  // A key that can't be resolved lands on the pushed record with its text unchanged, as
  // item:boot.name does. A known prefix is removed, and nested records are followed as far as they
  // go: gear.head leads on to hat, but with nothing worn on the feet the search stops at the
  // player with gear.feet.name left over.
  struct Case {
    const char* key;
    MData* record;
    const char* resolvedKey;
  } cases[] = {
      {"name", &scratch, "name"},
      {"player.name", &model.player, "name"},
      {"dailyflags.visited", &model.daily, "visited"},
      {"permaflags.deaths", &model.perma, "deaths"},
      {"dailyflags.", &scratch, "dailyflags."},  // dot last: no namespace
      {".visited", &scratch, ".visited"},        // dot first: no namespace
      {"nospace.key", &scratch, "nospace.key"},
      {"item:hat.name", &hat, "name"},
      {"item:hat.enchantments.muscle", &hat.enchantments, "muscle"},
      {"item:boot.name", &scratch, "item:boot.name"},
      {"skill:rope.name", &rope, "name"},
      {"item:hat.x", &hat, "x"},
      {"item:h.x", &scratch, "item:h.x"},  // ':' within the last three characters
      {"player.gear.head.name", &hat, "name"},
      {"player.gear.feet.name", &model.player, "gear.feet.name"},
      {"actor:5.hp", &actor, "hp"},
      {"actor:6.hp", &scratch, "actor:6.hp"},
      {"waa:town.name", &town, "name"},
      {"waa:desert.name", &desert, "name"},
      {"element:door.asset", &element, "asset"},
      {"element:window.asset", &scratch, "element:window.asset"},
  };
  for (const Case& c : cases) {
    auto [record, rk] = Resolve(c.key);
    EXPECT_EQ(record, c.record) << c.key;
    EXPECT_EQ(rk, c.resolvedKey) << c.key;
  }
  EXPECT_EQ(MEvalContext::GetString("item:hat.name"), "Big Hat");
  EXPECT_EQ(MEvalContext::GetInt("player.gear.head.enchantments.muscle"), 2);
  // Looking up an unknown item, an empty combat position or an element that isn't loaded falls
  // back silently; the next test has the cases that report.
  EXPECT_TRUE(errors.empty());
}

TEST_F(EvalContextTest, TypedKeysThatFallBackReportWhy) {
  MEvalContext::Push(&scratch);
  // actor is not on the grid and no fight is running. The missing fight is reported, unlike an
  // empty position during one.
  auto [record, rk] = Resolve("actor:5.hp");
  EXPECT_EQ(record, &scratch);
  EXPECT_EQ(rk, "actor:5.hp");
  EXPECT_TRUE(ErrorContains("property [actor:5.hp] isn't available because we're not in combat"));
  // The position is checked only within a fight, so without this line the message would again be
  // about combat.
  combat.fight = true;
  Resolve("actor:top.hp");
  EXPECT_TRUE(ErrorContains("property [actor:top.hp] should have a combat postition number instead of [top]"));
  Resolve("horse:red.speed");
  EXPECT_TRUE(ErrorContains("unknown data type [horse] in property [horse:red.speed]"));
  auto [elementRecord, elementKey] = Resolve("element:door.asset");  // no area loaded
  EXPECT_EQ(elementRecord, &scratch);
  EXPECT_EQ(elementKey, "element:door.asset");
}

TEST_F(EvalContextTest, AccessorsWriteWhereKeysResolve) {
  MEvalContext::Push(&scratch);
  // The prefix decides where a write goes: the value lands in the daily record although scratch is
  // the pushed one.
  MEvalContext::SetInt("dailyflags.days", 3);
  EXPECT_EQ(model.daily.GetInt("days"), 3);
  MEvalContext::SetBool("player.brave", true);
  EXPECT_EQ(model.player.GetStr("brave"), "1");
  MEvalContext::SetString("item:hat.color", "red");
  EXPECT_EQ(hat.GetStr("color"), "red");
  EXPECT_TRUE(MEvalContext::HasKey("item:hat.color"));
  EXPECT_TRUE(MEvalContext::FIsSet("name"));
  EXPECT_FALSE(MEvalContext::FIsSet("missing"));
  MEvalContext::AddToArray("list", "a");
  // A comma inside a value must not split it: the array has two entries, not three.
  MEvalContext::AddToArray("list", "b,c");
  EXPECT_EQ(MEvalContext::GetArray("list"), (std::vector<std::string>{"a", "b,c"}));
  EXPECT_EQ(MEvalContext::GetAndRemoveString("name"), "scratchpad");
  EXPECT_FALSE(scratch.HasKey("name"));
  // The first call took the key away, so the second gives the default.
  EXPECT_EQ(MEvalContext::GetAndRemoveString("name", "gone"), "gone");
  MEvalContext::RemoveKey("item:hat.color");
  EXPECT_FALSE(hat.HasKey("color"));
  // none and the empty text stay apart
  scratch.SetString("empty", "");
  EXPECT_EQ(MEvalContext::GetString("empty"), std::optional<std::string>(""));
  EXPECT_EQ(MEvalContext::GetString("absent"), std::nullopt);
}

TEST_F(EvalContextTest, KeysWithoutAnyRecordGiveTheirDefault) {
  // With neither a pushed record nor a player there is nothing left to fall back to.
  struct NoPlayerModel final : FakeScriptModel {
    MData* Player() override { return nullptr; }
  } noPlayer;
  ScriptModel::Set(&noPlayer);
  // The cast picks the overload for a record, since a bare nullptr would fit a context pointer as
  // well.
  MEvalContext::Push(static_cast<MData*>(nullptr));
  std::string rk;
  EXPECT_EQ(MEvalContext::ResolveContext("x", rk), nullptr);
  EXPECT_EQ(MEvalContext::GetString("x", "def"), "def");
  EXPECT_TRUE(ErrorContains("Key [x] doesn't refer to any known context!"));
  EXPECT_FALSE(MEvalContext::FIsSet("x"));
  EXPECT_EQ(MEvalContext::GetInt("x", 9), 9);
  MEvalContext::SetInt("x", 1);  // nothing to write to: no effect, no crash
  MEvalContext::ResetStatics();
  // noPlayer is a local, so the static model pointer has to return to the fixture's model before
  // this scope ends.
  ScriptModel::Set(&model);
}

TEST_F(EvalContextTest, NamespacesAndConstruction) {
  auto ctx = std::make_shared<MEvalContext>(&scratch);
  // Holds because this is the first context made in the test; one created earlier would take the
  // 1.
  EXPECT_EQ(ctx->uid, 1u);
  EXPECT_EQ(ctx->GetNamespace(std::nullopt), &scratch);
  EXPECT_EQ(ctx->GetNamespace("player"), &model.player);
  EXPECT_EQ(ctx->GetNamespace("dailyflags"), &model.daily);
  EXPECT_EQ(ctx->GetNamespace("permaflags"), &model.perma);
  EXPECT_EQ(ctx->QueueIdentity(), ctx.get());
  EXPECT_FALSE(ctx->handleCommand);

  // Over the player record itself, "player" is that record.
  FakePlayer other;
  // The model still has model.player, so this shows that the context's own record is preferred
  // when it is a player.
  EXPECT_EQ(MEvalContext(&other).GetNamespace("player"), &other);

  // Typed namespace names are looked up on demand and remembered.
  EXPECT_EQ(ctx->GetNamespace("item:hat"), &hat);
  // The lookup above stored its result under the full name, type prefix included.
  EXPECT_TRUE(ctx->m_mpStrNamespaceData.Contains("item:hat"));
  EXPECT_EQ(ctx->GetNamespace("effect:hat"), nullptr);
  // Both halves around the colon are required; with either one empty there is no record.
  EXPECT_EQ(ctx->GetNamespace("item:"), nullptr);
  EXPECT_EQ(ctx->GetNamespace(":hat"), nullptr);

  ctx->EnsureNamespace("dialog_state");
  MData* state = ctx->GetNamespace("dialog_state");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->category, MData::FLAGS);
  EXPECT_EQ(state->id, "dialog_state");
  // Zeroes are kept, so a state set to 0 can be told from one that was never set.
  EXPECT_FALSE(state->removeZeroes);
  ctx->EnsureNamespace("dialog_state");
  // A second call must hand back the same record, or pointers and values held from the first would
  // be lost.
  EXPECT_EQ(ctx->GetNamespace("dialog_state"), state);
  ctx->RemoveNamespace("dialog_state");
  EXPECT_EQ(ctx->GetNamespace("dialog_state"), nullptr);
  // ctx was never pushed, and the static form asks only the context on top of the stack.
  EXPECT_EQ(MEvalContext::GetNamespaceStatic("player"), nullptr);  // nothing on the stack
}

// A namespace made after another context's was let go starts as a fresh one: only its id, its
// zeroes kept, whatever the earlier one held or was changed to; and the earlier one is gone.
TEST_F(EvalContextTest, MadeNamespacesStartFreshAfterOthersAreLetGo) {
  // Watches the record without keeping it alive, so expired() tells whether anything else still
  // holds it.
  std::weak_ptr<MData> earlier;
  {
    auto ctx = std::make_shared<MEvalContext>(&scratch);
    MData* state = ctx->EnsureNamespace("dialog_state");
    for (int i = 0; i < 20; ++i) state->SetInt("k" + std::to_string(i), i + 1);  // past the small-map size
    // These two changes, like the twenty keys, must not show up in a record made later.
    state->removeZeroes = true;
    state->category = MData::PLAYER;
    earlier = *ctx->m_mpStrNamespaceData.Find("dialog_state");
    ctx->EnsureNamespace("__command_args")->SetString("__GOTO", "b");
    EXPECT_FALSE(earlier.expired());
  }
  EXPECT_TRUE(earlier.expired());
  // Two names were used by the earlier context and one is new; all must start out the same.
  for (const char* name : {"dialog_state", "__command_args", "other"}) {
    SCOPED_TRACE(name);
    auto ctx = std::make_shared<MEvalContext>(&scratch);
    MData* made = ctx->EnsureNamespace(name);
    EXPECT_EQ(made->category, MData::FLAGS);
    EXPECT_EQ(made->id, name);
    EXPECT_FALSE(made->removeZeroes);
    EXPECT_EQ(made->data.Keys(), std::vector<std::string>{"id"});
    EXPECT_EQ(made->GetStr("id"), name);
    EXPECT_FALSE(made->HasKey("k3"));
    made->SetInt("zero", 0);
    // A stored 0 reads back as "0", so the earlier record's removeZeroes = true didn't carry over.
    EXPECT_EQ(made->GetStr("zero"), "0");
  }
}

TEST_F(EvalContextTest, ClonesShareNamespaceRecords) {
  auto source = std::make_shared<MEvalContext>(&scratch);
  source->EnsureNamespace("dialog_state");
  source->handleCommand = [](MEvalContext&, MCommand&) { return true; };
  source->strScriptContext = "sheriff";
  source->reloadWaaAfter = true;
  MScript script("sheriff");
  source->scriptContext = &script;

  // The three copies differ in handler and queue. Clone drops the handler and has its own queue
  // identity, CloneChild keeps the handler and the source's identity, and CloneAside keeps the
  // handler with an identity of its own.
  auto clone = source->Clone();
  auto child = source->CloneChild();
  auto aside = source->CloneAside();
  EXPECT_NE(clone->uid, source->uid);
  EXPECT_FALSE(clone->handleCommand);
  EXPECT_TRUE(child->handleCommand);
  EXPECT_TRUE(aside->handleCommand);
  EXPECT_EQ(clone->QueueIdentity(), clone.get());
  EXPECT_EQ(child->QueueIdentity(), source.get());
  EXPECT_EQ(aside->QueueIdentity(), aside.get());
  EXPECT_EQ(clone->strScriptContext, "sheriff");
  EXPECT_EQ(clone->scriptContext, &script);
  EXPECT_TRUE(clone->reloadWaaAfter);
  EXPECT_EQ(clone->m_dataContext, &scratch);

  // Written through the source after cloning and read through the clone, which works only because
  // both point to one record.
  source->GetNamespace("dialog_state")->SetString("lastoption", "yes");
  MEvalContext::Push(clone);
  EXPECT_EQ(MEvalContext::GetString("dialog_state.lastoption"), "yes");
  // The namespace made by EnsureNamespace outlives the context that made it.
  source.reset();
  EXPECT_EQ(MEvalContext::GetString("dialog_state.lastoption"), "yes");
  // The child doesn't keep its source alive: once the source is gone, it becomes its own queue
  // identity.
  EXPECT_EQ(child->QueueIdentity(), child.get());
}

TEST_F(EvalContextTest, StackAndGuards) {
  EXPECT_EQ(MEvalContext::instance(), nullptr);
  EXPECT_EQ(MEvalContext::Pop(), nullptr);
  {
    MEvalContextPusher guard(&scratch);
    ASSERT_NE(MEvalContext::instance(), nullptr);
    EXPECT_EQ(MEvalContext::data(), &scratch);
    {
      // A null record pushes nothing, so the guard must not pop anything either, or it would take
      // away the outer entry.
      MEvalContextPusher none(static_cast<MData*>(nullptr));
      EXPECT_EQ(none.context, nullptr);
      EXPECT_EQ(MEvalContext::data(), &scratch);
    }
    EXPECT_EQ(MEvalContext::data(), &scratch);
  }
  EXPECT_EQ(MEvalContext::instance(), nullptr);

  std::vector<std::string> logged;
  // The sink writes into the local vector by reference, so the previous sink is put back below
  // before the vector goes away.
  auto previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view text) { logged.emplace_back(text); });
  auto outer = std::make_shared<MEvalContext>(&scratch);
  {
    MEvalContextPusher guard(outer);
    // At the end of the scope the guard compares the top with its own context, logs the mismatch
    // and still pops a single entry. That leaves outer on the stack.
    MEvalContext::PushPlayer();  // pushed without a guard: the guard finds someone else on top
  }
  engine::Log::SetSink(previous);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Evaluation context state is broken");
  ASSERT_NE(MEvalContext::instance(), nullptr);  // the guard popped one entry, the player's
  EXPECT_EQ(MEvalContext::instance(), outer.get());
}

TEST_F(EvalContextTest, ScriptNodeQuery) {
  // Covers the missing pieces in turn: no context at all, then a context without a script, both
  // answering false instead of failing.
  EXPECT_FALSE(MEvalContext::FDoesScriptNodeExistInCurrentContext("start"));
  MScript script("s");
  script.NewState("start");
  auto ctx = std::make_shared<MEvalContext>(&scratch);
  MEvalContext::Push(ctx);
  EXPECT_FALSE(MEvalContext::FDoesScriptNodeExistInCurrentContext("start"));
  ctx->scriptContext = &script;
  EXPECT_TRUE(MEvalContext::FDoesScriptNodeExistInCurrentContext("start"));
  EXPECT_FALSE(MEvalContext::FDoesScriptNodeExistInCurrentContext("end"));
}

}  // namespace
