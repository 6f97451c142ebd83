// Templates and scenes: fields, references and event bindings from files, placement under a
// parent, additive scene loads that finish on a later frame, and bad files that only log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/Layers.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"

using namespace engine;

namespace {

// Has no Reflect of its own. TestKinds describes its members in the functions it passes to Struct
// and List.
struct LayoutPad {
  int left = 0;
  int top = 0;
  bool operator==(const LayoutPad&) const = default;
};

// Reflect names the three fields a file may set and the three methods a binding may call. The
// total, lastName and awakeSawStep are left out, so only running code changes them and a copy
// starts with their defaults.
class TestCounter : public Component {
 public:
  std::string label;
  int step = 1;
  Vec3 offset;
  int total = 0;
  std::string lastName;
  bool awakeSawStep = false;
  // Tells whether the file's values were in place before Awake. It works only if the file gives a
  // step other than the default of 1.
  void Awake() override { awakeSawStep = step != 1; }
  void Add() { total += step; }
  void AddAmount(int amount) { total += amount; }
  void Rename(const std::string& name) { lastName = name; }
  void Reflect(Reflector& r) override {
    r.Field("label", label);
    r.Field("step", step);
    r.Field("offset", offset);
    r.Handler("Add", &TestCounter::Add);
    r.Handler("AddAmount", &TestCounter::AddAmount);
    r.Handler("Rename", &TestCounter::Rename);
  }
};

// Covers what a file can connect: references to an object and to a component, events with and
// without an argument, and a list of records that hold references themselves.
class TestButton : public Component {
 public:
  struct Slot {
    std::string key;
    Ref<GameObject> art;
  };
  std::vector<Slot> slots;
  Ref<GameObject> target;
  Ref<TestCounter> counter;
  Event<> onClick;
  Event<std::string> onNamed;
  bool refsSetBeforeAwake = false;
  // Both handles must already read an object here, so references have to be resolved before the
  // first Awake runs.
  void Awake() override { refsSetBeforeAwake = target && counter; }
  void Reflect(Reflector& r) override {
    r.Ref("target", target);
    r.Ref("counter", counter);
    r.Event("onClick", onClick);
    r.Event("onNamed", onNamed);
    // The function is called per element and describes one record, so the references inside a list
    // are resolved and copied like those outside it.
    r.List("slots", slots, [](Reflector& r, Slot& s) {
      r.Field("key", s.key);
      r.Ref("art", s.art);
    });
  }
};

// Enumerations of the kinds test: one by number, one by index or name, one whose unknown
// values read as its first.
enum class Plain : uint8_t { Zero, One, Two };
enum class Shade { Light, Dark };
enum class Mood { Unknown = -1, Calm = 3, Cross = 7 };
// The argument serves only to pick the overload for the type. With false as the last value, an
// unknown name or index is logged and the field keeps what it had.
EnumNaming ReflectEnumNames(Shade) {
  // Static, because the result points at this array after the function has returned.
  static const EnumName names[] = {{"Light", 0}, {"Dark", 1}};
  return {names, 2, false};
}
// With true as the last value, anything that is not one of the names reads as the first entry,
// without a log line. The order of the table therefore matters. Even the number 3 gives Unknown,
// although Calm has that value.
EnumNaming ReflectEnumNames(Mood) {
  static const EnumName names[] = {{"Unknown", -1}, {"Calm", 3}, {"Cross", 7}};
  return {names, 3, true};
}

// An enumeration with a JSON form of its own: read through it.
enum class Weather { Dry, Wet };
// The library's macro turns a JSON value that matches no pair into the first one, so a number
// reads as Dry and nothing is logged.
NLOHMANN_JSON_SERIALIZE_ENUM(Weather, {{Weather::Dry, "dry"}, {Weather::Wet, "wet"}})

// A value type with its own JSON form, read where the JSON reader is included.
struct Pair {
  int a = 0;
  int b = 0;
  bool operator==(const Pair&) const = default;
};
void from_json(const nlohmann::json& j, Pair& p) {
  p.a = j.at(0).get<int>();
  // For a list of one, at(1) throws when p.a is already written. The test expects the component's
  // field to stay untouched in that case, so a reader must not hand the field itself to this
  // function without restoring it.
  p.b = j.at(1).get<int>();
}

// One field for each kind that Reflect accepts. The defaults are part of the tests: a row with an
// unsuitable value checks that the field still has the default given here.
class TestKinds : public Component {
 public:
  bool flag = false;
  uint8_t small = 0;
  int64_t big = 0;
  unsigned count = 0;
  float ratio = 0;
  double precise = 0;
  std::string text;
  std::optional<std::string> maybeText;
  std::optional<int> maybeNumber;
  Vec2 at2;
  Vec3 at3;
  Quat turn;
  Color tint;
  std::vector<std::string> words;
  std::vector<int> numbers;
  std::vector<Vec2> points;
  Plain plain = Plain::Zero;
  Shade shade = Shade::Light;
  // Not the fallback value, so a number that reads as Unknown shows up as a change.
  Mood mood = Mood::Calm;
  std::optional<Shade> maybeShade;
  std::vector<Shade> shades;
  Weather weather = Weather::Dry;
  Pair pair;
  LayoutPad pad;
  std::vector<LayoutPad> pads;
  void Reflect(Reflector& r) override {
    r.Field("flag", flag);
    r.Field("small", small);
    r.Field("big", big);
    r.Field("count", count);
    r.Field("ratio", ratio);
    r.Field("precise", precise);
    r.Field("text", text);
    r.Field("maybeText", maybeText);
    r.Field("maybeNumber", maybeNumber);
    r.Field("at2", at2);
    r.Field("at3", at3);
    r.Field("turn", turn);
    r.Field("tint", tint);
    r.Field("words", words);
    r.Field("numbers", numbers);
    r.Field("points", points);
    r.Field("plain", plain);
    r.Field("shade", shade);
    r.Field("mood", mood);
    r.Field("maybeShade", maybeShade);
    r.Field("shades", shades);
    r.Field("weather", weather);
    r.Field("pair", pair);
    r.Struct("pad", pad, [](Reflector& r, LayoutPad& p) {
      r.Field("left", p.left);
      r.Field("top", p.top);
    });
    // Describes only left, so top stays 0 in each element, unlike in the single record above,
    // where both members are read.
    r.List("pads", pads, [](Reflector& r, LayoutPad& p) { r.Field("left", p.left); });
  }
};

// A file that cannot be opened gives an empty string and no error, so callers have to check what
// the parse returns.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Files name components by these strings. A type that is not registered is logged as unknown
    // when a template that uses it is instantiated or parsed.
    ComponentRegistry::Register<TestCounter>("TestCounter");
    ComponentRegistry::Register<TestButton>("TestButton");
    ComponentRegistry::Register<TestKinds>("TestKinds");
    // The text arrives as a view and is copied into a string, since the view need not last beyond
    // the call. The earlier sink is kept for TearDown.
    previous = Log::SetSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
  }
  void TearDown() override {
    engine::Resets::RunAll();  // the objects point into this fixture: they go with it
    // The sink captures this fixture, so it has to be replaced before the fixture goes. It is done
    // after the reset so that lines logged by the reset still land in the fixture.
    Log::SetSink(previous);
  }
  Log::Sink previous;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(TemplateTest, NestedTemplateWithValueReferenceAndBindingsRunsItsHandlers) {
  auto tmpl = Template::Parse(ReadFile(GULCH_FIXTURES_DIR "/templates/panel.prefab"), "panel");
  ASSERT_TRUE(tmpl);
  GameObject* parent = GameObject::Create("ui");
  parent->transform().SetLocalPosition({100, 0, 0});
  GameObject* panel = Instantiate(*tmpl, &parent->transform());
  ASSERT_NE(panel, nullptr);
  // The message is evaluated only if the check fails, and then lines has a first element to show.
  EXPECT_TRUE(lines.empty()) << lines.front();

  // Local placement kept under the parent; layer by name.
  EXPECT_EQ(panel->transform().parent(), &parent->transform());
  EXPECT_EQ(panel->transform().localPosition(), (Vec3{10, 20, 0}));
  EXPECT_EQ(panel->layer(), 5);

  // Or keeping the file's placement in the world.
  GameObject* world = Instantiate(*tmpl, &parent->transform(), true);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->transform().position(), (Vec3{10, 20, 0}));
  EXPECT_EQ(world->transform().localPosition(), (Vec3{-90, 20, 0}));
  // This instance has the same names and paths as the first, and it goes only at the end of a
  // frame. The lookups by path below must still give the first one, which was created earlier.
  Destroy(world);

  auto* counter = panel->GetComponent<TestCounter>();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->label, "root counter");
  EXPECT_EQ(counter->offset, (Vec3{1, 2, 3}));
  EXPECT_TRUE(counter->awakeSawStep);

  GameObject* button = GameObject::Find("ui/panel/body/button");
  ASSERT_NE(button, nullptr);
  auto* b = button->GetComponent<TestButton>();
  EXPECT_TRUE(b->refsSetBeforeAwake);
  EXPECT_EQ(b->target.get(), GameObject::Find("ui/panel/body"));
  EXPECT_EQ(b->counter.get(), counter);

  // Looked up through the transform, because GameObject::Find passes over inactive objects.
  auto* hidden = panel->transform().Find("body/hidden")->gameObject().GetComponent<TestCounter>();
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->gameObject().activeSelf());

  // One click runs three bindings: Add with the file's step of 3, AddAmount with 10 on the same
  // counter, and an amount of 100 on the hidden one.
  b->onClick.Invoke();
  EXPECT_EQ(counter->total, 3 + 10);  // Add with its step, then AddAmount with the fixed argument
  EXPECT_EQ(hidden->total, 100);      // bindings reach inactive objects too
  b->onNamed.Invoke("sheriff");      // the event's own argument is passed on
  EXPECT_EQ(counter->lastName, "sheriff");
  // Calls by name, as animation events make them.
  HandlerInvoker byName = FindHandlerByName(*panel, "AddAmount");
  ASSERT_TRUE(byName);
  // The value is a double and the handler takes an int, so it is converted on the way: 13 + 5 =
  // 18.
  byName({HandlerValue(5.0)});
  EXPECT_EQ(counter->total, 18);
  // The third argument limits the search to one component type, and Add belongs to TestCounter,
  // not TestButton.
  EXPECT_FALSE(FindHandlerByName(*panel, "Add", "TestButton"));
  // Back to the total after the first click, so that the next click gives 13 + 3 + 10 = 26.
  counter->total = 13;

  // A binding whose target is gone does nothing.
  Destroy(panel->transform().Find("body/hidden")->gameObject());
  // Destroy takes effect at the end of a frame, so one step is needed before the binding's target
  // is really gone.
  FrameDriver().Step(0.016);
  b->onClick.Invoke();
  EXPECT_EQ(counter->total, 26);
}

TEST_F(TemplateTest, BadFilesAndFieldsLogAndGoOn) {
  EXPECT_EQ(Template::Parse("{ not json", "broken"), nullptr);
  // Each component entry has a fault of its own. None of them stops the rest: the object is still
  // made, with the two known components on it.
  auto tmpl = Template::Parse(R"({"name": "x", "components": [
      {"type": "Missing"},
      {"type": "TestCounter", "step": "three", "nosuch": 1},
      {"type": "TestButton", "target": "no/where", "onClick": [{"target": "", "handler": "Nope"}]}]})",
                              "x");
  ASSERT_TRUE(tmpl);
  GameObject* go = Instantiate(*tmpl);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->GetComponent<TestCounter>()->step, 1);
  EXPECT_FALSE(go->GetComponent<TestButton>()->target);
  // Captures the fixture, so it searches the lines as they are at the time of the call, also after
  // the clear further down.
  auto has = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("unknown component type [Missing]"));
  EXPECT_TRUE(has("field [step]"));
  EXPECT_TRUE(has("no field [nosuch]"));
  EXPECT_TRUE(has("no object at path [no/where]"));
  EXPECT_TRUE(has("no handler [Nope]"));

  // A decimal beyond an integer field's range is reported and leaves the field as it was.
  lines.clear();
  // Converting a double outside an int's range is undefined in C++, so the range has to be checked
  // before the conversion and not after it.
  auto huge = Template::Parse(R"({"components": [{"type": "TestCounter", "step": 6.6e104}]})", "huge");
  ASSERT_TRUE(huge);
  GameObject* counter = Instantiate(*huge);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->GetComponent<TestCounter>()->step, 1);
  EXPECT_TRUE(has("the number is out of the field's range"));
}

TEST_F(TemplateTest, NodesNestedTooDeepAreRefusedWithTheFileNamed) {
  // A chain of nodes, each the only child of the one before.
  auto chain = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
  };
  auto has = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_EQ(Template::NodeDepth(nlohmann::json::parse(chain(3))), 3);
  // The outer object of a scene is not counted as a node. The first entry has a child and reaches
  // 2, the second only 1, and the deeper one counts.
  EXPECT_EQ(Template::NodeDepth(nlohmann::json::parse(R"({"objects": [{"children": [{}]}, {}]})")), 2);

  // A depth equal to the limit is still accepted, and the first case below, one level more, is
  // refused.
  auto deepest = Template::Parse(chain(Template::MAX_NODE_DEPTH), "deepest");
  ASSERT_TRUE(deepest);
  EXPECT_NE(Instantiate(*deepest), nullptr);
  struct Case {
    std::string text;
    const char* name;
  } cases[] = {
      {chain(Template::MAX_NODE_DEPTH + 1), "one_too_deep"},
      {chain(15000), "deep_prefab"},
      {R"({"objects": [)" + chain(15000) + "]}", "deep_scene"},
  };
  for (const Case& c : cases) {
    lines.clear();
    EXPECT_EQ(Template::Parse(c.text, c.name), nullptr) << c.name;
    // The expected text spells the limit out as 100, so it has to be kept in step with the message
    // if MAX_NODE_DEPTH changes.
    EXPECT_TRUE(has(std::string("Template [") + c.name + "] nests objects deeper than 100 levels")) << c.name;
  }
}

TEST_F(TemplateTest, SceneLoadsAdditivelyOnALaterFrameWithPathsFromRootNames) {
  // Main refers to an object under a root that comes after it in the file, so the references can
  // be resolved only when all the roots exist.
  auto scene = Template::Parse(R"({"objects": [
      {"name": "Main", "components": [{"type": "TestButton", "target": "Other/child",
                                       "slots": [{"key": "left", "art": "Other"}, {"key": "right"}]}]},
      {"name": "Other", "children": [{"name": "child"}]}]})",
                               "TestScene");
  ASSERT_TRUE(scene && scene->isScene());
  GameObject::Create("existing");
  // The call only queues the load. Nothing is in the scene until the next step, and the roots may
  // be read once isDone is true.
  auto op = LoadSceneAdditiveAsync(scene);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(GameObject::Find("Main"), nullptr);
  FrameDriver driver;
  driver.Step(0.016);
  ASSERT_TRUE(op->isDone);
  ASSERT_EQ(op->roots.size(), 2u);
  EXPECT_NE(GameObject::Find("existing"), nullptr);  // additive
  auto* b = GameObject::Find("Main")->GetComponent<TestButton>();
  EXPECT_EQ(b->target.get(), GameObject::Find("Other/child"));
  ASSERT_EQ(b->slots.size(), 2u);
  EXPECT_EQ(b->slots[0].key, "left");
  EXPECT_EQ(b->slots[0].art.get(), GameObject::Find("Other"));
  EXPECT_EQ(b->slots[1].key, "right");
  // A record that leaves out a reference gets an empty handle.
  EXPECT_FALSE(b->slots[1].art);
}

TEST_F(TemplateTest, CopiesOfLiveObjectsCopyFieldsAndPointReferencesIntoTheCopy) {
  auto tmpl = Template::Parse(ReadFile(GULCH_FIXTURES_DIR "/templates/panel.prefab"), "panel");
  ASSERT_TRUE(tmpl);
  GameObject* outside = GameObject::Create("outside");
  GameObject* panel = Instantiate(*tmpl);
  auto* counter = panel->GetComponent<TestCounter>();
  // Differs from the file's label, so the check below shows that the copy takes the live object's
  // state and not the template's.
  counter->label = "changed at run time";
  auto* button = panel->transform().Find("body/button")->gameObject().GetComponent<TestButton>();
  // One reference into the copied tree and one out of it, to tell apart the two ways a copy treats
  // references.
  button->slots = {{"in", Ref<GameObject>(panel)}, {"out", Ref<GameObject>(outside)}};

  GameObject* holder = GameObject::Create("holder");
  holder->transform().SetLocalPosition({0, 100, 0});
  // The local placement is kept here as well: the copy stays at (10, 20, 0) below a holder that is
  // itself at y = 100.
  GameObject* copy = Instantiate(*panel, &holder->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, panel);
  EXPECT_EQ(copy->name(), "panel");
  EXPECT_EQ(copy->transform().localPosition(), (Vec3{10, 20, 0}));
  auto* counterCopy = copy->GetComponent<TestCounter>();
  ASSERT_NE(counterCopy, nullptr);
  EXPECT_EQ(counterCopy->label, "changed at run time");
  EXPECT_EQ(counterCopy->step, 3);
  EXPECT_TRUE(counterCopy->awakeSawStep);  // fields were copied before Awake

  auto* buttonCopy = copy->transform().Find("body/button")->gameObject().GetComponent<TestButton>();
  ASSERT_NE(buttonCopy, nullptr);
  // The references set from the file are moved over too, to the body and the counter inside the
  // copy, so a click handler on the copy would not find the original through them.
  EXPECT_EQ(buttonCopy->target.get(), &copy->transform().Find("body")->gameObject());
  EXPECT_EQ(buttonCopy->counter.get(), counterCopy);
  ASSERT_EQ(buttonCopy->slots.size(), 2u);
  EXPECT_EQ(buttonCopy->slots[0].art.get(), copy);      // inside: the copy
  EXPECT_EQ(buttonCopy->slots[1].art.get(), outside);   // outside: kept
  EXPECT_TRUE(buttonCopy->onClick.empty());             // subscriptions are not copied
  EXPECT_FALSE(copy->transform().Find("body/hidden")->gameObject().activeSelf());
}

// Each kind of field a Reflect may name: read from a file (or left as it was, with a line
// naming the field, when the value does not suit it), then copied onto a live copy.
TEST_F(TemplateTest, EveryFieldKindReadsFromAFileAndCopies) {
  struct Case {
    const char* fields;  // members of the component's entry
    // Called twice per row, on the instance from the file and on a copy of it, so it may look only
    // at fields that Reflect names.
    std::function<bool(const TestKinds&)> check;
    // When this is null the row must log nothing at all, so a value that is quietly converted
    // differs from one that is reported.
    const char* warning;  // a part of the line logged, or none
  };
  // The numbers sit at the edges of their types: 200 fits in uint8_t but 300.5 is above its 255,
  // -5000000000 needs more than 32 bits, and 7.9 loses its fraction and becomes 7. A list with one
  // unsuitable element, such as [1, "two"], is refused as a whole and not cut short.
  const Case cases[] = {
      {R"("flag": true)", [](const TestKinds& k) { return k.flag; }, nullptr},
      {R"("small": 200, "big": -5000000000, "count": 7.9)",
       [](const TestKinds& k) { return k.small == 200 && k.big == -5000000000LL && k.count == 7u; }, nullptr},
      {R"("small": 300.5)", [](const TestKinds& k) { return k.small == 0; }, "field [small]: the number is out"},
      {R"("ratio": 0.25, "precise": 1e-9)",
       [](const TestKinds& k) { return k.ratio == 0.25f && k.precise == 1e-9; }, nullptr},
      {R"("text": "howdy", "maybeText": "yes", "maybeNumber": 4)",
       [](const TestKinds& k) { return k.text == "howdy" && k.maybeText == "yes" && k.maybeNumber == 4; }, nullptr},
      {R"("maybeText": null, "maybeNumber": null)",
       [](const TestKinds& k) { return !k.maybeText && !k.maybeNumber; }, nullptr},
      {R"("text": 12)", [](const TestKinds& k) { return k.text.empty(); }, "field [text]"},
      {R"("at2": [1, 2], "at3": [3, 4, 5], "turn": [0, 0, 0, 1], "tint": "#ff000080")",
       [](const TestKinds& k) {
         // The last two digits of the tint are the alpha: hex 80 is 128, and 128 / 255 is about
         // 0.502, compared with a tolerance because it is not exact in a float.
         return k.at2 == Vec2{1, 2} && k.at3 == Vec3{3, 4, 5} && k.turn.w == 1 && k.tint.r == 1 && k.tint.g == 0 &&
                std::abs(k.tint.a - 128 / 255.0f) < 1e-6f;
       },
       nullptr},
      {R"("at3": {"x": 1})", [](const TestKinds& k) { return k.at3 == Vec3{}; }, "field [at3]"},
      {R"("words": ["a", "b"], "numbers": [1, 2, 3], "points": [[1, 1], [2, 2]])",
       [](const TestKinds& k) {
         return k.words == std::vector<std::string>{"a", "b"} && k.numbers == std::vector<int>{1, 2, 3} &&
                k.points.size() == 2 && k.points[1] == Vec2{2, 2};
       },
       nullptr},
      {R"("numbers": [1, "two"])", [](const TestKinds& k) { return k.numbers.empty(); }, "field [numbers]"},
      {R"("plain": 2, "shade": "Dark", "mood": "Cross")",
       [](const TestKinds& k) { return k.plain == Plain::Two && k.shade == Shade::Dark && k.mood == Mood::Cross; },
       nullptr},
      {R"("shade": 1, "mood": 3)",  // an index names a value; a number is no name of the last kind
       [](const TestKinds& k) { return k.shade == Shade::Dark && k.mood == Mood::Unknown; }, nullptr},
      {R"("shade": "Dusk")", [](const TestKinds& k) { return k.shade == Shade::Light; }, "no value [Dusk]"},
      {R"("shade": 2)", [](const TestKinds& k) { return k.shade == Shade::Light; }, "no value 2"},
      {R"("plain": "One")", [](const TestKinds& k) { return k.plain == Plain::Zero; }, "field [plain]"},
      {R"("maybeShade": "Dark", "shades": ["Dark", 0])",
       [](const TestKinds& k) {
         // The list mixes a name and an index, and each element is read by the same rule as a
         // single Shade: "Dark" and 0 give Dark and Light.
         return k.maybeShade == Shade::Dark && k.shades == std::vector<Shade>{Shade::Dark, Shade::Light};
       },
       nullptr},
      {R"("maybeShade": null)", [](const TestKinds& k) { return !k.maybeShade; }, nullptr},
      {R"("weather": "wet")", [](const TestKinds& k) { return k.weather == Weather::Wet; }, nullptr},
      {R"("weather": 1)", [](const TestKinds& k) { return k.weather == Weather::Dry; }, nullptr},
      {R"("pair": [4, 5])", [](const TestKinds& k) { return k.pair == Pair{4, 5}; }, nullptr},
      {R"("pair": [4])", [](const TestKinds& k) { return k.pair == Pair{}; }, "field [pair]"},
      {R"("pad": {"left": 2, "top": 3}, "pads": [{"left": 1}, 5, {"left": 9}])",
       [](const TestKinds& k) {
         // The 5 is not a record but still takes its place in the list, as an element with its
         // defaults, so the later element stays at index 2.
         return k.pad == LayoutPad{2, 3} && k.pads == std::vector<LayoutPad>{{1, 0}, {0, 0}, {9, 0}};
       },
       nullptr},
      {R"("pad": [2], "pads": {})",
       [](const TestKinds& k) { return k.pad == LayoutPad{} && k.pads.empty(); }, "a record is a JSON object"},
  };
  for (const Case& c : cases) {
    // Adds the row's fields to each failure message, as the checks are the same lines for every
    // row.
    SCOPED_TRACE(c.fields);
    // A warning from an earlier row would otherwise fail the rows that expect silence.
    lines.clear();
    // The row's members are put behind the type in a single component entry, so they must be valid
    // JSON members without a trailing comma.
    auto tmpl = Template::Parse(std::string(R"({"components": [{"type": "TestKinds", )") + c.fields + "}]}", "kinds");
    ASSERT_TRUE(tmpl);
    GameObject* go = Instantiate(*tmpl);
    ASSERT_NE(go, nullptr);
    auto* kinds = go->GetComponent<TestKinds>();
    ASSERT_NE(kinds, nullptr);
    EXPECT_TRUE(c.check(*kinds));
    if (c.warning) {
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const auto& l) { return l.find(c.warning) != std::string::npos; }));
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
    // Copying goes through the same Reflect. In rows with a refused value, the copy must show the
    // untouched default as well.
    GameObject* copy = Instantiate(*go);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(c.check(*copy->GetComponent<TestKinds>()));
  }
}
