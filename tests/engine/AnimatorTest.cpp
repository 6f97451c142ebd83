// The animator: controllers read from JSON, cross-fades, clip events across loop wraps,
// triggers consumed by their transition, behaviour callbacks in order, Play, Rebind, keyed
// values, the frame's animation step, the scripted fake and the sprite rig.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FakeAnimator.h"
#include "engine/anim/SpriteRig.h"
#include "engine/anim/SpriteRigControl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// Behaviours are made from a type name in the JSON and get no reference to the fixture, so they
// write through this global. It has to point at a live vector for as long as a Recorder may be
// called.
std::vector<std::string>* g_calls = nullptr;

// Writes every callback as "<tag>.<callback>".
class Recorder : public StateMachineBehaviour {
 public:
  std::string tag;
  // Takes the tag from the behaviour's own JSON object. A missing tag becomes "?", so its calls
  // still show up in the list.
  void Configure(const nlohmann::json& fields) override { tag = fields.value("tag", std::string("?")); }
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { g_calls->push_back(tag + ".enter"); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { g_calls->push_back(tag + ".update"); }
  void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { g_calls->push_back(tag + ".exit"); }
  void OnStateMachineEnter(Animator&, int32_t) override { g_calls->push_back(tag + ".machine"); }
  void OnDisable() override { g_calls->push_back(tag + ".disable"); }
};

// Receives clip events by name.
class EventSink : public Component {
 public:
  std::vector<std::string> got;
  // The event's "string" field arrives as foot: "left" is noted as "step left".
  void OnStep(std::string foot) { got.push_back("step " + foot); }
  void OnMark() { got.push_back("mark"); }
  // The names given here are what a clip's "function" field is matched with, so they must agree
  // with the controller text below.
  void Reflect(Reflector& r) override {
    r.Handler("OnStep", &EventSink::OnStep);
    r.Handler("OnMark", &EventSink::OnMark);
  }
};

// Shared by the fixture's tests. Four entries are wrong on purpose and must not stop the load: the
// type vector, the clip no_such_clip, the behaviour Nobody and the target nowhere. The events of
// idle are listed out of time order, yet must fire in time order. The order of the transitions
// matters: idle -> wave stands before idle -> look, so it is taken when both could fire. The state
// walk plays its 0.5 s clip at speed 2, one round in 0.25 s.
const char* const CONTROLLER = R"({
  "parameters": [
    {"name": "walk", "type": "bool"},
    {"name": "fidget", "type": "trigger"},
    {"name": "move_speed", "type": "int", "default": 256},
    {"name": "blend", "type": "float", "default": 0.5},
    {"name": "bad", "type": "vector"}
  ],
  "clips": [
    {"name": "idle", "length": 1.0, "loop": true,
     "curves": [{"path": "arm", "property": "localPosition", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [1, 0, 0]}]}],
     "events": [{"t": 0.9, "function": "OnMark"}, {"t": 0.25, "function": "OnStep", "string": "left"}]},
    {"name": "walk", "length": 0.5, "loop": true,
     "curves": [{"path": "arm", "property": "localPosition", "keys": [{"t": 0, "v": [10, 0, 0]}]},
                {"path": "head", "property": "sprite", "keys": [{"t": 0, "v": "head_walk"}]},
                {"path": "hat", "property": "active", "keys": [{"t": 0, "v": false}]}]},
    {"name": "wave", "length": 2.0}
  ],
  "layers": [{
    "name": "Base Layer",
    "defaultState": "idle",
    "states": [
      {"name": "idle", "clip": "idle", "behaviours": [{"type": "Recorder", "tag": "idle"}]},
      {"name": "walk", "clip": "walk", "speed": 2, "behaviours": [{"type": "Recorder", "tag": "walk"}]},
      {"name": "wave", "clip": "wave", "behaviours": [{"type": "Recorder", "tag": "wave"}, {"type": "Nobody"}]},
      {"name": "lost", "clip": "no_such_clip"}
    ],
    "machines": [{"name": "wander", "behaviours": [{"type": "Recorder", "tag": "wander"}],
                  "states": [{"name": "look", "clip": "wave", "behaviours": [{"type": "Recorder", "tag": "look"}]},
                             {"name": "scratch", "clip": "wave"}]}],
    "transitions": [
      {"from": "idle", "to": "walk", "conditions": [{"parameter": "walk", "mode": "if"}], "duration": 0.1},
      {"from": "walk", "to": "idle", "conditions": [{"parameter": "walk", "mode": "ifNot"}], "duration": 0},
      {"from": "idle", "to": "wave", "conditions": [{"parameter": "fidget", "mode": "if"},
                                                    {"parameter": "move_speed", "mode": "less", "threshold": 100}]},
      {"from": "idle", "to": "look", "conditions": [{"parameter": "fidget", "mode": "if"}]},
      {"from": "look", "to": "scratch", "hasExitTime": true, "exitTime": 1},
      {"from": "wave", "to": "idle", "hasExitTime": true, "exitTime": 1, "duration": 0},
      {"from": "idle", "to": "nowhere", "conditions": [{"parameter": "walk", "mode": "if"}]}
    ]
  }]
})";

// Builds a body whose children arm, head and hat bear the paths used in the clips' curves, with
// the event receiver and the animator on the root. The tests then step the animator by hand and
// read the pose, the callbacks and the log lines.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before the controller is read and handed to the animator, so the type name
    // Recorder is known whenever the behaviours are made.
    StateMachineBehaviourRegistry::Register<Recorder>("Recorder");
    g_calls = &calls;
    // The sink is in place before Parse, so the warnings about the faulty entries land in logged.
    // The former sink is kept for TearDown.
    m_prev = Log::SetSink([this](LogLevel, std::string_view text) { logged.emplace_back(text); });
    controller = AnimatorController::Parse(CONTROLLER, "body");
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs with
    // the pointers below still null. TearDown runs all the same.
    ASSERT_TRUE(controller);
    root = GameObject::Create("body");
    arm = GameObject::Create("arm", &root->transform());
    head = GameObject::Create("head", &root->transform());
    hat = GameObject::Create("hat", &root->transform());
    headSprite = head->AddComponent<SpriteRenderer>();
    sink = root->AddComponent<EventSink>();
    animator = root->AddComponent<Animator>();
    animator->SetController(controller);
  }
  void TearDown() override {
    engine::Resets::RunAll();  // the objects point into this fixture: they go with it
    // The sink captures this fixture and must go before the fixture does. It is put back after the
    // reset, so lines logged while the objects are cleared away are still caught.
    Log::SetSink(m_prev);
    g_calls = nullptr;
  }
  // Asks for the current state of layer 0. During a fade that is still the state being left; the
  // one coming in is the next state.
  bool Playing(const char* state) { return animator->GetCurrentAnimatorStateInfo(0).IsName(state); }

  std::shared_ptr<const AnimatorController> controller;
  GameObject *root = nullptr, *arm = nullptr, *head = nullptr, *hat = nullptr;
  SpriteRenderer* headSprite = nullptr;
  EventSink* sink = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> calls, logged;
  Log::Sink m_prev;
};

// Looks for a part of a line, so the tests do not depend on the full wording of a message.
bool Logged(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST_F(AnimatorTest, ControllerLoadsWithItsParametersStatesAndWarnings) {
  ASSERT_EQ(animator->parameterCount(), 4);  // the unknown type is left out
  EXPECT_EQ(animator->GetInteger("move_speed"), 256);
  EXPECT_FLOAT_EQ(animator->GetFloat("blend"), 0.5f);
  EXPECT_FALSE(animator->GetBool("walk"));
  EXPECT_EQ(animator->layerCount(), 1);
  // No Evaluate has run yet: the layer stands in its default state as soon as the controller is
  // set.
  EXPECT_TRUE(Playing("idle"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.idle"));
  EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("walk")));
  // A state inside a sub-machine is found by its full path of layer, machine and state.
  EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Base Layer.wander.look")));
  EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("run")));
  // There is just one layer, so index 1 is out of range and must give false.
  EXPECT_FALSE(animator->HasState(1, Animator::StringToHash("walk")));
  AnimatorStateInfo walk;
  animator->Play("walk");
  walk = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_FLOAT_EQ(walk.length, 0.5f);
  EXPECT_FLOAT_EQ(walk.speed, 2.0f);
  EXPECT_TRUE(walk.loop) << "a state loops as its clip by default";
  for (const char* part : {"unknown type [vector]", "unknown clip [no_such_clip]", "to [nowhere]"})
    EXPECT_TRUE(Logged(logged, part)) << part;

  // Drops the warnings from SetUp, so the count below covers these three texts alone.
  logged.clear();
  EXPECT_FALSE(AnimatorController::Parse("{ not json", "broken"));
  EXPECT_FALSE(AnimatorController::Parse(R"({"layers": [{"states": []}]})", "empty"));
  EXPECT_FALSE(AnimatorController::Parse("[1, 2]", "array"));
  EXPECT_EQ(logged.size(), 4u);  // one error each, plus the empty layer's warning
}

TEST_F(AnimatorTest, SubMachinesNestedTooDeepAreLeftOutWithOneLine) {
  // Machines nested n deep inside the layer, each with one state; the layer's own state first.
  auto nested = [](int n) {
    std::string open, close;
    for (int i = 0; i < n; ++i) {
      // The raw string is broken inside the state's name to number it: s0, s1 and so on. Each
      // round leaves its machine object and the array around it open, so the next machine lands
      // inside; close then holds one "}]" for each of them.
      open += R"(, "machines": [{"name": "m", "states": [{"name": "s)" + std::to_string(i) + R"("}])";
      close += "}]";
    }
    return R"({"layers": [{"states": [{"name": "top"}])" + open + close + "}]}";
  };
  struct Case {
    int depth;
    size_t machinesKept;
    size_t lines;
  };
  // The rows stand on both sides of the limit: at the limit nothing is lost, one level more loses
  // one machine. At 30000 levels there is still a single line, not one for each machine dropped.
  const Case cases[] = {{3, 3, 0},
                        {AnimatorController::MAX_MACHINE_DEPTH, AnimatorController::MAX_MACHINE_DEPTH, 0},
                        {AnimatorController::MAX_MACHINE_DEPTH + 1, AnimatorController::MAX_MACHINE_DEPTH, 1},
                        {30000, AnimatorController::MAX_MACHINE_DEPTH, 1}};
  for (const Case& c : cases) {
    logged.clear();
    std::shared_ptr<const AnimatorController> ctrl = AnimatorController::Parse(nested(c.depth), "deep");
    ASSERT_TRUE(ctrl) << c.depth;
    const AnimatorControllerLayer& layer = ctrl->layers().at(0);
    EXPECT_EQ(layer.machines.size(), c.machinesKept) << c.depth;
    // The one extra state is "top", which belongs to the layer itself.
    EXPECT_EQ(layer.states.size(), c.machinesKept + 1) << c.depth;
    // The last state sits in the deepest machine kept, so its list must name all the machines
    // around it.
    EXPECT_EQ(layer.states.back().machines.size(), c.machinesKept) << c.depth << ": the enclosing chain";
    EXPECT_EQ(logged.size(), c.lines) << c.depth;
    EXPECT_EQ(Logged(logged, "Animator controller [deep]"), c.lines > 0) << "the line names the file";
  }
}

TEST_F(AnimatorTest, CrossFadeTakesItsDurationAndBlendsThePose) {
  // A step of no time still writes the pose, here idle's arm at its first key.
  animator->Evaluate(0);
  EXPECT_EQ(arm->transform().localPosition().x, 0);
  animator->CrossFade("walk", 0.1f);
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_TRUE(Playing("idle"));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("walk"));
  animator->Evaluate(0.05f);
  EXPECT_TRUE(animator->IsInTransition(0));
  // Halfway: idle's arm at 0.05 blended evenly with walk's 10.
  EXPECT_NEAR(arm->transform().localPosition().x, (0.05f + 10) / 2, 1e-4f);
  EXPECT_FALSE(hat->activeSelf()) << "held values come from the larger share (at half, the new state)";
  // The fade now stands at 0.099 s, and the next step takes it to 0.101. Neither lands on 0.1
  // itself, where float rounding would decide the outcome.
  animator->Evaluate(0.049f);
  EXPECT_TRUE(animator->IsInTransition(0));
  animator->Evaluate(0.002f);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(Playing("walk"));
  // With no fade running there is no next state, and its info comes back with a hash of 0.
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, 0);
  EXPECT_FLOAT_EQ(arm->transform().localPosition().x, 10);
  // The new state ran from the start of the fade at its own speed: 0.101 s x 2 / 0.5 s.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.404f, 1e-4f);
}

TEST_F(AnimatorTest, EventsFireForEveryTimeCrossedAcrossLoopWraps) {
  // From 0 to 0.5 the clip passes the step at 0.25 but not the mark at 0.9.
  animator->Evaluate(0.5f);
  EXPECT_EQ(sink->got, (std::vector<std::string>{"step left"}));
  animator->Evaluate(0.5f);  // 0.5 -> 1.0: the mark at 0.9
  animator->Evaluate(0.5f);  // 1.0 -> 1.5: wraps, the step at 1.25
  EXPECT_EQ(sink->got, (std::vector<std::string>{"step left", "mark", "step left"}));
  sink->got.clear();
  animator->Evaluate(2.0f);  // 1.5 -> 3.5: mark 1.9, step 2.25, mark 2.9, step 3.25, in order
  EXPECT_EQ(sink->got, (std::vector<std::string>{"mark", "step left", "mark", "step left"}));
  // The whole part counts the loops done and the rest is the place in the clip: 3.5 is halfway
  // through the fourth round.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 3.5f, 1e-5f);

  // An event at the very start fires when the state starts there; a missing receiver is
  // reported once.
  sink->got.clear();
  animator->Play("idle", 0, 0.25f);
  animator->Evaluate(0.01f);
  EXPECT_EQ(sink->got, (std::vector<std::string>{"step left"}));
  Destroy(sink);
  // The flush completes the removal, so the next evaluation finds no receiver on the body.
  SceneGraph::instance().FlushDestroyed();
  logged.clear();
  // The clip goes from 0.26 to 1.26 and then to 2.26. Each step crosses both events, so four calls
  // find no receiver while two reports are expected.
  animator->Evaluate(1.0f);
  animator->Evaluate(1.0f);
  int reports = 0;
  for (const auto& l : logged) reports += l.find("no receiver") != std::string::npos;
  EXPECT_EQ(reports, 2);  // OnMark and OnStep, once each
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionTheyFire) {
  animator->Evaluate(0);
  animator->SetTrigger("fidget");
  // idle -> wave needs move_speed < 100 as well, so the next transition, idle -> look, takes it.
  animator->Evaluate(0.01f);
  // This transition gives no duration, so the state changes within the step and there is no fade
  // to wait for.
  EXPECT_TRUE(Playing("look"));
  EXPECT_FALSE(animator->IsTriggerSet("fidget"));

  animator->Play("idle");
  // With 50 below the threshold of 100 both transitions out of idle can fire, and the one listed
  // first, to wave, wins.
  animator->SetInteger("move_speed", 50);
  animator->SetTrigger("fidget");
  animator->Evaluate(0.01f);
  EXPECT_TRUE(Playing("wave"));
  EXPECT_FALSE(animator->IsTriggerSet("fidget"));
  // A trigger that no transition reads stays set.
  animator->SetTrigger("fidget");
  animator->Evaluate(0.01f);
  EXPECT_TRUE(animator->IsTriggerSet("fidget"));
  // Exit time: wave (2 s, no loop) returns to idle once its normalised time reaches 1.
  animator->Evaluate(1.0f);
  EXPECT_TRUE(Playing("wave"));
  // Wave has now had 0.01 + 1 + 1 s since it was entered, more than its 2 s; one step earlier it
  // was only about halfway.
  animator->Evaluate(1.0f);
  // The trigger is still set and move_speed is still 50, so idle could go straight on to wave. The
  // evaluation stops at idle all the same: a further transition has to wait for the next one.
  EXPECT_TRUE(Playing("idle"));
}

TEST_F(AnimatorTest, BehavioursGetEnterUpdateAndExitInOrder) {
  animator->Evaluate(0);
  animator->Evaluate(0.01f);
  // Enter comes once, while the step of no time gives an update like the other.
  EXPECT_EQ(calls, (std::vector<std::string>{"idle.enter", "idle.update", "idle.update"}));
  calls.clear();
  animator->SetBool("walk", true);
  animator->Evaluate(0.06f);  // the fade starts: walk enters, both update
  // The step that starts the fade does not move it forward; otherwise 0.12 s would have passed
  // here and idle would already have left.
  animator->Evaluate(0.06f);  // 0.06 s of the 0.1 s fade
  animator->Evaluate(0.06f);  // the fade ends: idle exits, walk updates
  // While the fade runs both states are updated, the old one first, and the old one hears its exit
  // only when the fade ends.
  EXPECT_EQ(calls, (std::vector<std::string>{"walk.enter", "idle.update", "walk.update", "idle.update", "walk.update",
                                             "idle.exit", "walk.update"}));
  calls.clear();
  animator->SetBool("walk", false);
  animator->Evaluate(0.01f);  // a transition of no duration: exit, then enter
  EXPECT_EQ(calls, (std::vector<std::string>{"walk.exit", "idle.enter", "idle.update"}));

  // Into a sub-state machine: its behaviours hear the machine entered and its states' calls.
  calls.clear();
  animator->SetTrigger("fidget");
  animator->Evaluate(0.01f);
  // The old state leaves first, then the machine is announced. On enter and update alike, the
  // machine's behaviour is called before the state's own.
  EXPECT_EQ(calls, (std::vector<std::string>{"idle.exit", "wander.machine", "wander.enter", "look.enter", "wander.update",
                                             "look.update"}));
  calls.clear();
  animator->Evaluate(2.0f);  // look -> scratch stays inside the machine: no second machine enter
  // Scratch has no behaviours of its own, so its enter and update are heard through wander alone.
  // On exit, too, wander comes before look.
  EXPECT_EQ(calls, (std::vector<std::string>{"wander.exit", "look.exit", "wander.enter", "wander.update"}));
  calls.clear();
  animator->SetEnabled(false);
  // Idle is not playing here, yet its behaviour is told as well: disabling reaches beyond the
  // current state. The calls are counted, not compared as a list, since other behaviours may be
  // told too.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "idle.disable"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "wander.disable"), 1);
  EXPECT_TRUE(Logged(logged, "unknown state behaviour [Nobody]"));
}

TEST_F(AnimatorTest, PlayAtANormalisedTimeAndRebind) {
  animator->Evaluate(0);
  animator->Play("wave", 0, 0.5f);
  EXPECT_TRUE(Playing("wave"));
  // Play sets the time at once, with no evaluation in between.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  animator->Evaluate(0.5f);
  // Half a second of the 2 s clip is 0.25, on top of the 0.5 it started from.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  animator->Play("wave");  // already playing: keeps its time
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  logged.clear();
  // An unknown name leaves the playing state alone and gives one log line.
  animator->Play("nothing");
  EXPECT_TRUE(Playing("wave"));
  EXPECT_EQ(logged.size(), 1u);

  animator->Play("walk");
  // Holds the animator in walk: with the parameter false, the transition from walk to idle would
  // fire in the evaluation below.
  animator->SetBool("walk", true);
  animator->SetInteger("move_speed", 3);
  animator->Evaluate(0.1f);
  EXPECT_FLOAT_EQ(arm->transform().localPosition().x, 10);
  EXPECT_FALSE(hat->activeSelf());
  // Goes back to the default state, the parameters' defaults and the values the keyed objects had
  // before. The steps above have changed all three, so each check below has something to undo.
  animator->Rebind();
  EXPECT_TRUE(Playing("idle"));
  EXPECT_FALSE(animator->GetBool("walk"));
  EXPECT_EQ(animator->GetInteger("move_speed"), 256);
  EXPECT_EQ(arm->transform().localPosition().x, 0) << "the keyed objects get back their first values";
  EXPECT_TRUE(hat->activeSelf());
}

TEST_F(AnimatorTest, ClipsKeySpritesThroughTheSpriteAssetsAndTheFrameRunsAnimators) {
  auto sprite = std::make_shared<Sprite>();
  // The lambda holds its own reference to the sprite and knows a single name; other names get
  // null.
  SpriteAssets::SetResolver([sprite](const std::string& name) { return name == "head_walk" ? sprite : nullptr; });
  // Set before the frame runs, since walk returns to idle when this parameter is false.
  animator->SetBool("walk", true);
  animator->Play("walk");
  FrameDriver driver;
  // The test makes no Evaluate call of its own: the frame step has to move the animator and write
  // the sprite.
  driver.Step(0.016);
  EXPECT_EQ(headSprite->sprite, sprite);
  EXPECT_FALSE(hat->activeSelf());
  // Time scale reaches the animator: a paused world stops it.
  float t = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  driver.SetTimeScale(0);
  driver.Run(3, 0.016);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
  driver.SetTimeScale(1);
  // The resolver is static and would outlast the test, so it is taken out here.
  SpriteAssets::SetResolver(nullptr);
}

TEST_F(AnimatorTest, TemplatesNameTheControllerAsAnAsset) {
  // The type names Animator and SpriteRig have to be registered before a template that uses them
  // is built.
  RegisterAnimationComponents();
  AnimatorController::SetLoader([this](std::string_view name) { return name == "body" ? controller : nullptr; });
  auto tmpl = Template::Parse(R"({"name": "npc", "components": [{"type": "Animator", "controller": "body", "speed": 2}],
                                  "children": [{"name": "rig", "components": [{"type": "SpriteRig", "flip": true}]}]})",
                              "npc");
  ASSERT_TRUE(tmpl);
  GameObject* go = Instantiate(*tmpl);
  ASSERT_TRUE(go);
  auto* a = go->GetComponent<Animator>();
  ASSERT_TRUE(a);
  // Compares addresses: the new animator must use the very controller the loader gave, not a copy.
  EXPECT_EQ(a->controller(), controller.get());
  EXPECT_FLOAT_EQ(a->speed, 2);
  EXPECT_EQ(a->GetInteger("move_speed"), 256);
  // The loader captures this fixture, so leaving it set would keep a pointer to an object that is
  // gone after the test.
  AnimatorController::SetLoader(nullptr);
}

TEST(FakeAnimatorTest, ScriptedStatesAnswerAndCallsAreRecorded) {
  GameObject* go = GameObject::Create("body");
  auto* fake = go->AddComponent<FakeAnimator>();
  fake->AddState("idle");
  fake->AddState("walk", 0, 0.5f);
  fake->AddParameter({"walk", AnimatorControllerParameterType::Bool});
  // Asks for the base type, as code that knows nothing of the fake would, and must get the fake.
  Animator* a = go->GetComponentInChildren<Animator>();
  ASSERT_EQ(a, fake);
  // The state added first is the current one until something changes it.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("idle"));
  a->CrossFade("walk", 0.1f);
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("walk"));
  // The test ends the fade by hand, with no time passing; the next state then becomes the current
  // one.
  fake->FinishFade();
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("walk"));
  fake->SetCurrentState("idle", 0.75f);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  a->SetBool("walk", true);
  a->Play("walk", 0, 0.5f);
  a->Evaluate(0);
  a->Rebind();
  EXPECT_FALSE(a->GetBool("walk"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("idle"));
  // Fades, plays, evaluations and rebinds are written down with their argument. SetBool, the
  // queries and the calls that steer the fake leave no entry.
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"CrossFade walk 0.1", "Play walk 0.5", "Evaluate 0", "Rebind"}));
  engine::Resets::RunAll();
}

TEST(SpriteRigTest, FlipIsAppliedLateAndRemembered) {
  GameObject* root = GameObject::Create("rig");
  auto* rig = root->AddComponent<SpriteRig>();
  GameObject* handle = GameObject::Create("handle", &root->transform());
  handle->AddComponent<SpriteRigControl>()->kind = SpriteRigControl::Kind::Handle;
  auto* handleSprite = handle->AddComponent<SpriteRenderer>();
  GameObject* bone = GameObject::Create("bone", &root->transform());
  auto* boneControl = bone->AddComponent<SpriteRigControl>();
  auto* boneSprite = bone->AddComponent<SpriteRenderer>();
  bone->transform().SetLocalPosition({1, 0, 0});
  // No kind was set on this control, so the default kind counts as a control part.
  EXPECT_TRUE(boneControl->isControlPart());

  FrameDriver driver;
  // Setting the flag is a mere request; the turn itself is made during the driver's step, so
  // mirrored() lags behind flip until then.
  rig->flip = true;
  EXPECT_FALSE(rig->mirrored()) << "not before the late step";
  driver.Step(0.016);
  EXPECT_TRUE(rig->mirrored());
  EXPECT_NEAR(bone->transform().position().x, -1, 1e-5f) << "a half turn mirrors the parts";
  // A tilt set afterwards keeps the half turn (callers negate it while mirrored).
  root->transform().SetLocalEulerAngles({-12, root->transform().localEulerAngles().y, 0});
  rig->flip = false;
  driver.Step(0.016);
  EXPECT_FALSE(rig->mirrored());
  EXPECT_NEAR(bone->transform().position().x, 1, 1e-4f);
  EXPECT_NEAR(root->transform().localEulerAngles().y, 0, 1e-3f);

  // Switches off the renderer of the part marked as Handle; the bone's stays on, although it has a
  // control too.
  rig->HideHandles();
  EXPECT_FALSE(handleSprite->enabled());
  EXPECT_TRUE(boneSprite->enabled());
  engine::Resets::RunAll();
}

// A body turned round is the mirror image of itself: with the camera's tilt on the rig (negated
// while mirrored, as the player's controller does), every part keeps its height and its place
// in front of or behind the others, so the face still draws over the head and the front arm
// over the torso.
TEST(SpriteRigTest, AMirroredRigKeepsItsPartsInTheirDepthOrder) {
  GameObject* root = GameObject::Create("rig");
  auto* rig = root->AddComponent<SpriteRig>();
  // The rig stands away from the origin, so a mirroring about its own x of 100 can be told from
  // one about the world's 0.
  root->transform().SetPosition({100, 0, 200});
  struct Part {
    const char* name;
    Vec3 local;
    GameObject* object = nullptr;
    Vec3 before{};
  } parts[] = {{"backarm", {-2, 25, 0.2f}}, {"torso", {0, 25, 0.1f}}, {"head", {0, 39, -0.1f}},
               {"face", {0, 39, -0.15f}},   {"frontarm", {2, 25, -0.3f}}};
  for (Part& p : parts) {
    p.object = GameObject::Create(p.name, &root->transform());
    p.object->transform().SetLocalPosition(p.local);
  }
  root->transform().SetLocalEulerAngles({12, 0, 0});
  // Taken with the tilt already on the rig, so the mirrored pose is compared with the tilted one
  // and not with the upright one.
  for (Part& p : parts) p.before = p.object->transform().position();

  FrameDriver driver;
  rig->flip = true;
  driver.Step(0.016);
  ASSERT_TRUE(rig->mirrored());
  // The half turn points the rig's x axis the other way, so the same lean in the world now needs
  // -12. The y angle is read back and passed on, or the half turn would be lost.
  root->transform().SetLocalEulerAngles({-12, root->transform().localEulerAngles().y, 0});
  for (const Part& p : parts) {
    const Vec3 now = p.object->transform().position();
    // The distance from the rig changes its sign: the front arm at x 102 must come to 98.
    EXPECT_NEAR(now.x - 100, -(p.before.x - 100), 1e-3f) << p.name;
    EXPECT_NEAR(now.y, p.before.y, 1e-3f) << p.name;
    // A half turn alone would also swap front and back and put the face behind the head; this
    // check catches that.
    EXPECT_NEAR(now.z, p.before.z, 1e-3f) << p.name << ": its depth, and so its draw order, is kept";
  }

  rig->flip = false;
  driver.Step(0.016);
  root->transform().SetLocalEulerAngles({12, root->transform().localEulerAngles().y, 0});
  for (const Part& p : parts) {
    EXPECT_NEAR(p.object->transform().position().x, p.before.x, 1e-3f) << p.name;
    EXPECT_NEAR(p.object->transform().position().z, p.before.z, 1e-3f) << p.name;
  }
  EXPECT_NEAR(root->transform().localScale().z, 1, 1e-6f) << "turning back restores the depth axis";
  engine::Resets::RunAll();
}

TEST(AnimatorConditions, EachModeAgainstItsParameter) {
  struct Case {
    const char* condition;  // the transition's one condition
    const char* set;        // parameter to set before the evaluation, as "name=value"
    bool fires;
  };
  // A number equal to the threshold is not greater than it. In the last row the condition names a
  // parameter that does not exist, so it must not hold, whatever else is set.
  const Case cases[] = {
      {R"({"parameter": "on", "mode": "if"})", "on=1", true},
      {R"({"parameter": "on", "mode": "if"})", "on=0", false},
      {R"({"parameter": "on", "mode": "ifNot"})", "on=0", true},
      {R"({"parameter": "n", "mode": "greater", "threshold": 2})", "n=3", true},
      {R"({"parameter": "n", "mode": "greater", "threshold": 2})", "n=2", false},
      {R"({"parameter": "n", "mode": "less", "threshold": 2})", "n=1", true},
      {R"({"parameter": "n", "mode": "equals", "threshold": 4})", "n=4", true},
      {R"({"parameter": "n", "mode": "notEqual", "threshold": 4})", "n=4", false},
      {R"({"parameter": "f", "mode": "greater", "threshold": 0.5})", "f=0.75", true},
      {R"({"parameter": "f", "mode": "less", "threshold": 0.5})", "f=0.75", false},
      {R"({"parameter": "missing", "mode": "if"})", "on=1", false},
  };
  for (const Case& c : cases) {
    // Each row gets a controller of its own with the row's condition on the one transition. No
    // default state is named, so the animator starts in a, and with no duration given b is current
    // after a single evaluation.
    std::string text = std::string(R"({"parameters": [{"name": "on", "type": "bool"}, {"name": "n", "type": "int"},
                                                      {"name": "f", "type": "float"}],
                                       "layers": [{"states": [{"name": "a"}, {"name": "b"}],
                                                   "transitions": [{"from": "a", "to": "b", "conditions": [)") +
                       c.condition + "]}]}]}";
    auto ctrl = AnimatorController::Parse(text, "conditions");
    ASSERT_TRUE(ctrl) << c.condition;
    GameObject* go = GameObject::Create("x");
    auto* a = go->AddComponent<Animator>();
    a->SetController(ctrl);
    std::string set = c.set;
    // Splits at the equals sign: "f=0.75" gives the name f and the text 0.75, and the name then
    // picks the setter for its type.
    std::string name = set.substr(0, set.find('=')), value = set.substr(set.find('=') + 1);
    if (name == "on") a->SetBool(name, value == "1");
    if (name == "n") a->SetInteger(name, std::stoi(value));
    if (name == "f") a->SetFloat(name, std::stof(value));
    a->Evaluate(0.01f);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("b"), c.fires) << c.condition << " with " << c.set;
  }
  engine::Resets::RunAll();
}

TEST(AnimatorExitTime, ALoopingStateLeavesAtItsFractionAndAFadeCanBeInterrupted) {
  auto ctrl = AnimatorController::Parse(R"({
    "clips": [{"name": "loop", "length": 2.0, "loop": true}],
    "layers": [{"states": [{"name": "a", "clip": "loop"}, {"name": "b"}, {"name": "c"}],
                "transitions": [{"from": "a", "to": "b", "hasExitTime": true, "exitTime": 0.5, "duration": 0.5}]}]})",
                                        "exit");
  ASSERT_TRUE(ctrl);
  GameObject* go = GameObject::Create("x");
  auto* a = go->AddComponent<Animator>();
  a->SetController(ctrl);
  // The fraction 0.5 of the first round lies behind this start. It must not count as reached: the
  // next chance to leave is at 1.5.
  a->Play("a", 0, 1.1f);  // in its second loop, before the fraction 0.5
  a->Evaluate(0.6f);      // 1.1 -> 1.4
  EXPECT_FALSE(a->IsInTransition(0));
  a->Evaluate(0.4f);  // 1.4 -> 1.6: crosses 1.5
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("b"));
  // A cross-fade during a fade ends the running one first.
  a->CrossFade("c", 0.2f);
  // The fade to b had barely begun, yet b becomes the current state at once, so the new fade
  // starts from b and not from a.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("b"));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("c"));
  // Play cancels the fade.
  a->Play("a");
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("a"));
  // The state a was not current any more, so Play starts it from 0; a state that is already
  // playing would have kept its time.
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  engine::Resets::RunAll();
}
