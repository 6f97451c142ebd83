/*
 * Builds one element of an area from its record and keeps the two in step. FInit places the object
 * and then adds visual, lights, colliders, trigger, click area, body and sounds in a fixed order,
 * with a Build struct carrying extents and choices between the steps. It may be called again at
 * any time: it compares record version, used mark and condition with the last build, and either
 * refreshes a few things or destroys and rebuilds all. Script actions such as animations, props
 * and moves go to the BodyBuilder, which bodybuilderEnsure finds or creates. Movement flows back
 * through AlwaysStep, which writes the new position into the record, while the player's element
 * borrows the player's body and follows it.
 */
#include "world/elements/Element.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "app/ClockState.h"
#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "app/sound/SoundPlayer.h"
#include "combat/CombatServices.h"
#include "data/text/CommaSplit.h"
#include "data/player/MPlayer.h"
#include "data/text/NumberText.h"
#include "data/constants/WorldConstants.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/anim/SpriteRig.h"
#include "engine/anim/SpriteRigControl.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "render/RenderServices.h"
#include "script/MExpression.h"
#include "world/DepthSortingElement.h"
#include "world/ExtensionMethodsHierarchy.h"
#include "world/areas/Waa.h"
#include "world/areas/WaaPlayer.h"
#include "world/bodies/BodyBuilder.h"
#include "world/paths/PathMesh.h"

namespace {

uint32_t s_instanceNext = 1;

// The largest width or depth an element without a picture may ask for: far wider than any area.
constexpr float MAX_ELEMENT_SIZE = 100000;

// Treats an empty value like a missing key, so a record can switch a setting off by blanking it.
std::optional<std::string> NonEmpty(MData& record, const std::string& key) {
  std::optional<std::string> text = record.GetString(key);
  if (text && text->empty()) text.reset();
  return text;
}

// A number of a comma list, or the default when it is missing or does not parse.
float PartFloat(const std::vector<std::string_view>& parts, size_t i, float def) {
  if (i >= parts.size()) return def;
  return NumberText::ParseFloat(parts[i]).value_or(def);
}
int32_t PartInt(const std::vector<std::string_view>& parts, size_t i, int32_t def) {
  if (i >= parts.size()) return def;
  return NumberText::ParseInt(parts[i]).value_or(def);
}

// A sprite name of four or eight characters beginning with "none" (any case) names no sprite.
bool FNamesNoSprite(const std::string& name) {
  // The length test keeps ordinary names that merely begin with "none": "None" and "nonesuch"
  // (eight characters) name no sprite, while "none1" is looked up as usual.
  if (name.size() != 4 && name.size() != 8) return false;
  std::string head = name.substr(0, 4);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head == "none";
}

// Such parts steer a rig and are not part of the picture, so they must not enlarge its extents or
// its click outline.
bool FIsHiddenRigPart(const engine::Component& c) {
  auto* control = c.gameObject().GetComponent<engine::SpriteRigControl>();
  return control && control->isControlPart();
}

}  // namespace

// The number stays with the element through rebuilds, and the event names of queued moves and
// animations use it to tell elements apart.
Element::Element() : m_instanceNumber(s_instanceNext++) {}
Element::~Element() = default;

engine::BoxCollider* Element::trigger() const { return m_trigger.get(); }
engine::BoxCollider* Element::coll() const { return m_collider.get(); }
engine::GameObject* Element::visual() const { return m_gobjVisual.get(); }
BodyBuilder* Element::bodybuilder() const { return m_bodybuilder.get(); }

std::optional<std::string> Element::onCreateScript() const {
  if (!m_element) return std::nullopt;
  return m_element->GetString(KEY_ON_CREATE_SCRIPT);
}

// Cheap when nothing has changed, because FInit does the comparison itself.
void Element::ReinitIfNeeded() {
  if (m_element) FInit(m_element);
}

// What the steps of one build share: where the record places the element, what it asks for, and
// the extents and parts its visual gives.
struct Element::Build {
  explicit Build(MWaa::MElement& r) : record(r) {}
  MWaa::MElement& record;
  float xWorld = 0, zWorld = 0, baseHeight = 0, sink = 0;
  bool fOffFloor = false, fBackWall = false, fFloorDecal = false, fNoclip = false;
  // Optional because a float height of 0 is a real value: it replaces the base height and sink,
  // while an absent one leaves them in force.
  std::optional<float> floatHeight;
  engine::Quat rotVisual;
  engine::Vec3 up;
  // World coordinates; BuildCollidersAndTrigger turns them into offsets from xWorld and zWorld.
  engine::Vec2 xRange, yRange, zRange;
  float stretchY = 1, stretchZ = 1;
  engine::BoxCollider* colliderTemplate = nullptr;
  bool fTemplateVisual = false;
  engine::SpriteRenderer* spriteVisual = nullptr;
};

// Returns true after a full build with a visual or placeholder. A refresh, a disabled or hidden
// element and one with nothing to build all return false.
bool Element::FInit(MWaa::MElement* record) {
  // The record; a forced disable removes everything.
  m_element = record;
  if (!record) return false;
  if (record->GetBool(KEY_FORCE_DISABLE)) {
    Destroy();
    return false;
  }
  Build b(*record);
  // Comes before the comparison below because the default for no-clip depends on fOffFloor, which
  // Place sets.
  Place(b);

  // What the record asks for now.
  bool fCondition = true;
  // An element without a condition is shown; otherwise any nonzero result shows it.
  if (std::optional<std::string> cond = NonEmpty(*record, "condition")) fCondition = MExpression::Evaluate(*cond) != 0;
  b.fFloorDecal = record->GetBool("floordecal");
  // The key must match the one MarkUsed writes, area id and element id joined by a dot.
  const bool fUsed = MPlayer::instance().IsUsed(record->waaid + "." + record->id);
  // An explicit noclip wins even when it is false. Without one, elements off the floor and floor
  // decals don't block.
  b.fNoclip = record->HasKey("noclip") ? record->GetBool("noclip") : (b.fOffFloor || b.fFloorDecal);
  const float alpha = std::clamp(record->GetFloat("alpha", 1), 0.0f, 1.0f);
  const bool fFlip = record->GetBool("flip");

  // Unchanged: only the cheap refresh.
  if (m_fInitted && record->version == m_version && fUsed == m_fUsed && fCondition == m_fCondition) {
    RefreshUnchanged(fCondition, b.fNoclip, alpha, fFlip);
    return false;
  }

  // Rebuild.
  m_uAlpha = alpha;
  // Besides removing the old parts this unflips the root, so everything below is built at an
  // unmirrored scale until SetFlipped near the end.
  Destroy();
  m_fInitted = true;
  m_fUsed = fUsed;
  m_fCondition = fCondition;
  isFloorDecal = b.fFloorDecal;
  m_version = record->version;
  isDoor = record->GetBool("door");
  isBackWall = b.fBackWall;
  // The state is stored before this exit, so the next call with the same false condition takes the
  // refresh path and doesn't count as a change.
  if (!fCondition) return false;

  // The used or unused visual and script.
  auto choose = [&](const char* usedKey, const char* key) {
    // A used element falls back to the ordinary key for whatever has no used version. With
    // "usedasset" set but no "scriptused", it changes its picture and keeps its script.
    std::optional<std::string> text;
    if (fUsed) text = NonEmpty(*record, usedKey);
    if (!text) text = NonEmpty(*record, key);
    return text;
  };
  const std::optional<std::string> strTemplate = choose("usedprefab", "prefab");
  const std::optional<std::string> strSprite = choose("usedasset", "asset");
  script = choose("scriptused", "script");
  // Nothing to show, run or block. An unused element that does block goes on from here and becomes
  // an invisible wall, so marking it used takes the wall away.
  if (!strTemplate && !strSprite && (fUsed || b.fNoclip) && !script) return false;

  SetTilt(b);
  if (strTemplate) BuildTemplateVisual(b, *strTemplate);
  // The sprite is tried when no template is named and also when the named one could not be loaded.
  if (!b.fTemplateVisual && strSprite) BuildSpriteVisual(b, *strSprite);
  m_fSpriteVisual = b.spriteVisual != nullptr;
  const bool fVisual = m_gobjVisual.get() != nullptr;
  // Lights come before the placeholder, so an element with asset "none", noclip set and no script
  // still gets its lights although FBuildPlaceholder then turns it down.
  BuildLights(fVisual, b.floatHeight.value_or(b.baseHeight));
  if (!fVisual && !FBuildPlaceholder(b)) return false;

  // Extents and stretch.
  width = b.xRange.y - b.xRange.x;
  height = b.zRange.y - b.zRange.x;
  // How far the picture reaches left of the element's own x. It is 0 for a single sprite, which
  // starts at that x, but a template may extend to both sides; SetFlipped and BindBody need it to
  // find the middle.
  widthLeft = b.xWorld - b.xRange.x;
  b.stretchY = record->GetFloat("stretchy", b.fFloorDecal ? 2.0f : 1.0f);
  b.stretchZ = record->GetFloat("stretchz", 1);

  if (fVisual) DressVisual(b);
  BuildCollidersAndTrigger(b);
  // Follows the colliders and trigger because flipping mirrors the parts that exist at that
  // moment; a part added earlier and one added later would otherwise disagree.
  SetFlipped(fFlip);
  BindBody(*record);
  AddAmbientSounds(b);
  if (m_uAlpha < 1) UpdateAlpha();
  return true;
}

// The element's place from the record's x and z: z below 0 lifts it off the floor, above 256
// puts it on the back wall at that height, else it stands at depth z.
void Element::Place(Build& b) {
  // Examples: z -40 gives height 40 at depth 0; z 300 gives height 44 at depth 384; z 100 gives
  // depth 150. The factor 1.5 maps the record's 0 to 256 onto world depths 0 to 384.
  const int32_t z = b.record.GetInt("z");
  if (z < 0) {
    b.baseHeight = static_cast<float>(-z);
    b.fOffFloor = true;
  } else if (z > 256) {
    b.zWorld = 384;
    b.baseHeight = static_cast<float>(z - 256);
    b.fOffFloor = b.fBackWall = true;
  } else {
    b.zWorld = static_cast<float>(z) * 1.5f;
    b.sink = WorldConstants::ELEMENT_SPRITE_Y_OFFSET;
  }
  b.xWorld = static_cast<float>(b.record.GetInt("x"));
  // The player's element is not moved to the record's place, since UpdateInactive takes its
  // position from the body.
  if (!m_fPlayer) transform().SetPosition({b.xWorld, 0, b.zWorld});
  // Keeps AlwaysStep from taking this placement for a movement and writing it back to the record.
  m_posUpdateLast = transform().position();
  // The extents start as a box of one unit, and the visual or placeholder replaces those it knows.
  // A standing sprite changes x alone and so keeps a height and depth of 1.
  b.xRange = {b.xWorld, b.xWorld + 1};
  b.yRange = {0, 1};
  b.zRange = {b.zWorld, b.zWorld + 1};
}

void Element::RefreshUnchanged(bool fCondition, bool fNoclip, float alpha, bool fFlip) {
  if (!fCondition) {
    // The last build left nothing here, but a script may since have caused bodybuilderEnsure to
    // create an object, and this clears it.
    Destroy();
    return;
  }
  // Works in one direction: a collider can be taken away here, but getting one back takes a full
  // build.
  if (fNoclip && m_collider) {
    engine::Destroy(m_collider->gameObject());
    m_collider = nullptr;
  }
  if (alpha != m_uAlpha) {
    m_uAlpha = alpha;
    UpdateAlpha();
  }
  SetFlipped(fFlip);
}

// Tilt towards the camera (none, or flat for a floor decal) and the float height.
void Element::SetTilt(Build& b) {
  // Without an area the tilt falls back to 12 degrees. Below, "notilt" is tested first and so wins
  // over a floor decal's 90.
  m_degTilt = Waa::instance ? Waa::instance->cameraTilt : 12;
  if (b.record.GetBool("notilt"))
    m_degTilt = 0;
  else if (b.fFloorDecal)
    m_degTilt = 90;
  if (b.record.HasKey("floatheight")) b.floatHeight = b.record.GetFloat("floatheight");
  b.rotVisual = engine::Quat::Euler(m_degTilt, 0, 0);
  // Heights are applied along the tilted up direction so that the visual slides within its own
  // plane. For a floor decal at 90 degrees that direction lies along the depth axis.
  b.up = b.rotVisual * engine::Vec3{0, 1, 0};
}

// A visual from an object template: its extents are those of its visible sprites, its first box
// collider stands for the element's.
void Element::BuildTemplateVisual(Build& b, const std::string& strTemplate) {
  engine::TemplateHandle tmpl = PrefabLoader::Load("prefabs/" + strTemplate);
  if (!tmpl) {
    engine::Log::Warning("Element [" + b.record.id + "]: no template named [prefabs/" + strTemplate + "] in the packs");
    // Leaves fTemplateVisual false, which lets FInit try the sprite instead.
    return;
  }
  engine::GameObject* copy = engine::Instantiate(*tmpl, &transform(), false);
  if (!copy) return;
  copy->transform().SetLocalRotation(b.rotVisual);
  copy->transform().SetLocalPosition(b.up * b.floatHeight.value_or(b.baseHeight));
  // The box begins as a point at the copy's position, so the extents include that point even if
  // the sprites lie beside it.
  engine::Bounds box(copy->transform().position(), {0, 0, 0});
  for (engine::SpriteRenderer* rend : copy->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
    if (!rend->sprite || FIsHiddenRigPart(*rend)) continue;
    std::string layer = rend->sortingLayerName();
    if (layer == "controls" || layer == "bones") continue;
    box.Encapsulate(rend->boundsMin());
    box.Encapsulate(rend->boundsMax());
  }
  // Handles are looked up among inactive children too and are switched off, which also keeps them
  // out of UpdateShootableBounds, as that skips inactive objects.
  for (engine::SpriteRigControl* control : copy->GetComponentsInChildren<engine::SpriteRigControl>(true))
    if (control->isHandle()) control->gameObject().SetActive(false);
  b.xRange = {box.min().x, box.max().x};
  b.yRange = {box.min().y, box.max().y};
  b.zRange = {box.min().z, box.max().z};
  for (engine::BoxCollider* c : copy->GetComponentsInChildren<engine::BoxCollider>(true)) {
    // The first box collider found is taken, inactive ones included; others in the template stay
    // where they are but are not tracked by the element.
    b.colliderTemplate = c;
    break;
  }
  m_gobjVisual = copy;
  b.fTemplateVisual = true;
}

// A visual of one sprite, cropped when the record asks.
void Element::BuildSpriteVisual(Build& b, const std::string& strSprite) {
  std::string name = SpriteLoader::StrStripSpriteName(strSprite);
  SpriteLoader::SpritePtr sprite;
  if (!FNamesNoSprite(name)) sprite = SpriteLoader::SpriteForName(name, -1);
  if (!sprite) return;
  if (b.record.HasKey(KEY_SPRITE_CROP))
    sprite = SpriteLoader::SprCrop(sprite, static_cast<float>(std::clamp(b.record.GetInt(KEY_SPRITE_CROP), 0, 100)));
  engine::GameObject* go = engine::GameObject::Create(name);
  auto* rend = go->AddComponent<engine::SpriteRenderer>();
  rend->sprite = sprite;
  rend->color.a = m_uAlpha;
  // Guards the divisions below against a sprite that gives no positive pixels per unit.
  const float ppu = sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 1;
  // The element's x is the sprite's left edge: at x 200 a sprite 300 pixels wide with 2 pixels per
  // unit covers 200 to 350.
  b.xRange = {b.xWorld, b.xWorld + sprite->rect().width / ppu};
  // A floor decal lies flat, so the height of its picture becomes its depth on the floor.
  if (b.fFloorDecal) b.zRange.y = b.zWorld + sprite->rect().height / ppu;
  go->transform().SetParent(&transform(), true);
  go->transform().SetLocalRotation(b.rotVisual);
  go->transform().SetLocalPosition(b.up * b.floatHeight.value_or(b.baseHeight + b.sink));
  m_gobjVisual = go;
  b.spriteVisual = rend;
}

// Without a visual: an invisible wall or a patch with a script, of the record's width and
// height; false for a no-clip element without a script, which is nothing.
bool Element::FBuildPlaceholder(Build& b) {
  // Asks for an explicit noclip. An element that is no-clip just because it hangs off the floor
  // still gets its holder.
  if (b.record.HasKey("noclip") && b.record.GetBool("noclip") && !script) return false;
  const float sizeX = b.record.GetFloat("width", 1), sizeZ = b.record.GetFloat("height", 1);
  // Written as negated range tests so that NaN, which fails every comparison, is reported too. The
  // size is used as given after the warning.
  if (!(sizeX >= 0 && sizeX <= MAX_ELEMENT_SIZE) || !(sizeZ >= 0 && sizeZ <= MAX_ELEMENT_SIZE))
    engine::Log::Warning("Element [" + b.record.id + "]: width [" + NumberText::FormatFloat(sizeX) + "] or height [" +
                         NumberText::FormatFloat(sizeZ) + "] is outside 0 to " + NumberText::FormatFloat(MAX_ELEMENT_SIZE));
  b.xRange.y = b.xRange.x + sizeX;
  // The record's height is a depth on the floor in record units, so 40 becomes 60 in the world.
  b.zRange.y = b.zRange.x + sizeZ * 1.5f;
  // The holder has no renderer; it gives the body and later props an object to sit on at the right
  // height and tilt.
  engine::GameObject* holder = engine::GameObject::Create(b.record.id);
  holder->transform().SetParent(&transform(), true);
  holder->transform().SetLocalRotation(b.rotVisual);
  holder->transform().SetLocalPosition(b.up * b.floatHeight.value_or(b.baseHeight + b.sink));
  m_gobjVisual = holder;
  return true;
}

// Sorting, stretch and shadows of a real visual.
void Element::DressVisual(Build& b) {
  engine::GameObject& vis = *m_gobjVisual;
  // A template that brings its own depth sorter keeps it with its own settings.
  if (!vis.GetComponentInChildren<DepthSortingElement>(true)) {
    auto* dse = vis.AddComponent<DepthSortingElement>();
    dse->depthGroup = b.fFloorDecal ? DepthSortingElement::DepthGroup::FloorElements
                      : b.fBackWall ? DepthSortingElement::DepthGroup::BackWallElements
                                    : DepthSortingElement::DepthGroup::Elements;
    dse->retainZ = true;
    dse->alwaysUpdate = false;
  }
  engine::Vec3 scale = vis.transform().localScale();
  // Multiplies the scale the visual already has, so a template's own scale survives the stretch.
  vis.transform().SetLocalScale({scale.x, scale.y * b.stretchY, scale.z * b.stretchZ});
  const bool fNoShadow =
      b.record.HasKey(KEY_NO_SHADOW) ? b.record.GetBool(KEY_NO_SHADOW) : (b.fOffFloor || b.fFloorDecal);
  // Shadows are added in dark areas alone. An explicit setting wins over the default, which gives
  // none to elements off the floor or to floor decals.
  if (!fNoShadow && Waa::instance && Waa::instance->isDark())
    RenderServices::Instance().AddElementShadows(gameObject(), b.rotVisual, width);
}

// The collider (unless no-clip or the template brings one), and for a scripted element its
// trigger and click area, over the stretched extents.
void Element::BuildCollidersAndTrigger(Build& b) {
  // Stored on the element because FTryGetApproach needs them later, to leave out faces that reach
  // the edge of the floor.
  m_fExtendForward = b.record.GetBool("extendforward");
  m_fExtendBack = b.record.GetBool("extendback");
  const bool fNeedsCollider = !b.fNoclip && !b.colliderTemplate;
  // A collider from the template is used even when the element is no-clip; no-clip just stops a
  // new one from being made.
  if (b.colliderTemplate) m_collider = b.colliderTemplate;
  if (!fNeedsCollider && !script) return;
  // Stretched near and far depth.
  const float depthStretch = b.fFloorDecal ? b.stretchY : b.stretchZ;
  const float heightStretch = b.fFloorDecal ? b.stretchZ : b.stretchY;
  // Depth is stretched about the element's own z: with z 150, a range of 150 to 151 and a factor
  // of 2, the result is 150 to 152.
  const float nearZ = b.zWorld + (b.zRange.x - b.zWorld) * depthStretch;
  const float farZ = b.zWorld + (b.zRange.y - b.zWorld) * depthStretch;
  float back = 0, front = 0;
  bool fNearFront = false;
  if (isDoor) {
    // Depth limits of a door by where it stands. At the back wall, range 384 to 385, the box runs
    // from 369 to 385, past the wall at 384. At the front edge, near depth below 10, it runs from
    // -1 to 15 behind the door. Anywhere else it ends at the door's own z.
    if (farZ >= 379 || m_fExtendBack) {
      back = 385;
    } else if (nearZ < 10) {
      back = farZ + 15;
      fNearFront = true;
    } else {
      back = b.zWorld;
    }
    front = (m_fExtendForward || nearZ < 10) ? -1 : nearZ - 15;
  } else {
    // Ordinary elements block 5 behind and 10 in front: with a depth range of 150 to 151 the box
    // runs from 140 to 156. Extending moves a limit just past the floor, to 385 or -1.
    back = m_fExtendBack ? 385 : farZ + 5;
    front = m_fExtendForward ? -1 : nearZ - 10;
  }
  engine::Vec3 center, size;
  if (b.colliderTemplate) {
    center = b.colliderTemplate->center;
    size = b.colliderTemplate->size;
  } else {
    // The low edge is at -1 or below, so the box crosses the floor plane. A standing sprite with y
    // range 0 to 1 and no stretch gets -1 to 1.
    const float yLow = std::min(b.yRange.x * heightStretch, -1.0f);
    const float yHigh = b.yRange.y * heightStretch;
    center = {(b.xRange.x + b.xRange.y) / 2 - b.xWorld, (yLow + yHigh) / 2, (front + back) / 2 - b.zWorld};
    size = {b.xRange.y - b.xRange.x, yHigh - yLow, back - front};
  }
  if (fNeedsCollider) {
    engine::GameObject* go = engine::GameObject::Create("collider", &transform());
    go->transform().SetLocalScale({1, b.stretchY, b.stretchZ});
    go->SetLayer(WorldConstants::COLLIDER_LAYER);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->center = center;
    box->size = size;
    m_collider = box;
  }
  // Without a script there is nothing to start, so the trigger and click area are left out.
  if (!script) return;
  engine::GameObject* go = engine::GameObject::Create("trigger", &transform());
  go->transform().SetLocalScale({1, b.stretchY, b.stretchZ});
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  // The total added to the width, half of it on each side. With no proximity it is 20, so the
  // trigger reaches 10 past each side.
  const float reach = (b.record.GetFloat("proximity", 0) + 10) * 2;
  // In depth the reach grows by 1.5, the floor's depth scale: a box 16 deep with reach 20 gives 46
  // unstretched, and a door gets 15 more.
  float depth = b.stretchZ * size.z + 1.5f * reach;
  if (isDoor) depth += 0.75f * reach;
  // A door's trigger lies wholly on one side of its z: behind it for a door at the front edge,
  // otherwise in front, towards smaller z. Other elements have theirs around the collider's
  // center.
  const float zCenter = isDoor ? (fNearFront ? depth / 2 : -depth / 2) : b.stretchZ * center.z;
  box->center = {center.x, b.stretchY * center.y, zCenter};
  box->size = {size.x + reach, b.stretchY * size.y, depth};
  m_trigger = box;
  BuildClickArea(b, center, size);
}

// The shape a pointer shot hits, unless the visual brings its own: the sprite's triangles, the
// template's bounds as they move, or a box of the record's shootable height.
void Element::BuildClickArea(Build& b, engine::Vec3 center, engine::Vec3 size) {
  CombatServices& combat = CombatServices::Instance();
  // A visual that brings its own shootable keeps it; a second shape would cover the same element
  // twice.
  if (combat.FHasShootableInChildren(gameObject())) return;
  const std::string shootName = "shootable_" + b.record.id;
  if (engine::SpriteRenderer* spriteVisual = b.spriteVisual) {
    const std::vector<int>& tris = spriteVisual->sprite->triangles();
    // Three indices make one triangle, so fewer give no shape to hit.
    if (tris.size() < 3) return;
    engine::GameObject* go = engine::GameObject::Create(shootName, &transform());
    // The shape gets the sprite's own position and rotation so that the triangles lie over the
    // picture; the scale goes along as a separate argument.
    go->transform().SetLocalPosition(spriteVisual->transform().localPosition());
    go->transform().SetLocalRotation(spriteVisual->transform().localRotation());
    engine::Vec3 s = spriteVisual->transform().localScale();
    combat.SetShootableTriangles(*go, spriteVisual->sprite->vertices(), tris, {s.x, s.y});
    return;
  }
  engine::GameObject* go = engine::GameObject::Create(shootName, &transform());
  if (b.fTemplateVisual) {
    m_shootableBounds = go;
    // A random first wait spreads the yearly-looking refresh work of many elements over different
    // frames; after that UpdateShootableBounds runs about once a second.
    m_dTUpdateShootableBounds = engine::Random::Range(0.0f, 1.0f);
    UpdateShootableBounds();
    return;
  }
  const float h =
      static_cast<float>(b.record.GetInt("shootableheight", WorldConstants::DEFAULT_ELEMENT_SHOOTABLE_HEIGHT));
  combat.SetShootablePoly(*go, {{center.x - size.x / 2, 0},
                                {center.x + size.x / 2, 0},
                                {center.x + size.x / 2, h},
                                {center.x - size.x / 2, h}});
}

// The body. The player's body stays the player's: it is bound, not built.
void Element::BindBody(MWaa::MElement& record) {
  if (m_fPlayer) return;
  if (BodyBuilder* body = bodybuilderEnsure()) {
    body->SetBodyctrlScript(this);
    body->SetRootTransform(&transform());
    // The middle of the element measured from its x: width 100 with 20 of it to the left gives 30.
    body->xCenter = width / 2 - widthLeft;
    body->ConfigureFromData(&record);
  }
}

// The looping sounds of the record, at the foot of the visual's front.
void Element::AddAmbientSounds(const Build& b) {
  const engine::Vec3 posSound{(b.xRange.x + b.xRange.y) / 2, b.yRange.x, b.zRange.x};
  AddSound("", posSound);
  // Together with the key without a suffix this allows seven sounds. Gaps in the numbering do no
  // harm, because AddSound returns when a key is missing.
  for (int i = 0; i <= 5; ++i) AddSound(std::to_string(i), posSound);
}

void Element::BuildLights(bool fVisual, float raise) {
  MWaa::MElement* record = m_element;
  RenderServices& render = RenderServices::Instance();
  auto place = [&](float lx, float ly) {
    // A light on a visual goes through the visual's transform and so follows its tilt and height.
    // Without one, the height must be added by hand.
    if (fVisual) return m_gobjVisual->transform().TransformPoint({lx, ly, 0});
    return transform().TransformPoint({lx, ly + raise, 0});
  };
  auto timing = [&](const std::string& key, RenderServices::ElementLight& light) {
    if (std::optional<std::string> shimmer = NonEmpty(*record, key + "_shimmer")) {
      // Missing pieces take the defaults: "5,0.3" gives 5 frames, a first value of 0.3 and a
      // second of 1.
      std::vector<std::string_view> p = CommaPieces(*shimmer);
      light.hasShimmer = true;
      light.shimmerFrames = PartInt(p, 0, 3);
      light.shimmer0 = PartFloat(p, 1, 0.2f);
      light.shimmer1 = PartFloat(p, 2, 1);
    }
    if (std::optional<std::string> flicker = NonEmpty(*record, key + "_flicker")) {
      std::vector<std::string_view> p = CommaPieces(*flicker);
      light.hasFlicker = true;
      light.flickerFrames = PartInt(p, 0, 60);
      light.flicker = p.size() > 1 ? std::string(p[1]) : std::string("01");
    }
  };
  std::vector<std::string> suffixes{""};
  // The plain key and the suffixes 0 to 10 make twelve possible lights of each kind, and a missing
  // number doesn't end the search.
  for (int i = 0; i <= 10; ++i) suffixes.push_back(std::to_string(i));
  for (const std::string& suffix : suffixes) {
    const std::string key = "lightsource" + suffix;
    std::optional<std::string> text = NonEmpty(*record, key);
    if (!text) continue;
    std::vector<std::string_view> p = CommaPieces(*text);
    RenderServices::ElementLight light;
    light.position = place(PartFloat(p, 0, 0), PartFloat(p, 1, 0));
    light.radius = PartFloat(p, 2, -1);
    timing(key, light);
    render.AddElementLight(transform(), light);
  }
  for (const std::string& suffix : suffixes) {
    const std::string key = "lightcookie" + suffix;
    std::optional<std::string> text = NonEmpty(*record, key);
    if (!text) continue;
    std::vector<std::string_view> p = CommaPieces(*text);
    // The third piece is the sprite's name, without which there is no cookie to show.
    if (p.size() < 3) continue;
    RenderServices::ElementLight light;
    light.position = place(PartFloat(p, 0, 0), PartFloat(p, 1, 0));
    // The pieces are views that own no text, so the name is copied into the light.
    light.cookieSprite = std::string(p[2]);
    light.cookiePivot = {PartFloat(p, 3, 0), PartFloat(p, 4, 0)};
    light.cookieDirection = PartFloat(p, 5, 0);
    light.cookieScale = PartFloat(p, 6, 1);
    timing(key, light);
    render.AddElementLight(transform(), light);
  }
}

void Element::Destroy() {
  // The handles are cleared before the objects go, so nothing called from here on can reach a part
  // that is being removed.
  m_collider = nullptr;
  m_trigger = nullptr;
  // The player's body belongs to the player and is not a part of this build, so its binding
  // survives.
  if (!m_fPlayer) m_bodybuilder = nullptr;
  m_gobjVisual = nullptr;
  m_shootableBounds = nullptr;
  m_sndsrc = nullptr;
  m_fSpriteVisual = false;
  // Works on a copy of the list, because detaching a child changes the list it came from.
  std::vector<engine::Transform*> children = transform().children();
  for (engine::Transform* child : children) {
    // Detached first so that a rebuild in the same call, which searches the children for
    // shootables and renderers, no longer finds the old ones.
    child->SetParent(nullptr, true);
    engine::Destroy(child->gameObject());
  }
  // With the children and collider handles gone, this just restores the root's scale.
  SetFlipped(false);
}

void Element::UpdateAlpha() {
  // A body takes the alpha for everything it manages; the visual is set directly when there is no
  // body.
  if (BodyBuilder* body = m_bodybuilder.get())
    body->SetAlpha(m_uAlpha);
  else if (engine::GameObject* vis = m_gobjVisual.get())
    ExtensionMethods::SetAlpha(vis, m_uAlpha);
}

BodyBuilder* Element::bodybuilderEnsure() {
  if (BodyBuilder* body = m_bodybuilder.get()) return body;
  BodyBuilder* body = nullptr;
  if (engine::GameObject* vis = m_gobjVisual.get()) {
    // A template may contain its own BodyBuilder, which is preferred over adding a second one.
    body = vis->GetComponentInChildren<BodyBuilder>(true);
    if (!body) body = vis->AddComponent<BodyBuilder>();
  } else {
    // An element with no visual gets an empty object for the body, so props and sounds can be
    // attached to it. The object also becomes the visual, which lets Destroy and UpdateAlpha
    // handle it as usual.
    engine::GameObject* go = engine::GameObject::Create(m_element ? m_element->id : gameObject().name(), &transform());
    body = go->AddComponent<BodyBuilder>();
    m_gobjVisual = go;
  }
  body->SetRootTransform(&transform());
  body->SetBodyctrlScript(this);
  m_bodybuilder = body;
  return body;
}

void Element::AddSound(const std::string& suffix, engine::Vec3 posCenter) {
  if (!m_element) return;
  std::optional<std::string> text = NonEmpty(*m_element, KEY_SOUND_NAME_PREFIX + suffix);
  if (!text) return;
  std::vector<std::string_view> parts = CommaPieces(*text);
  // The value is a sound name with an optional falloff range: "wind,300" uses 300, "wind" the
  // default. More than two pieces is not a valid entry and is ignored.
  if (parts.empty() || parts.size() > 2) return;
  const float range = PartFloat(parts, 1, WorldConstants::DEFAULT_ELEMENT_SOUND_FALLOFF);
  const float volume = m_element->GetFloat(KEY_SOUND_VOLUME_PREFIX + suffix, 1);
  // Tested before bodybuilderEnsure so that no body is created for a sound that can't play.
  if (!SoundPlayer::instance()) return;
  if (BodyBuilder* body = bodybuilderEnsure()) body->AddSound(std::string(parts[0]), posCenter, range, volume);
}

// ---- the element as the scripts' handle ----

void Element::SetIsPlayer(bool fPlayer) {
  if (fPlayer == m_fPlayer) return;
  m_fPlayer = fPlayer;
  if (BodyBuilder* body = m_bodybuilder.get()) {
    // The links are cut only where they still point here, since another controller may have taken
    // the body over in the meantime.
    if (body->bodyctrlScript() == this) body->SetBodyctrlScript(nullptr);
    if (body->rootTransform() == &transform()) body->SetRootTransform(nullptr);
  }
  m_bodybuilder = nullptr;
  if (fPlayer) {
    // With no player or no body yet, the element counts as the player's but stays unbound.
    if (WaaPlayer* player = WaaPlayer::instance()) {
      if (BodyBuilder* body = player->Body()) {
        m_bodybuilder = body;
        // Unlike an ordinary element it does not become the body's root transform, because here
        // the element follows the body.
        body->SetBodyctrlScript(this);
      }
    }
  }
}

void Element::SetFlipped(bool fFlipped) {
  if (fFlipped == m_fFlipped) return;
  m_fFlipped = fFlipped;
  engine::Vec3 scale = transform().localScale();
  transform().SetLocalScale({-scale.x, scale.y, scale.z});
  // The root's x scale is now negated, and negating the sizes as well keeps the boxes' effective
  // width positive.
  if (engine::BoxCollider* t = m_trigger.get()) t->size.x = -t->size.x;
  if (engine::BoxCollider* c = m_collider.get()) c->size.x = -c->size.x;
  // Moves the children so that the mirrored picture covers the same span as before. With width 100
  // and 20 of it to the left, the span is -20 to 80 and the shift -60: the point at 80 moves to 20
  // and mirrors to -20. Unflipping adds the same amount back, so width and widthLeft must not
  // change in between.
  const float shift = (fFlipped ? -1.0f : 1.0f) * (width - 2 * widthLeft);
  for (engine::Transform* child : transform().children()) {
    engine::Vec3 p = child->localPosition();
    child->SetLocalPosition({p.x + shift, p.y, p.z});
  }
  for (engine::SpriteRigControl* control : gameObject().GetComponentsInChildren<engine::SpriteRigControl>(true)) {
    if (control->kind != engine::SpriteRigControl::Kind::Global) continue;
    engine::Transform& xfm = control->transform();
    engine::Vec3 s = xfm.localScale();
    // A rig's global control is mirrored back against the root, and the rig mirrors through its
    // own flip flag instead.
    xfm.SetLocalScale({-s.x, s.y, s.z});
    if (auto* rig = control->gameObject().GetComponent<engine::SpriteRig>()) rig->flip = !rig->flip;
  }
}

void Element::FaceLeft(bool fLeft) { SetFlipped(fLeft); }

bool Element::FIsIntersecting(engine::Vec3 pos, float dX, float dZ) const {
  engine::BoxCollider* c = m_collider.get();
  if (!c) return false;
  engine::Bounds b = c->bounds();
  // Compares the floor plane alone, leaving height out. The comparisons are strict, so boxes that
  // just touch don't intersect.
  return b.min().x < pos.x + dX && b.max().x > pos.x - dX && b.min().z < pos.z + dZ && b.max().z > pos.z - dZ;
}

engine::Vec3 Element::centerSprite() const {
  const engine::Vec3 p = transform().position();
  float cx = p.x;
  if (engine::BoxCollider* c = m_collider.get())
    cx = c->bounds().center.x;
  else if (engine::BoxCollider* t = m_trigger.get())
    cx = t->bounds().center.x;
  // An offset from the element, not a position: x leads to the middle of the collider, or of the
  // trigger if there is none, and y leads down to height 0.
  return {cx - p.x, -p.y, 0};
}

void Element::UpdateShootableBounds() {
  engine::GameObject* target = m_shootableBounds.get();
  if (!target) return;
  // Starts from the element's own position, so the outline includes that point and is still
  // defined when no sprite is visible.
  engine::Vec3 lo = transform().position(), hi = lo;
  for (engine::SpriteRenderer* rend : gameObject().GetComponentsInChildren<engine::SpriteRenderer>(false)) {
    if (!rend->sprite || FIsHiddenRigPart(*rend)) continue;
    const engine::Sprite& spr = *rend->sprite;
    const float ppu = spr.pixelsPerUnit() > 0 ? spr.pixelsPerUnit() : 1;
    // Uses the part of the texture that holds the picture, measured from the pivot. With offset
    // 10, pivot 60, width 80 and one pixel per unit, it runs from -50 to 30.
    const float left = (spr.textureRectOffset().x - spr.pivot().x) / ppu;
    const float right = left + spr.textureRect().width / ppu;
    const float bottom = (spr.textureRectOffset().y - spr.pivot().y) / ppu;
    const float top = bottom + spr.textureRect().height / ppu;
    for (engine::Vec3 corner : {engine::Vec3{left, bottom, 0}, engine::Vec3{right, bottom, 0}, engine::Vec3{right, top, 0}}) {
      engine::Vec3 w = rend->transform().TransformPoint(corner);
      lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
      hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
  }
  // The outline is stored in the target's local space, so the world limits are changed back before
  // they are handed over.
  engine::Vec3 a = target->transform().InverseTransformPoint(lo);
  engine::Vec3 b = target->transform().InverseTransformPoint(hi);
  CombatServices::Instance().SetShootablePoly(*target, {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}});
}

engine::Vec3 Element::PosApproach(engine::Vec3 posRef, engine::Vec2 offset) {
  engine::Vec3 pos;
  if (FTryGetApproach(m_collider.get(), isDoor, posRef, offset, pos)) return pos;
  engine::Vec3 posTrigger;
  // When the collider offers no free place, standing in the trigger will do. The offset of -1
  // points inward, so the candidate lies one unit inside the trigger's face.
  if (FTryGetApproach(m_trigger.get(), isDoor, posRef, {-1, -1}, posTrigger)) return posTrigger;
  // Neither attempt worked, so the collider's fallback is returned: its first blocked place, the
  // reference position, or the element's own position if it has no collider.
  return pos;
}

bool Element::FTryGetApproach(engine::BoxCollider* collider, bool fApproachFront, engine::Vec3 posRef,
                              engine::Vec2 offset, engine::Vec3& pos) {
  const engine::Vec3 p = transform().position();
  if (!collider) {
    pos = p;
    return false;
  }
  const engine::Bounds b = collider->bounds();
  const engine::Vec3 c = b.center, e = b.extents;
  // The side nearer to the reference position comes before the far one in all three orders below.
  const float dx = posRef.x - c.x;
  const Side near = dx < 0 ? Side::Left : Side::Right;
  const Side far = dx < 0 ? Side::Right : Side::Left;
  const float frontFace = c.z - e.z, backFace = c.z + e.z;
  std::vector<Side> order;
  if (posRef.z < frontFace || fApproachFront) {
    // From in front, and for doors from anywhere, the front face is the first choice.
    order = {Side::Front, near, far, Side::Back};
  } else if (posRef.z < backFace || std::fabs(dx) - e.x > std::fabs(posRef.z - backFace)) {
    // From beside the element the near side comes first, then front or back depending on which
    // side of the element's z the reference lies.
    const Side first = posRef.z >= p.z ? Side::Back : Side::Front;
    const Side second = first == Side::Back ? Side::Front : Side::Back;
    order = {near, first, second, far};
  } else {
    order = {Side::Back, near, far, Side::Front};
  }
  const float right = Waa::instance ? Waa::instance->rightEdge : std::numeric_limits<float>::max();
  // Half the smaller offset, so the test sphere around a candidate stays clear of the face it was
  // placed in front of.
  const float radius = std::min(offset.x, offset.y) / 2;
  bool fBlocked = false, fSideTried = false;
  engine::Vec3 firstBlocked;
  for (Side side : order) {
    engine::Vec3 cand;
    switch (side) {
      case Side::Front:
        // An extended face reaches past the edge of the floor, so there is no room to stand before
        // it.
        if (m_fExtendForward) continue;
        cand = {c.x, p.y, c.z - e.z - offset.y};
        break;
      case Side::Back:
        if (m_fExtendBack) continue;
        cand = {c.x, p.y, c.z + e.z + offset.y};
        break;
      case Side::Left:
      case Side::Right:
        // Extended both ways, the element closes off the whole depth and its far side can't be
        // reached by walking round. The near side is tried first, so the second side is skipped.
        if (m_fExtendForward && m_fExtendBack) {
          if (fSideTried) continue;
          fSideTried = true;
        }
        // The sides use the element's own z, not the collider's center, which lies further
        // forward.
        cand = {side == Side::Left ? c.x - e.x - offset.x : c.x + e.x + offset.x, p.y, p.z};
        break;
      case Side::None:
        continue;
    }
    // The floor runs from 0 to the area's right edge and from 0 to 384 in depth; places outside it
    // are not even kept as a fallback.
    if (cand.x < 0 || cand.x > right || cand.z < 0 || cand.z > 384) continue;
    if (!engine::Physics::CheckSphere(cand, radius, WorldConstants::COLLIDER_LAYER_MASK)) {
      pos = cand;
      return true;
    }
    if (!fBlocked) {
      fBlocked = true;
      firstBlocked = cand;
    }
  }
  // On failure the caller still gets a usable goal: the best blocked place, or the reference
  // position itself, which means staying put.
  pos = fBlocked ? firstBlocked : posRef;
  return false;
}

void Element::AddProp(const std::string& key, const std::string& prop) {
  if (BodyBuilder* body = bodybuilderEnsure()) body->AddProp(key, prop);
}
void Element::AddDecal(const std::string& key, const std::string& decal) {
  if (BodyBuilder* body = bodybuilderEnsure()) body->AddDecal(key, decal);
}
void Element::RemoveProp(const std::string& key) {
  if (BodyBuilder* body = bodybuilderEnsure()) body->RemoveProp(key);
}
void Element::AddParticleEmitter(const std::string& name, const std::string& emitter, bool fUnspawnOnUntrigger) {
  if (BodyBuilder* body = bodybuilderEnsure()) body->AddParticleEmitter(name, emitter, fUnspawnOnUntrigger);
}
void Element::ResetAnimationState(bool fIsQueued) {
  if (BodyBuilder* body = bodybuilderEnsure()) body->ResetAnimationState(fIsQueued);
}
bool Element::FTryIdle(const std::optional<std::string>& anim) {
  BodyBuilder* body = bodybuilderEnsure();
  return body && body->FTryIdle(anim);
}
bool Element::FTryTriggerAnimation(const std::string& anim, bool fIsQueued, bool fSnap) {
  BodyBuilder* body = bodybuilderEnsure();
  if (!body) return false;
  std::optional<std::string> event;
  // Only a queued animation gets an event name. The instance number keeps two elements that play
  // the same animation from sharing one event.
  if (fIsQueued) event = anim + "_" + std::to_string(m_instanceNumber);
  return body->FTryTriggerAnimation(anim, event, fSnap);
}
void Element::TeleportTo(engine::Vec2 pos, bool fIsQueued) {
  // The second coordinate is a depth in record units, scaled here to world depth as Place does;
  // the height is 0.
  if (BodyBuilder* body = bodybuilderEnsure()) body->TeleportTo({pos.x, 0, pos.y * 1.5f}, fIsQueued);
}
std::string Element::StrMoveEvent() const {
  // The object's name alone may occur twice, so the instance number makes the event name unique.
  return "element_move_ " + gameObject().name() + "_" + std::to_string(m_instanceNumber);
}
void Element::MoveTo(engine::Vec2 pos, float speed, const std::optional<std::string>& anim, bool fIsQueued) {
  BodyBuilder* body = bodybuilderEnsure();
  if (!body) return;
  std::optional<std::string> event;
  if (fIsQueued) event = StrMoveEvent();
  body->MoveTo({pos.x, 0, pos.y * 1.5f}, speed, anim, event);
}

void Element::PlaySoundPositional(const std::string& name, float volume, float pitch, bool fPauseWithWorldClock) {
  SoundPlayer* sp = SoundPlayer::instance();
  if (!sp) return;
  engine::GameObject* at = m_sndsrc.get();
  // The sound object is made on first use and kept for later sounds until Destroy clears it with
  // the other children.
  if (!at) {
    at = engine::GameObject::Create("soundsource", &transform());
    m_sndsrc = at;
  }
  // A source of the sound player's positional pool (its mixer group and audio rate set) plays
  // at this element's own sound object.
  engine::AudioSourceComponent* pooled = sp->AsrcGetPositional(name, -1);
  if (!pooled) return;
  pooled->transform().SetParent(&at->transform(), false);
  pooled->transform().SetLocalPosition({0, 0, 0});
  pooled->source.volume = volume;
  // The volume is set outright, but the pitch is multiplied because the pooled source already
  // carries its audio rate.
  pooled->source.pitch *= pitch;
  pooled->source.loop = false;
  pooled->source.ignoreListenerPause = !fPauseWithWorldClock;
  pooled->Play();
}

// ---- body-controller slots ----

bool Element::FWantsActive(BodyBuilder&) { return false; }

void Element::UpdateActive(BodyBuilder&) {
  std::string what = m_element ? m_element->Dump() : gameObject().name();
  engine::Log::Error("Element [" + what + "] is \"active\" updating its BodyBuilder, but doesn't have anything to do.");
  // Runs here too, so position tracking continues even on this unexpected path.
  AlwaysStep();
}

void Element::UpdateInactive(BodyBuilder& body) {
  if (m_fPlayer) {
    // The player's body leads and the element follows. For other elements it is the reverse: their
    // own transform is the body's root.
    if (engine::Transform* root = body.rootTransform()) transform().SetPosition(root->position());
  }
  AlwaysStep();
}

void Element::AlwaysStep() {
  const engine::Vec3 pos = transform().position();
  const engine::Vec3 d = pos - m_posUpdateLast;
  // The limit is on the squared distance, so it stands for 0.001 units. The last position isn't
  // updated below it, which lets slow drift add up until it counts.
  if (d.x * d.x + d.y * d.y + d.z * d.z <= 1e-6f) return;
  m_posUpdateLast = pos;
  if (m_element) {
    m_element->SetInt("x", static_cast<int32_t>(std::trunc(pos.x)));
    const int32_t z = m_element->GetInt("z");
    // Records outside 0 to 256 encode a height instead of a depth, so their z is left alone.
    if (z >= 0 && z <= 256) {
      const int32_t zNew = static_cast<int32_t>(std::trunc(pos.z / 1.5f));
      // The reverse of Place: depth 150 is stored as 100. At depth 0 the height is stored negated,
      // so an element 30 above the front edge gets -30, which Place reads as lifted off the floor.
      m_element->SetInt("z", zNew > 0 ? zNew : -static_cast<int32_t>(std::trunc(pos.y)));
    }
  }
  // Paths go round colliders, so the path mesh needs to hear of a move only when the element has
  // one.
  if (m_collider) PathMesh::OnObstacleMoved();
}

void Element::Update() {
  // m_shootableBounds is set for template visuals alone, whose sprites can move. A paused world
  // keeps the countdown where it is.
  if (!m_shootableBounds || ClockState::IsPaused(ClockState::Clock::World)) return;
  m_dTUpdateShootableBounds -= ClockState::Dt(ClockState::Clock::World);
  if (m_dTUpdateShootableBounds <= 0) {
    m_dTUpdateShootableBounds = 1;
    UpdateShootableBounds();
  }
}

// Releases the player's body, which belongs to the player and would otherwise keep pointing at
// this element. For other elements SetIsPlayer returns at once.
void Element::OnDestroy() { SetIsPlayer(false); }
