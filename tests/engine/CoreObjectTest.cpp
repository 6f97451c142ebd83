// The object model: hierarchy, activation hooks, lookups, deferred destruction and weak handles,
// and the order of one frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Set by the fixture for the length of one test and null otherwise. Components write through it
// because they have no pointer to the fixture, and Note drops the text when it is null.
std::vector<std::string>* g_log = nullptr;

void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

// Writes each hook it receives as "tag.Hook", so a test can compare a whole run of calls, across
// several objects, with one vector. The tag tells instances apart. An unexpected extra call fails
// such a comparison just as a lacking one does.
class Probe : public Component {
 public:
  explicit Probe(std::string t = "probe") : tag(std::move(t)) {}
  std::string tag;
  void Awake() override { Note(tag + ".Awake"); }
  void OnEnable() override { Note(tag + ".OnEnable"); }
  void Start() override { Note(tag + ".Start"); }
  void Update() override { Note(tag + ".Update"); }
  void LateUpdate() override { Note(tag + ".LateUpdate"); }
  void OnDisable() override { Note(tag + ".OnDisable"); }
  void OnDestroy() override { Note(tag + ".OnDestroy"); }
  void OnTransformChildrenChanged() override { Note(tag + ".ChildrenChanged"); }
  void OnTransformParentChanged() override { Note(tag + ".ParentChanged"); }
  void OnApplicationQuit() override { Note(tag + ".Quit"); }
  void OnApplicationPause(bool p) override { Note(tag + (p ? ".Pause" : ".Resume")); }
};

// Has no hooks, so the lookup test can find it by type without adding anything to the log.
class Other : public Component {};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
  }
  void TearDown() override {
    engine::Resets::RunAll();  // the objects point into this fixture: they go with it
    // Comes after the reset, so a hook that fires while the objects go still writes into a live
    // vector. The vector is a member and outlives this call.
    g_log = nullptr;
  }
  // On an object that is active in the hierarchy, Awake and OnEnable are logged within this call.
  // Tests that look only at later events therefore clear the log after their setup.
  Probe* AddProbe(GameObject* go, const std::string& tag) {
    return go->AddComponent<Probe>(tag);
  }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(CoreTest, HierarchyKeepsOrderAndLocalPlacementWhenReparented) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalScale({2, 2, 2});
  GameObject* c1 = GameObject::Create("c1", &a->transform());
  GameObject* c2 = GameObject::Create("c2", &a->transform());
  b->transform().SetLocalPosition({1, 2, 3});

  // Without a second argument the local values are kept and the world position changes. With the
  // parent at x = 10 and a scale of 2, local (1, 2, 3) becomes (10 + 2*1, 2*2, 2*3) = (12, 4, 6).
  b->transform().SetParent(&a->transform());
  EXPECT_EQ(b->transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(b->transform().position(), (Vec3{12, 4, 6}));
  // A new child goes behind the existing ones: c1 and c2 hold 0 and 1, so b gets 2.
  EXPECT_EQ(b->transform().GetSiblingIndex(), 2);

  // Moving b to the front shifts the others back by one and keeps their order among themselves.
  b->transform().SetAsFirstSibling();
  ASSERT_EQ(a->transform().childCount(), 3);
  EXPECT_EQ(a->transform().GetChild(0), &b->transform());
  EXPECT_EQ(a->transform().GetChild(1), &c1->transform());
  EXPECT_EQ(a->transform().GetChild(2), &c2->transform());

  // Keeping the world placement instead.
  GameObject* d = GameObject::Create("d");
  d->transform().SetLocalPosition({14, 0, 0});
  // With true, the local values are worked out from the world ones: x is (14 - 10) / 2 = 2, and a
  // scale of 1 under a parent scaled by 2 becomes 0.5.
  d->transform().SetParent(&a->transform(), true);
  EXPECT_NEAR(d->transform().localPosition().x, 2.0f, 1e-5);
  EXPECT_NEAR(d->transform().localScale().x, 0.5f, 1e-5);

  // A parent cannot go under its own child.
  a->transform().SetParent(&c1->transform());
  // The refused call leaves a as a root. Accepting it would close a loop in the hierarchy, and a
  // walk up the parents would not end.
  EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST_F(CoreTest, RotationsComposeAndEulerAnglesRoundTrip) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", &a->transform());
  // A turn of 90 degrees about y takes +x to -z, so the child at local (1, 0, 0) ends up at (0, 0,
  // -1). This fixes the sense of rotation that the rest of the engine has to share.
  a->transform().SetLocalEulerAngles({0, 90, 0});
  b->transform().SetLocalPosition({1, 0, 0});
  Vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.z, -1, 1e-5);
  EXPECT_NEAR(b->transform().InverseTransformPoint(p).x, 0, 1e-5);  // b's own origin

  struct Case {
    Vec3 euler;
  } cases[] = {{{10, 20, 30}}, {{0, 0, 90}}, {{45, 0, 0}}, {{350, 180, 5}}};
  for (const auto& c : cases) {
    // The angles are not compared directly, because several triples can describe the same turn.
    // Instead the angles read back are made into a second quaternion and the two rotations are
    // compared.
    Quat q = Quat::Euler(c.euler);
    Quat back = Quat::Euler(q.EulerAngles());
    float dot = q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w;
    // q and -q are the same rotation, so the dot product may be 1 or -1. Only its size matters.
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
  }
}

TEST_F(CoreTest, ActivationRunsHooksOnceAndFollowsTheHierarchy) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child", &root->transform());
  // Switched off before the probe is added, so that adding it cannot wake it.
  child->SetActive(false);
  AddProbe(child, "c");
  EXPECT_TRUE(log.empty());  // nothing wakes on an inactive object

  // The first activation brings Awake and then OnEnable. The later ones below bring OnEnable
  // alone, since Awake runs once in a component's life.
  child->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  log.clear();

  // The child's own flag stays true and only its state in the hierarchy changes. That is why
  // switching the root on again brings the child back without a call on the child.
  root->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  root->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
  log.clear();

  Probe* p = child->GetComponent<Probe>();
  // Switching the component alone gives the same pair of hooks as switching an object above it.
  p->SetEnabled(false);
  p->SetEnabled(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(CoreTest, LookupsByNamePathAndTypeHonourInactiveOnRequest) {
  GameObject* ui = GameObject::Create("ui");
  GameObject* panel = GameObject::Create("panel", &ui->transform());
  GameObject* button = GameObject::Create("button", &panel->transform());
  button->AddComponent<Other>();
  panel->AddComponent<Other>();
  ui->SetLayer(5);
  EXPECT_EQ(ui->layer(), 5);

  EXPECT_EQ(GameObject::Find("button"), button);
  EXPECT_EQ(GameObject::Find("ui/panel/button"), button);
  EXPECT_EQ(GameObject::Find("panel/button"), nullptr);  // a path starts at a root
  // A path given to a transform starts below that transform, so its own name is left out, whereas
  // GameObject::Find starts the path with the root's name.
  EXPECT_EQ(ui->transform().Find("panel/button"), &button->transform());

  EXPECT_EQ(ui->GetComponentsInChildren<Other>().size(), 2u);
  // The search upwards begins at the object itself, so the button's own component is found before
  // the panel's.
  EXPECT_EQ(button->GetComponentInParent<Other>(), button->GetComponent<Other>());

  // Switching off the panel makes the button inactive in the hierarchy too, although its own flag
  // is untouched. Both Other components therefore vanish from the searches that do not ask for
  // inactive ones.
  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("button"), nullptr);
  EXPECT_EQ(ui->transform().Find("panel/button"), &button->transform());  // inactive included
  EXPECT_TRUE(ui->GetComponentsInChildren<Other>().empty());
  EXPECT_EQ(ui->GetComponentsInChildren<Other>(true).size(), 2u);
  EXPECT_EQ(button->GetComponentInParent<Other>(), nullptr);
  EXPECT_NE(button->GetComponentInParent<Other>(true), nullptr);
}

TEST_F(CoreTest, DestroyedMidUpdateHandlesReadNoneFromTheEndOfThatFrame) {
  struct Killer : Component {
    Ref<GameObject> victim;
    Ref<GameObject> seenDuringFrame;
    void Update() override {
      // The handle reads none once the victim is gone, so Destroy is not called again in a later
      // frame.
      if (GameObject* v = victim.get()) {
        Destroy(v);
        seenDuringFrame = victim;  // still readable in this frame
      }
    }
  };
  GameObject* victim = GameObject::Create("victim");
  GameObject* child = GameObject::Create("child", &victim->transform());
  Probe* probe = AddProbe(child, "v");
  Ref<Probe> probeRef(probe);
  Ref<GameObject> victimRef(victim);
  int victimId = victim->GetInstanceID();
  // Created after the probe, so Killer updates after it. The expected log depends on this order:
  // v.Update is there because the probe had its turn before the Destroy call.
  auto* killer = GameObject::Create("killer")->AddComponent<Killer>();
  killer->victim = victim;
  log.clear();

  FrameDriver driver;
  driver.Step(0.016);
  // The copy was taken while the victim was still readable, yet it reads none now: a handle does
  // not keep its object alive.
  EXPECT_TRUE(killer->seenDuringFrame.get() == nullptr);  // the frame has ended
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(GameObject::Find("victim"), nullptr);
  // The child's component updated before the Destroy call, not after it, and then went away.
  EXPECT_EQ(log, (std::vector<std::string>{"v.Start", "v.Update", "v.OnDisable", "v.OnDestroy"}));

  // A new object may reuse the slot; old handles still read none, ids stay unique.
  GameObject* fresh = GameObject::Create("fresh");
  EXPECT_FALSE(victimRef);
  EXPECT_NE(fresh->GetInstanceID(), victimId);
}

TEST_F(CoreTest, FrameRunsUpdateRoutinesLateUpdateRenderEndOfFrameThenDestroys) {
  struct Staged : Component {
    // The routine belongs to this component, which is why it ends when the object is destroyed,
    // although the loop has no exit of its own.
    void Start() override { StartRoutine(Loop()); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("Destroyed"); }
    Routine Loop() {
      for (;;) {
        // One pass of the loop takes one frame: the first wait resumes after Update and before the
        // Animation stage, the second after Render and before the EndOfFrame stage handlers.
        co_await NextFrame{};
        Note("Routine");
        co_await EndOfFrame{};
        Note("EndOfFrame");
      }
    }
  };
  Engine engine;  // headless, no window
  engine.AddStageHandler(FrameStage::Input, [] { Note("Input"); });
  engine.AddStageHandler(FrameStage::Animation, [] { Note("Animation"); });
  engine.AddStageHandler(FrameStage::PostLateUpdate, [] { Note("Audio"); });
  engine.AddStageHandler(FrameStage::Render, [] { Note("Render"); });
  engine.AddStageHandler(FrameStage::EndOfFrame, [] { Note("EndStage"); });
  GameObject* go = GameObject::Create("staged");
  go->AddComponent<Staged>();
  // The driver is given this engine so that its stage handlers run as part of each step.
  FrameDriver driver(engine);
  driver.Step(0.016);  // Start runs the routine to its first wait
  log.clear();
  driver.Step(0.016);
  // Called between frames, so the object is still there when the next step begins but gets no
  // hooks in it. Its OnDestroy comes as the very last entry, after the end stage.
  Destroy(go);
  driver.Step(0.016);
  std::vector<std::string> frame = {"Input",  "Update", "Routine",    "Animation", "LateUpdate",
                                    "Audio",  "Render", "EndOfFrame", "EndStage"};
  std::vector<std::string> expected = frame;
  // Once destroyed, the object's component and its routine no longer run.
  expected.insert(expected.end(), {"Input", "Animation", "Audio", "Render", "EndStage", "Destroyed"});
  EXPECT_EQ(log, expected);
  EXPECT_EQ(SceneGraph::instance().routineCount(), 0u);
}

TEST_F(CoreTest, UpdateRunsInActivationOrderAndNewComponentsStartNextFrame) {
  struct Spawner : Component {
    bool spawned = false;
    void Update() override {
      Note("spawner");
      if (!spawned) {
        // Update runs again in the second frame, and without this flag a second object would
        // appear there.
        spawned = true;
        GameObject::Create("late")->AddComponent<Probe>("late");
      }
    }
  };
  GameObject* a = GameObject::Create("a");
  AddProbe(a, "first");
  GameObject::Create("s")->AddComponent<Spawner>();
  // Adding the probe while c is off delays its waking to SetActive, which puts it last in the
  // order, behind the spawner.
  GameObject* c = GameObject::Create("c");
  c->SetActive(false);
  AddProbe(c, "third");
  c->SetActive(true);
  log.clear();
  FrameDriver driver;
  driver.Step(0.016);
  driver.Step(0.016);
  // The object spawned during frame 1 wakes at once, starts and updates from frame 2.
  EXPECT_EQ(log, (std::vector<std::string>{"first.Start", "third.Start", "first.Update", "spawner", "late.Awake",
                                            "late.OnEnable", "third.Update", "first.LateUpdate", "third.LateUpdate",
                                            "late.Start", "first.Update", "spawner", "third.Update", "late.Update",
                                            "first.LateUpdate", "third.LateUpdate", "late.LateUpdate"}));
}

TEST_F(CoreTest, ChildrenChangedQuitAndPauseReachComponents) {
  GameObject* parent = GameObject::Create("p");
  AddProbe(parent, "p");
  log.clear();
  GameObject* child = GameObject::Create("c", &parent->transform());
  AddProbe(GameObject::Create("g", &child->transform()), "g");
  log.clear();
  // The notice about a new parent reaches components further down the moved branch: g hears of it
  // although its own parent, c, is the same. The old parent p is told that its children changed.
  child->transform().SetParent(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"g.ParentChanged", "p.ChildrenChanged"}));
  log.clear();

  Engine engine;
  engine.SetApplicationPaused(true);
  engine.SetApplicationPaused(true);  // repeated notices are dropped
  engine.SetApplicationPaused(false);
  // Quit goes to every component before the first object is taken down. After that each object
  // gets OnDisable and OnDestroy together, one object after the other.
  engine.Shutdown();
  EXPECT_EQ(log, (std::vector<std::string>{"p.Pause", "g.Pause", "p.Resume", "g.Resume", "p.Quit", "g.Quit",
                                            "p.OnDisable", "p.OnDestroy", "g.OnDisable", "g.OnDestroy"}));
  EXPECT_EQ(SceneGraph::instance().objectCount(), 0u);
}

TEST_F(CoreTest, HookExceptionsAreLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  // The thrower has to be created first. Updates run in activation order, so the later probe shows
  // that the exception did not cut the loop short.
  GameObject::Create("t")->AddComponent<Thrower>();
  AddProbe(GameObject::Create("after"), "after");
  log.clear();
  FrameDriver().Step(0.016);
  EXPECT_NE(std::find(log.begin(), log.end(), "after.Update"), log.end());
}
