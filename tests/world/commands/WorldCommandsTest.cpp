// The world-side command set run through the real script runner against a loaded test area: the
// real sound player (heard through its rumble hook, which every played sound passes), the real
// teleport request and element bodies, and fakes for the fight, the effects, the game states and
// the player controller, whose Parts come later.

#include <gtest/gtest.h>

#include <sstream>

#include "app/GameAppServices.h"
#include "app/input/Controls.h"
#include "app/sound/FakeSoundSources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "script/ScriptContext.h"
#include "support/FakeCombatServices.h"
#include "world/WaaTestFixture.h"
#include "world/elements/ElementComponents.h"
#include "world/bodies/BodyBuilder.h"
#include "world/elements/Element.h"

namespace {

using waatest::WaaFixture;

// Stream output drops trailing zeros, so 20 reads "20" and 0.5 reads "0.5" in the expected calls,
// where std::to_string would give six decimals.
std::string F(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}


// Adds its lines to the call list inherited from the fake, so shakes and bubbles stand in order
// among the fight calls that the base class records, such as "StartFight" or "Add gravel_boy 11".
class CombatCalls final : public FakeCombatServices {
 public:
  void Shake(float scale, float duration, int32_t direction) override {
    calls.push_back("Shake " + F(scale) + " " + F(duration) + " " + std::to_string(direction));
  }
  // The line holds x, y and the timeout in seconds but not the offset's depth: "Speech crate Howdy
  // 3 40 2" is offset 3, 40 with the default timeout of 2.
  void TriggerSpeechBubble(bool fThought, engine::GameObject& target, const std::string& text,
                           const engine::Vec3& offset, float timeout) override {
    calls.push_back(std::string(fThought ? "Thought " : "Speech ") + target.name() + " " + text + " " + F(offset.x) +
                    " " + F(offset.y) + " " + F(timeout));
  }
};

// Takes the place of the fixture's FakePlayer and writes down placing, facing and expressions as
// text. Area loads and move requests are accepted without a line, so they can't disturb the
// comparison in the table test.
class PlayerCalls final : public WaaPlayer {
 public:
  engine::Vec3 pos;
  std::vector<std::string> calls;
  engine::Vec3 Position() override { return pos; }
  void SetPosition(const engine::Vec3& p) override {
    pos = p;
    calls.push_back("At " + F(p.x) + " " + F(p.y) + " " + F(p.z));
  }
  void OnWaaLoaded(MWaa*) override {}
  void RequestMoveToPoint(const engine::Vec3&) override {}
  void RequestFace(const std::string& expression, float dT) override {
    calls.push_back("Face " + expression + " " + F(dT));
  }
  void FaceLeft(bool fLeft) override { calls.push_back(fLeft ? "Left" : "Right"); }
};

// Notes the state's name instead of pushing a real state, while the other app services keep their
// real behaviour.
class StateCalls final : public GameAppServices {
 public:
  std::vector<std::string> pushed;
  void PushStateByName(const std::string& name) override { pushed.push_back(name); }
};

class WorldCommandsTest : public WaaFixture {
 protected:
  CombatCalls combat;
  PlayerCalls playerCalls;
  StateCalls app;
  std::vector<std::string> sounds, errors;
  // Writes into the sounds list above, so that list has to be declared first: members are built in
  // this order and destroyed in reverse.
  FakeSoundSources soundSources{&sounds};
  engine::ServiceScope<SoundSources> soundScope{&soundSources};

  void SetUp() override {
    WaaFixture::SetUp();
    RegisterElementComponents();
    CombatServices::Set(&combat);
    AppServices::Set(&app);
    // The base SetUp has already installed its own player, so this has to follow it. The base
    // TearDown clears the slot again.
    WaaPlayer::Set(&playerCalls);
    MEvalContext::s_errorObserver = [this](const std::string& e) { errors.push_back(e); };
    // The area must be in the models before it is requested. Its small set of elements gives the
    // tests fixed numbers: the crate at x 400 and depth 100, the deputy at x 600.
    ModelManager::Instance().Parse(R"({"waas": {"el_test": {"width": 2, "elements": {
        "crate": {"asset": "barrel", "x": 400, "z": 100, "script": "deputy_quill"},
        "deputy": {"prefab": "body_cowboy", "x": 600, "z": 100}}}}})",
                                   true);
    Request("el_test");
    FramesUntilLoaded();
    // FramesUntilLoaded also returns when it reaches its frame limit, so the load itself is
    // checked here.
    ASSERT_TRUE(waa->isLoaded());
  }
  // The slots and the observer point at members of this test, so they are emptied before the
  // members go. The base teardown comes last because it destroys the scene.
  void TearDown() override {
    MEvalContext::s_errorObserver = nullptr;
    CombatServices::Set(nullptr);
    AppServices::Set(nullptr);
    WaaFixture::TearDown();
  }

  // Runs one script state of the given commands (a JSON list) with the area record.
  void Run(const std::string& commands, const std::string& id = "t") {
    // Replaces the script under this id on each call. The extra "win" state lets a label be told
    // from a script name: WINFIGHT with "win" gives "Win t win", while "gravel_boys" is no state
    // here and gives "Lose gravel_boys -".
    ModelManager::Instance().Parse(R"({"scripts": {")" + id + R"(": {"start": )" + commands +
                                       R"(, "win": [["NOP"]]}}})",
                                   true);
    waa->lastLoadCount = ModelManager::Instance().loadCount;  // a new script is no data reload
    // No element is passed, so commands that act on the running element have none; tests that need
    // one go through RunScriptElement instead.
    ScriptContext ctx(id, &MPlayer::instance(), waa->waa(), nullptr, false);
    ctx.Run();
  }
  // Groups the calls by their source, not by time: fight and bubbles, effects, pushed states,
  // player, sounds. An expected list that mixes sources has to follow this order.
  std::vector<std::string> AllCalls() {
    std::vector<std::string> out = combat.calls;
    for (const std::string& c : fades.calls) out.push_back(c);
    for (const std::string& s : app.pushed) out.push_back("Push " + s);
    for (const std::string& c : playerCalls.calls) out.push_back(c);
    for (const std::string& s : sounds) out.push_back("Sound " + s);
    return out;
  }
  // Empties the recorded lists only. The player's position, the elements and their records keep
  // what earlier commands did to them.
  void ClearCalls() {
    combat.calls.clear();
    fades.calls.clear();
    app.pushed.clear();
    playerCalls.calls.clear();
    sounds.clear();
    errors.clear();
  }
  // The id must belong to the loaded area, since the result is dereferenced without a check.
  Element& El(const std::string& id) { return *waa->ElementForId(id); }
};

// The rows run one after another in the same area, with just the recorded calls and errors cleared
// in between. A row that changes an element or a fight setting therefore leaves it so for the rows
// below.
TEST_F(WorldCommandsTest, EveryOpCallsWhatItShouldWithItsDefaults) {
  // Some numbers are converted on the way. A shake time of 300 is taken as milliseconds and
  // becomes 0.3, while 0.25 stays seconds; an expression of 1500 lasts 1.5. Player depth 4 becomes
  // world depth 4 * 1.5 = 6. A bad value is not always a refusal: a PLAYSOUND second argument of 2
  // is reported and the sound still plays, and INITFIGHT with an unknown name is reported and
  // starts c_desert.
  struct Case {
    const char* commands;
    // Compared whole and in AllCalls order, so an empty list means that nothing at all was called.
    std::vector<std::string> calls;
    // Matched as part of a report, and other reports may stand beside it. With nullptr a single
    // report of any kind fails the row.
    const char* error;  // a report the command must make, or none
  } cases[] = {
      {R"([["SOUND", "gunshot01"]])", {"Sound gunshot01"}, nullptr},
      {R"([["PLAYSOUND", "gunshot01,0"]])", {}, nullptr},
      {R"([["PLAYSOUND", "gunshot01,2"]])", {"Sound gunshot01"}, "outside 0..1"},
      {R"([["PLAYSOUND", "gunshot01,1,0"]])", {}, nullptr},
      {R"([["PLAYSOUND"]])", {}, "expected at least <soundname>, got no arguments"},
      {R"([["PLAYSOUNDS", "gunshot"]])", {}, "expected at least <prefix>,<offset>,<firstsuffix>"},
      {R"([["SCREENSHAKE"]])", {"Shake 20 0.5 2"}, nullptr},
      {R"([["SCREENSHAKE", "5,300, Vertical "]])", {"Shake 5 0.3 1"}, nullptr},
      {R"([["SCREENSHAKE", "5,0.25,horiz"]])", {"Shake 5 0.25 0"}, nullptr},
      {R"([["SCREENSHAKE", "5,0.25,sideways"]])", {"Shake 5 0.25 2"}, "sideways"},
      {R"([["INITFIGHT", "nowhere"]])", {"InitFight c_desert", "Win t win", "Lose t lose", "Runaway t runaway"}, "nowhere"},
      {R"([["INITFIGHT"]])", {"InitFight c_desert", "Win t win", "Lose t lose", "Runaway t runaway"}, nullptr},
      {R"([["WINFIGHT", "win"]])", {"Win t win"}, nullptr},
      {R"([["LOSEFIGHT", "gravel_boys"]])", {"Lose gravel_boys -"}, nullptr},
      {R"([["ADDCOMBATANT", "11,gravel_boy"]])", {"Add gravel_boy 11"}, nullptr},
      {R"([["ADDCOMBATANT", "11"]])", {}, "expects 2 arguments"},
      {R"([["ADDCOMBATANTPROPERTY", "11,hp,5"]])", {"AddProp 11 hp 5"}, nullptr},
      {R"([["REMOVECOMBATANT", "pardner"]])", {"Remove pardner"}, nullptr},
      {R"([["STARTFIGHT"]])", {"StartFight"}, nullptr},
      {R"([["WINSOUND", "win_fight"]])", {"WinSound win_fight"}, nullptr},
      {R"([["NPCSTORE", "cinder_store"]])", {"Push store"}, nullptr},
      {R"([["SHOWCLASSCHOOSER"]])", {"Push choose_class"}, nullptr},
      {R"([["TELEPORTPLAYER", "10,4,0"]])", {"At 10 0 6", "Left"}, nullptr},
      {R"([["TELEPORTPLAYER", "10,4"]])", {"At 10 0 6", "Right"}, nullptr},
      {R"([["TELEPORTPLAYER", "10"]])", {}, "expects <x>,<depth>"},
      {R"([["PLAYEREXPRESSION", "grin,1500"]])", {"Face grin 1.5"}, nullptr},
      {R"([["PLAYEREXPRESSION", "grin"]])", {}, "expects <expression>,<duration>"},
      {R"([["RIPPLE", "crate,splash"]])", {"Ripple splash"}, nullptr},
      {R"([["RIPPLE", "nothing,splash"]])", {}, "wants element [nothing]"},
      {R"([["SPEECHBUBBLE", "crate,3,40", "Howdy"]])", {"Speech crate Howdy 3 40 2"}, nullptr},
      {R"([["THOUGHTBUBBLE", "crate,0,0,500", "Hmm"]])", {"Thought crate Hmm 0 0 0.5"}, nullptr},
      {R"([["SPEECHBUBBLE", "nothing", "Howdy"]])", {}, nullptr},
      {R"([["ANIMATE", "crate"]])", {}, "expects at least 2 arguments"},
      {R"([["MOVEELEMENT", "nothing,1,2"]])", {}, "wants element [nothing]"},
      {R"([["DISABLEPLAYERINPUT"]])", {}, "got no arguments"},
      {R"([["DISABLEPLAYERINPUT", "0"]])", {}, nullptr},
      {R"([["WAA", "nowhere"]])", {}, "waaid [nowhere] wasn't found!"},
      {R"([["WAA", "cinder_store,200"]])", {}, "should be [<waaid>] or [<waaid>, <x>, <y>]"},
      {R"([["SAY", "nobody took this"]])", {}, nullptr},
      {R"([["REMOVECOMBATANTPROPERTY", "11,hp"]])", {"RemoveProp 11 hp"}, nullptr},
      {R"([["RUNAWAYFIGHT", "runaway"]])", {"Runaway runaway -"}, nullptr},
      {R"([["LOSESOUND", "lose_fight"]])", {"LoseSound lose_fight"}, nullptr},
      {R"([["WINSOUND"]])", {}, "expects a sound name"},
      {R"([["RESETANIMATION", "crate,extra"]])", {}, "expects one argument, got [crate,extra]"},
      {R"([["TELEPORTELEMENT", "crate,500,60,1,walk"]])", {}, "has no use for"},
      {R"([["CHANGEWAAPROPERTY", "music"]])", {}, "expects at least 2 arguments"},
      {R"([["CHANGEELEMENTPROPERTY", "nothing,alpha,1"]])", {}, "wants element record [nothing]"},
  };
  for (const Case& c : cases) {
    ClearCalls();
    Run(c.commands);
    // Command sounds of the commandsounds table may join; only the named calls are compared.
    std::vector<std::string> calls = AllCalls();
    // Drops a sound the row doesn't name, unless the row's own command has SOUND in it. There each
    // sound counts, so the rows that expect silence, such as PLAYSOUND with "gunshot01,0", really
    // prove it.
    std::erase_if(calls, [&](const std::string& s) {
      return s.starts_with("Sound ") && std::find(c.calls.begin(), c.calls.end(), s) == c.calls.end() &&
             std::string(c.commands).find("SOUND") == std::string::npos;
    });
    EXPECT_EQ(calls, c.calls) << c.commands;
    if (c.error) {
      bool found = false;
      for (const std::string& e : errors) found = found || e.find(c.error) != std::string::npos;
      EXPECT_TRUE(found) << c.commands << " should report " << c.error;
    } else {
      EXPECT_TRUE(errors.empty()) << c.commands << ": " << (errors.empty() ? "" : errors.front());
    }
  }
}

// The fourth argument is the number of variants, and the pick is added to the name as two digits:
// "gunshot" with 3 gives gunshot01 to gunshot03. The test accepts any of them and doesn't ask that
// all three turn up.
TEST_F(WorldCommandsTest, SoundVariantsPickATwoDigitNumber) {
  // The second argument is 1, so no run may stay silent: twelve runs have to give twelve sounds.
  for (int i = 0; i < 12; ++i) Run(R"([["PLAYSOUND", "gunshot,1,1,3"]])");
  ASSERT_EQ(sounds.size(), 12u);
  for (const std::string& s : sounds) EXPECT_TRUE(s == "gunshot01" || s == "gunshot02" || s == "gunshot03") << s;
  ClearCalls();
  Run(R"([["PLAYSOUND", "click,1,1,1"]])");
  EXPECT_EQ(sounds, std::vector<std::string>{"click01"});  // a count below 2 always picks 1
}

// The timer itself is the input layer's; here the clamp is reported and the block starts.
TEST_F(WorldCommandsTest, DisablingPlayerInputIsClampedToTwentySeconds) {
  Run(R"([["DISABLEPLAYERINPUT", "30000"]])");
  // 30000 is over the limit, which costs one report but doesn't refuse the command, so input is
  // still disabled afterwards.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("the most is 20000"), std::string::npos);
  EXPECT_TRUE(Controls::isPlayerInputDisabled());
}

TEST_F(WorldCommandsTest, TeleportsAskForTheAreaWithASaveAndForceOnlyWhenAsked) {
  Run(R"([["WAA", "cinder_store,200,150"]])");
  // This is a copy of the pending request, read before a frame runs, so it shows what the command
  // itself asked for.
  WaaRequest req = Waa::waareqTeleport();
  EXPECT_EQ(req.waaid.value_or(""), "cinder_store");
  EXPECT_TRUE(req.F(WaaRequestFlags::Save));
  EXPECT_TRUE(req.F(WaaRequestFlags::PlayerPosition));
  // Depth 150 in the command is 150 * 1.5 = 225 in the world.
  EXPECT_FLOAT_EQ(req.pos.z, 225);
  // Kept from before the second command: a new teleport takes the next number, which tells two
  // requests apart even when both name the same area.
  const int32_t uid = req.uid;
  Run(R"([["WAAFORCE", "cinder_store"]])");
  // WAAFORCE was given no coordinates, so the position flag of the earlier request must not carry
  // over.
  EXPECT_FALSE(Waa::waareqTeleport().F(WaaRequestFlags::PlayerPosition));
  EXPECT_EQ(Waa::waareqTeleport().uid, uid + 1);
}

TEST_F(WorldCommandsTest, ElementOpsReachTheElementsAndTheirRecords) {
  Element& crate = El("crate");
  const int32_t version = crate.element()->version;
  // A property change goes to the element's record and raises its version by one. The element's
  // own alpha is checked after REFRESHWAA below, which brings the record's values to the elements.
  Run(R"([["CHANGEELEMENTPROPERTY", "crate,alpha,0.5"]])");
  EXPECT_EQ(crate.element()->GetStr("alpha"), "0.5");
  EXPECT_EQ(crate.element()->version, version + 1);
  Run(R"([["REFRESHWAA"]])");
  EXPECT_FLOAT_EQ(crate.alpha(), 0.5f);

  Run(R"([["CHANGEWAAPROPERTY", "music,town_theme"]])");
  EXPECT_EQ(waa->waa()->GetStr("music"), "town_theme");

  Run(R"([["ADDELEMENTPROP", "crate,topper,hat_feather"]])");
  ASSERT_NE(crate.bodybuilder(), nullptr);
  EXPECT_NE(crate.bodybuilder()->GobjProp("topper"), nullptr);
  Run(R"([["REMOVEELEMENTPROP", "crate,topper"]])");
  // The removed prop is looked up after a frame, which gives its destruction time to finish.
  Frames(1);
  EXPECT_EQ(crate.bodybuilder()->GobjProp("topper"), nullptr);

  // No frame runs after this, so the body still holds the request as it was made. Depth 120
  // becomes 180, and the missing speed becomes 100.
  Run(R"([["MOVEELEMENT", "deputy,800,120"]])");
  BodyBuilder* body = El("deputy").bodybuilder();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->currentMoveRequest().posGoal.x, 800);
  EXPECT_FLOAT_EQ(body->currentMoveRequest().posGoal.z, 180);
  EXPECT_FLOAT_EQ(body->currentMoveRequest().speed, 100);
  EXPECT_TRUE(body->currentMoveRequest().strEvent.empty());  // not queued: nothing to wait for
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Flags carry the values out of the script so that they can be read from the player. The three
// keys reach the running element, an element by id and an area by id; depth reads 100, the
// record's value, not the world's 150. The used mark is stored under area and element together,
// "el_test.crate".
TEST_F(WorldCommandsTest, ElementScriptsMarkTheirElementUsedAndReadItThroughTheElementKeys) {
  ModelManager::Instance().Parse(R"({"scripts": {"use": {"start": [
      ["ADDFLAG", "seen_x,@element.x@"], ["ADDFLAG", "typed_z,@element:crate.z@"],
      ["ADDFLAG", "area_width,@waa:el_test.width@"], ["MARKUSED"]]}}})",
                                 true);
  // This script is parsed without Run, so the area's load count has to be brought level here too.
  waa->lastLoadCount = ModelManager::Instance().loadCount;
  waa->RunScriptElement(El("crate"), "use");
  MPlayer& p = MPlayer::instance();
  EXPECT_EQ(p.GetInt("seen_x"), 400);
  EXPECT_EQ(p.GetInt("typed_z"), 100);
  EXPECT_EQ(p.GetInt("area_width"), 2);
  EXPECT_TRUE(p.IsUsed("el_test.crate"));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Where the Part that does the work comes later, its stand-in says so once per operation.
TEST_F(WorldCommandsTest, LaterPartsSayOnceThatTheyAreNotThereYet) {
  // TearDown empties this slot anyway, so unlike the render services it isn't put back at the end.
  CombatServices::Set(nullptr);
  RenderServices::Set(nullptr);
  const std::pair<const char*, const char*> cases[] = {
      {R"([["SCREENSHAKE"]])", "Combat: Shake is not available yet"},
      {R"([["INITFIGHT"]])", "Combat: InitFight is not available yet"},
      {R"([["ADDCOMBATANT", "11,gravel_boy"]])", "Combat: AddCombatant is not available yet"},
      {R"([["STARTFIGHT"]])", "Combat: StartFight is not available yet"},
      {R"([["SPEECHBUBBLE", "crate", "Howdy"]])", "Combat: TriggerSpeechBubble is not available yet"},
      {R"([["PARTICLEBURSTWAA", "crate,dust_puff"]])", "Render: StartSpriteParticle is not available yet"},
  };
  for (const auto& [commands, line] : cases) {
    Run(commands);
    Run(commands);
    // Count searches the whole log since SetUp, so a second line from the repeated run, or from an
    // earlier row, would fail here.
    EXPECT_EQ(Count(line), 1) << commands;
  }
  // Puts the fixture's fake back, so that the teardown runs with the same render services as in
  // the other tests.
  RenderServices::Set(&fades);
}

TEST_F(WorldCommandsTest, ASoundPlayedForAnElementNeedsTheElementAsItsObject) {
  ModelManager::Instance().Parse(R"({"scripts": {"local": {"start": [["PLAYSOUNDLOCAL", "gunshot01"]]}}})", true);
  waa->lastLoadCount = ModelManager::Instance().loadCount;
  // Running the script for the crate is what gives the sound its object; the second half runs the
  // same command without an element.
  waa->RunScriptElement(El("crate"), "local");
  // The pool's positional source plays at the element's own sound object.
  engine::Transform* at = El("crate").transform().Find("soundsource");
  ASSERT_NE(at, nullptr);
  auto playing = at->gameObject().GetComponentsInChildren<engine::AudioSourceComponent>(true);
  bool found = false;
  // A source may have no clip, so that is checked before the name, of which only the ending is
  // compared.
  for (auto* src : playing) found = found || (src->source.clip() && src->source.clip()->name().ends_with("gunshot01.wav"));
  EXPECT_TRUE(found);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Run passes no element, so the command has no place to play at and must report that, once.
  Run(R"([["PLAYSOUNDLOCAL", "gunshot01"]])");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Not currently running \"from\" any element"), std::string::npos);
}

}  // namespace
