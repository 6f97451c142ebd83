/*
 * Turns JSON text into trees of game objects, and copies live trees. Template::Parse checks the
 * text; Instantiate and InstantiateScene then walk its nodes through BuildNode, which creates,
 * places and fills the objects with components made by the registry. Work that needs the whole
 * tree waits in the context until RunDeferred, and roots are switched on after that. Copying a
 * live object keeps the same order: CloneNode builds an inactive tree, then field values cross
 * over pair by pair. The registry and the loader are process-wide, so component types and a loader
 * must be in place before templates that need them.
 */
#include "engine/core/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/Layers.h"
#include "engine/core/SceneGraph.h"

namespace engine {

// --- JSON forms of the math types -------------------------------------------------------------

namespace {
// Reads element i, or def when the array is too short or the element is not a number. So [1, 2]
// read as a Vec3 gives (1, 2, 0) instead of an error.
float Num(const nlohmann::json& j, size_t i, float def) {
  return i < j.size() && j[i].is_number() ? j[i].get<float>() : def;
}
// Throws on a wrong shape, so that a bad value ends the conversion; ApplyPlacement turns the
// exception into a warning.
void Expect(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("expected ") + what);
}
}  // namespace

void to_json(nlohmann::json& j, const Vec2& v) { j = {v.x, v.y}; }
void from_json(const nlohmann::json& j, Vec2& v) {
  Expect(j.is_array(), "[x, y]");
  v = {Num(j, 0, 0), Num(j, 1, 0)};
}
void to_json(nlohmann::json& j, const Vec3& v) { j = {v.x, v.y, v.z}; }
void from_json(const nlohmann::json& j, Vec3& v) {
  Expect(j.is_array(), "[x, y, z]");
  v = {Num(j, 0, 0), Num(j, 1, 0), Num(j, 2, 0)};
}
void to_json(nlohmann::json& j, const Quat& q) { j = {q.x, q.y, q.z, q.w}; }
// The array length picks the meaning: three numbers are Euler angles in degrees, four are the
// components that to_json writes. The four are normalized, so hand-written values need not have
// unit length.
void from_json(const nlohmann::json& j, Quat& q) {
  Expect(j.is_array() && (j.size() == 3 || j.size() == 4), "[x, y, z] in degrees or [x, y, z, w]");
  if (j.size() == 3)
    q = Quat::Euler(Num(j, 0, 0), Num(j, 1, 0), Num(j, 2, 0));
  else
    q = Quat{Num(j, 0, 0), Num(j, 1, 0), Num(j, 2, 0), Num(j, 3, 1)}.Normalized();
}
void to_json(nlohmann::json& j, const Color& c) { j = {c.r, c.g, c.b, c.a}; }
// Accepts a hex string or an array. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502, 0, and
// alpha 1 because the last pair is absent. Missing array channels default to 1, not 0, so [0.5]
// gives (0.5, 1, 1, 1).
void from_json(const nlohmann::json& j, Color& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    Expect(!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9), "#rrggbb or #rrggbbaa");
    auto hex = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
    c = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  Expect(j.is_array(), "[r, g, b, a]");
  c = {Num(j, 0, 1), Num(j, 1, 1), Num(j, 2, 1), Num(j, 3, 1)};
}

// --- component registry -----------------------------------------------------------------------

namespace {
struct Registry {
  // std::less<> lets Create and IsRegistered search by string_view without building a std::string.
  std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
  std::unordered_map<std::type_index, std::string> names;
};
// Built on first use, so a registration made during static initialization finds the maps already
// constructed, whatever the order of the source files.
Registry& Reg() {
  static Registry reg;
  return reg;
}
}  // namespace

// Fills both directions: type to name for NameOf, name to factory for Create. The name is copied
// into the first map before it is moved into the second, so the two lines cannot be swapped.
// Registering a name again replaces its factory.
void ComponentRegistry::RegisterFactory(std::string name, std::type_index type, Factory factory) {
  Reg().names[type] = name;
  Reg().factories[std::move(name)] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = Reg().factories.find(name);
  if (it == Reg().factories.end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::IsRegistered(std::string_view name) { return Reg().factories.find(name) != Reg().factories.end(); }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> names;
  names.reserve(Reg().factories.size());
  for (const auto& entry : Reg().factories) names.push_back(entry.first);
  return names;
}

// Looks up the object's exact type, so a class derived from a registered one needs its own
// registration. An empty result means unregistered; CloneNode relies on that to leave the
// component out.
std::string ComponentRegistry::NameOf(const Component& component) {
  auto it = Reg().names.find(std::type_index(typeid(component)));
  return it == Reg().names.end() ? std::string() : it->second;
}

// --- templates --------------------------------------------------------------------------------

namespace {
Template::Loader& TemplateLoader() {
  static Template::Loader loader;
  return loader;
}
}  // namespace

// The root starts as a JSON null, so isScene can dereference it before Parse has filled it and
// simply answers false.
Template::Template() : m_root(std::make_unique<nlohmann::json>()) {}
Template::~Template() = default;

// Only the presence of the key decides; InstantiateScene checks that its value is a list.
bool Template::isScene() const { return m_root->contains("objects"); }

// Returns null, after logging why, for invalid JSON, a root that is not an object, or nesting that
// is too deep. The depth check protects BuildNode, which recurses once per level.
std::shared_ptr<const Template> Template::Parse(std::string_view text, std::string name) {
  auto t = std::make_shared<Template>();
  t->m_name = std::move(name);
  JsonText::Problem problem;
  if (!JsonText::Parse(text, *t->m_root, problem)) {
    Log::Error("Template [" + t->m_name + "] is not valid JSON " + problem.Describe());
    return nullptr;
  }
  if (!t->m_root->is_object()) {
    Log::Error("Template [" + t->m_name + "] is not a JSON object");
    return nullptr;
  }
  if (NodeDepth(*t->m_root) > MAX_NODE_DEPTH) {
    Log::Error("Template [" + t->m_name + "] nests objects deeper than " + std::to_string(MAX_NODE_DEPTH) +
               " levels; it is not loaded");
    return nullptr;
  }
  return t;
}

// Gives the depth of the deepest node. A single template's root counts as 1; in a scene the
// entries of "objects" count as 1, and an empty list gives 0.
int Template::NodeDepth(const nlohmann::json& root) {
  // Walked with an explicit stack: the file may nest deeper than the call stack allows.
  std::vector<std::pair<const nlohmann::json*, int>> open;
  auto pushList = [&open](const nlohmann::json& owner, const char* key, int depth) {
    if (!owner.is_object()) return;
    auto it = owner.find(key);
    if (it == owner.end() || !it->is_array()) return;
    for (const auto& node : *it) open.emplace_back(&node, depth);
  };
  if (root.contains("objects")) pushList(root, "objects", 1);
  else open.emplace_back(&root, 1);
  int deepest = 0;
  while (!open.empty()) {
    // Copied out by value, because pop_back and the pushes below invalidate references into the
    // vector.
    auto [node, depth] = open.back();
    open.pop_back();
    deepest = std::max(deepest, depth);
    // Stops one level past the limit, so the result is at most MAX_NODE_DEPTH + 1. That is enough
    // for Parse to reject the file without walking the rest.
    if (depth <= MAX_NODE_DEPTH) pushList(*node, "children", depth + 1);
  }
  return deepest;
}

void Template::SetLoader(Loader loader) { TemplateLoader() = std::move(loader); }

// Gives null while no loader is set; otherwise the result is whatever the loader returns for the
// name.
std::shared_ptr<const Template> Template::Load(std::string_view name) {
  if (!TemplateLoader()) return nullptr;
  return TemplateLoader()(name);
}

namespace internal {

// State of one instantiation. A single template uses root and a scene uses roots as the starting
// point for paths; file serves the warnings.
struct InstantiateContext {
  std::string file;
  bool scene = false;
  GameObject* root = nullptr;
  std::vector<GameObject*> roots;
  std::vector<std::function<void()>> deferred;
};

void ReflectWarning(InstantiateContext& ctx, const std::string& text) {
  Log::Warning("Template [" + ctx.file + "]: " + text);
}

// Queues work for RunDeferred, which runs it once all nodes exist, so fn may refer to objects that
// come later in the file. Queued work must not queue more on the same context, as that would grow
// the vector being iterated.
void Defer(InstantiateContext& ctx, std::function<void()> fn) { ctx.deferred.push_back(std::move(fn)); }

// In a single template the path is relative to the root and leaves out the root's name; an empty
// path or "." is the root itself. In a scene the first segment names a root: "Level/Door/Handle"
// searches the root "Level" for "Door/Handle". Leading slashes are ignored, and a miss warns and
// returns null.
GameObject* ResolvePath(InstantiateContext& ctx, const std::string& rawPath, std::string_view field) {
  std::string_view path = rawPath;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  GameObject* found = nullptr;
  if (!ctx.scene) {
    if (path.empty() || path == ".")
      found = ctx.root;
    else if (Transform* t = ctx.root->transform().Find(path))
      found = &t->gameObject();
  } else {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Roots may share a name: one that lacks the rest of the path is passed over and the next is
    // tried.
    for (GameObject* r : ctx.roots)
      if (r->name() == rootName)
        if (Transform* t = r->transform().Find(rest)) {
          found = &t->gameObject();
          break;
        }
  }
  if (!found) ReflectWarning(ctx, "no object at path [" + rawPath + "] for [" + std::string(field) + "]");
  return found;
}

// Asks each component in turn, through its own Reflect, for a handler of this name; the first
// match wins. An empty componentType accepts every component, and an empty invoker means nothing
// matched.
HandlerInvoker FindHandler(GameObject& go, std::string_view componentType, std::string_view handler) {
  for (const auto& c : go.components()) {
    if (!componentType.empty() && ComponentRegistry::NameOf(*c) != componentType) continue;
    Reflector r(*c, handler);
    c->Reflect(r);
    if (HandlerInvoker found = r.TakeHandler()) return found;
  }
  return {};
}

}  // namespace internal

HandlerInvoker FindHandlerByName(GameObject& go, std::string_view handler, std::string_view componentType) {
  // The two names change places here; both are string_views, so the compiler would not notice a
  // mix-up.
  return internal::FindHandler(go, componentType, handler);
}

namespace {

using internal::InstantiateContext;

void ApplyPlacement(InstantiateContext& ctx, GameObject& go, const nlohmann::json& node) {
  Transform& t = go.transform();
  // One try covers all three values: a bad rotation keeps the position already set but skips the
  // scale. The layer below is handled either way.
  try {
    if (node.contains("position")) t.SetLocalPosition(node["position"].get<Vec3>());
    if (node.contains("rotation")) t.SetLocalRotation(node["rotation"].get<Quat>());
    if (node.contains("scale")) {
      const auto& s = node["scale"];
      // A single number scales evenly: 2 becomes (2, 2, 2).
      if (s.is_number())
        t.SetLocalScale(Vec3::one() * s.get<float>());
      else
        t.SetLocalScale(s.get<Vec3>());
    }
  } catch (const std::exception& e) {
    internal::ReflectWarning(ctx, "placement of [" + go.name() + "]: " + e.what());
  }
  if (node.contains("layer")) {
    const auto& l = node["layer"];
    // Takes an integer from 0 to COUNT - 1 or a known layer name. A number written as 3.0 is
    // parsed as a float and is refused.
    if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < Layers::COUNT)
      go.SetLayer(l.get<int>());
    else if (l.is_string() && Layers::NameToLayer(l.get<std::string>()) >= 0)
      go.SetLayer(Layers::NameToLayer(l.get<std::string>()));
    else
      internal::ReflectWarning(ctx, "unusable layer on [" + go.name() + "]");
  }
}

// A bad entry costs only itself: it is reported and the loop goes on with the next component.
void AddComponents(InstantiateContext& ctx, GameObject& go, const nlohmann::json& list) {
  if (!list.is_array()) {
    internal::ReflectWarning(ctx, "the components of [" + go.name() + "] are not a list");
    return;
  }
  for (const auto& entry : list) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      internal::ReflectWarning(ctx, "a component of [" + go.name() + "] has no type");
      continue;
    }
    std::string type = entry["type"].get<std::string>();
    std::unique_ptr<Component> made = ComponentRegistry::Create(type);
    if (!made) {
      internal::ReflectWarning(ctx, "unknown component type [" + type + "] on [" + go.name() + "]");
      continue;
    }
    Component* c = go.AddComponent(std::move(made));
    // Set before the fields are read. A value that is not a boolean leaves the component's own
    // default.
    if (entry.contains("enabled") && entry["enabled"].is_boolean()) c->SetEnabled(entry["enabled"].get<bool>());
    Reflector r(*c, entry, ctx);
    c->Reflect(r);
    // Reflect has by now named every field the component knows, so a key it did not ask for is
    // probably misspelled. The component is kept; "type" and "enabled" are exempt because they are
    // read above.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      if (!r.namesSeen().count(it.key()))
        internal::ReflectWarning(ctx, "[" + type + "] has no field [" + it.key() + "]");
    }
  }
}

// Creates one node and, recursively, its children; null means the node was not an object and
// nothing was created. Only roots are built with forceInactive. Children keep their own flag,
// which has no effect while the root above them is off.
GameObject* BuildNode(InstantiateContext& ctx, const nlohmann::json& node, Transform* parent, bool forceInactive) {
  if (!node.is_object()) {
    internal::ReflectWarning(ctx, "an object node is not a JSON object");
    return nullptr;
  }
  std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "GameObject";
  // Only a literal false switches the object off; a missing or non-boolean "active" counts as
  // true.
  bool active = !(node.contains("active") && node["active"].is_boolean() && !node["active"].get<bool>());
  GameObject* go = GameObject::Create(name, parent, active && !forceInactive);
  // Recorded before the children are built, so the first node, the outermost one, stays the root.
  if (!ctx.scene && !ctx.root) ctx.root = go;
  if (ctx.scene && !parent) ctx.roots.push_back(go);
  ApplyPlacement(ctx, *go, node);
  if (node.contains("components")) AddComponents(ctx, *go, node["components"]);
  if (node.contains("children")) {
    const auto& children = node["children"];
    if (children.is_array())
      for (const auto& child : children) BuildNode(ctx, child, &go->transform(), false);
    else
      internal::ReflectWarning(ctx, "the children of [" + name + "] are not a list");
  }
  return go;
}

// Each piece of work has its own try, so one unresolved reference becomes a warning and the others
// still run.
void RunDeferred(InstantiateContext& ctx) {
  for (auto& fn : ctx.deferred) {
    try {
      fn();
    } catch (const std::exception& e) {
      internal::ReflectWarning(ctx, e.what());
    }
  }
  ctx.deferred.clear();
}

// Recovers the flag that forceInactive held back in BuildNode, so the root can be switched on at
// the end. Its test must stay in step with the one there.
bool NodeActive(const nlohmann::json& node) {
  return !(node.is_object() && node.contains("active") && node["active"].is_boolean() && !node["active"].get<bool>());
}

}  // namespace

using internal::InstantiateContext;

// With worldPositionStays the tree is built without a parent, so the template's placement is read
// as world placement before the parent is attached. Otherwise the placement is local to the
// parent.
GameObject* Instantiate(const Template& tmpl, Transform* parent, bool worldPositionStays) {
  if (tmpl.isScene()) {
    Log::Error("Template [" + tmpl.name() + "] is a scene; load it as one");
    return nullptr;
  }
  InstantiateContext ctx;
  ctx.file = tmpl.name();
  GameObject* root = nullptr;
  try {
    // The root stays inactive until every field and reference of the tree is set.
    root = BuildNode(ctx, tmpl.root(), worldPositionStays ? nullptr : parent, true);
    if (!root) return nullptr;
    if (worldPositionStays && parent) root->transform().SetParent(parent, true);
    RunDeferred(ctx);
  } catch (const std::exception& e) {
    Log::Error("Template [" + tmpl.name() + "] could not be instantiated: " + e.what());
    if (root) Destroy(root);
    return nullptr;
  }
  // Activation can run component code that destroys the object, so the result is read back through
  // the Ref and may be null.
  Ref<GameObject> ref(root);
  if (NodeActive(tmpl.root())) root->SetActive(true);
  return ref.get();
}

namespace {

// Copies structure and placement, but no component fields; the component pairs are collected for
// the caller. Children and components marked for destruction are left out.
GameObject* CloneNode(internal::CloneContext& ctx, std::vector<std::pair<Component*, Component*>>& pairs,
                      GameObject& src, Transform* parent, bool active) {
  GameObject* dst = GameObject::Create(src.name(), parent, active);
  // Maps each original to its copy. The map is complete before any field is carried over, so a
  // reference to a later part of the tree can be found in it too.
  ctx.copies[&src] = dst;
  ctx.copies[&src.transform()] = &dst->transform();
  dst->SetLayer(src.layer());
  dst->transform().SetLocalPosition(src.transform().localPosition());
  dst->transform().SetLocalRotation(src.transform().localRotation());
  dst->transform().SetLocalScale(src.transform().localScale());
  for (const auto& c : src.components()) {
    // The new object already has its own transform, whose values were copied above.
    if (c.get() == &src.transform() || c->isMarkedForDestroy()) continue;
    std::string type = ComponentRegistry::NameOf(*c);
    std::unique_ptr<Component> made = type.empty() ? nullptr : ComponentRegistry::Create(type);
    if (!made) {
      Log::Warning("A copy of [" + src.name() + "] leaves out a component of an unregistered type");
      continue;
    }
    Component* copy = dst->AddComponent(std::move(made));
    copy->SetEnabled(c->enabled());
    ctx.copies[c.get()] = copy;
    pairs.emplace_back(c.get(), copy);
  }
  for (Transform* child : src.transform().children())
    if (!child->gameObject().isMarkedForDestroy())
      CloneNode(ctx, pairs, child->gameObject(), &dst->transform(), child->gameObject().activeSelf());
  return dst;
}

}  // namespace

// Take an original at local (1, 0, 0) under an unrotated, unscaled parent at (10, 0, 0). With
// worldPositionStays the copy stands at world (11, 0, 0); without it, the copy keeps (1, 0, 0)
// relative to the new parent.
GameObject* Instantiate(GameObject& original, Transform* parent, bool worldPositionStays) {
  internal::CloneContext ctx;
  std::vector<std::pair<Component*, Component*>> pairs;
  GameObject* root = nullptr;
  try {
    root = CloneNode(ctx, pairs, original, worldPositionStays ? nullptr : parent, false);
    if (worldPositionStays) {
      // CloneNode copied local values, which are wrong for a copy without the original's parent.
      // World values replace them first, and only then is the new parent attached.
      root->transform().SetPosition(original.transform().position());
      root->transform().SetRotation(original.transform().rotation());
      root->transform().SetLocalScale(original.transform().lossyScale());
      if (parent) root->transform().SetParent(parent, true);
    }
    for (auto& [from, to] : pairs) {
      // Holds the values of one component at a time; leftovers from the previous pair must not
      // reach this one.
      ctx.captured.clear();
      Reflector capture(*from, ctx, Reflector::Mode::Capture);
      from->Reflect(capture);
      Reflector apply(*to, ctx, Reflector::Mode::Apply);
      to->Reflect(apply);
    }
  } catch (const std::exception& e) {
    Log::Error("Could not copy [" + original.name() + "]: " + e.what());
    if (root) Destroy(root);
    return nullptr;
  }
  Ref<GameObject> ref(root);
  if (original.activeSelf()) root->SetActive(true);
  return ref.get();
}

// Builds every root inactive, runs the deferred work, then activates, so the first component to
// wake finds the whole scene built. Returns the roots that survive activation, or an empty list on
// failure.
std::vector<GameObject*> InstantiateScene(const Template& scene) {
  std::vector<GameObject*> out;
  // The const reference keeps the temporary that the conditional yields alive. Without the key it
  // is a JSON null, which fails the list test below.
  const auto& objects = scene.root().contains("objects") ? scene.root()["objects"] : nlohmann::json();
  if (!objects.is_array()) {
    Log::Error("Scene [" + scene.name() + "] has no list of objects");
    return out;
  }
  InstantiateContext ctx;
  ctx.file = scene.name();
  ctx.scene = true;
  std::vector<bool> wantActive;
  try {
    // Grows in step with ctx.roots, since a skipped node adds to neither. For the entries A, 5 and
    // an inactive B, the roots are A and B and the flags true and false.
    for (const auto& node : objects)
      if (BuildNode(ctx, node, nullptr, true)) wantActive.push_back(NodeActive(node));
    RunDeferred(ctx);
  } catch (const std::exception& e) {
    Log::Error("Scene [" + scene.name() + "] could not be loaded: " + e.what());
    // Roots are recorded as soon as they are created, so one that failed halfway is destroyed as
    // well.
    for (GameObject* r : ctx.roots) Destroy(r);
    return out;
  }
  // Waking one root may destroy another, so each is checked again before it is activated and
  // before it is returned.
  std::vector<Ref<GameObject>> refs(ctx.roots.begin(), ctx.roots.end());
  for (size_t i = 0; i < refs.size(); ++i)
    if (GameObject* r = refs[i].get(); r && wantActive[i]) r->SetActive(true);
  for (auto& r : refs)
    if (r) out.push_back(r.get());
  return out;
}

// The scene is built when the scene graph runs its deferred work, before the next Update, not
// during this call. An empty handle gives an operation that is already done and has no roots.
std::shared_ptr<SceneLoadOperation> LoadSceneAdditiveAsync(TemplateHandle scene) {
  auto op = std::make_shared<SceneLoadOperation>();
  if (!scene) {
    op->isDone = true;
    return op;
  }
  op->name = scene->name();
  // Captured by value, so the operation lives until the work has run even if the caller drops it.
  SceneGraph::instance().Defer([op, scene] {
    for (GameObject* go : InstantiateScene(*scene)) op->roots.emplace_back(go);
    // Set after the roots are filled in. A scene that failed to load also ends as done, with no
    // roots.
    op->isDone = true;
  });
  return op;
}

}  // namespace engine
