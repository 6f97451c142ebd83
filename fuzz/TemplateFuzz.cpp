// Templates and scenes: parsed, instantiated with components whose fields take every kind of
// value, reference and event binding, then destroyed.

#include "FuzzSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"

namespace {

using namespace engine;

// Test component whose fields cover the plain, vector, list, reference and event bindings that
// template text can address.
class FuzzFields : public Component {
 public:
  struct Slot {
    // Each list entry pairs plain text with an object reference, so references nested inside a
    // list are resolved too.
    std::string key;
    Ref<GameObject> art;
  };
  std::string label;
  int step = 1;
  float speed = 0;
  bool flag = false;
  Vec3 offset;
  std::vector<Slot> slots;
  Ref<GameObject> target;
  Ref<FuzzFields> other;
  Event<> onClick;
  Event<std::string> onNamed;
  // Handlers for the two event shapes: Add takes no argument, Rename takes the string that onNamed
  // passes.
  void Add() { ++step; }
  void Rename(const std::string& name) { label = name; }
  void Reflect(Reflector& r) override {
    r.Field("label", label);
    r.Field("step", step);
    r.Field("speed", speed);
    r.Field("flag", flag);
    r.Field("offset", offset);
    r.Ref("target", target);
    r.Ref("other", other);
    r.Event("onClick", onClick);
    r.Event("onNamed", onNamed);
    r.Handler("Add", &FuzzFields::Add);
    r.Handler("Rename", &FuzzFields::Rename);
    r.List("slots", slots, [](Reflector& r, Slot& s) {
      r.Field("key", s.key);
      r.Ref("art", s.art);
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Init();
  // The static initialiser registers the type on the first input and is skipped for later inputs
  // in the same process.
  static bool registered = [] {
    ComponentRegistry::Register<FuzzFields>("FuzzFields");
    return true;
  }();
  (void)registered;
  std::shared_ptr<const Template> tmpl = Template::Parse(fuzz::Text(data, size), "fuzz");
  if (tmpl) {
    if (tmpl->isScene()) {
      InstantiateScene(*tmpl);
    } else if (GameObject* root = Instantiate(*tmpl)) {
      // The events can be fired only when the root itself carries the component.
      if (FuzzFields* fields = root->GetComponent<FuzzFields>()) {
        fields->onClick.Invoke();
        fields->onNamed.Invoke("fuzz");
      }
      // Copies the live object after its events have run, so the source may hold fields its
      // handlers changed.
      Instantiate(*root);
    }
  }
  // Inputs share one process, so objects left from this one must not reach the next.
  SceneGraph::Reset();
  return 0;
}
