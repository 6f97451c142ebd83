/*
 * Builds a scrolling, zooming travel map from its definition and plays a journey across it: the
 * pick or the wander, the trail, the encounter script and the closing zoom. The step out of Nil in
 * SetState loads tiles and icons. GoTo and Wander leave the journey in the player's keys, and
 * later states read it back from there. UpdateState chooses the next state, SetState runs the
 * leave and enter actions, and Update handles keys, springs and focus. Points are kept in map
 * units with y up from the lower left corner, so y from the definition is flipped by m_mapHeight.
 */
#include "menus/map/MapScroll.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/ClockState.h"
#include "app/assets/SpriteLoader.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "data/player/MPlayer.h"
#include "data/records/MMap.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "menus/map/MapIcon.h"
#include "menus/map/MapShared.h"
#include "render/RenderServices.h"
#include "ui/DialogServices.h"

using engine::Vec2;
using engine::Vec3;
using State = MapScroll::State;
using Arc = WaaServices::TravelTrail::Arc;

namespace {

double Now() { return ClockState::T(ClockState::Clock::Dialog); }
float Len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// A movable icon's stored place: exactly two comma-separated decimal integers within the range
// a map coordinate can sensibly take; anything else is refused.
std::optional<Vec2> ParseIconCoords(const std::string& text) {
  constexpr int32_t LIMIT = 1 << 20;
  size_t comma = text.find(',');
  // A second comma is refused here, so "1,2,3" does not pass as a pair.
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return std::nullopt;
  auto one = [](std::string_view s) -> std::optional<int32_t> {
    if (s.empty()) return std::nullopt;
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it can't use and skips no blanks, so "12px" fails on
    // the end check and " 12" on the error code.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
  };
  std::optional<int32_t> x = one(std::string_view(text).substr(0, comma));
  std::optional<int32_t> y = one(std::string_view(text).substr(comma + 1));
  if (!x || !y || std::abs(*x) > LIMIT || std::abs(*y) > LIMIT) return std::nullopt;
  return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

// The children are copied to a list first, because detaching one changes the list being walked.
// Detaching before Destroy leaves the parent empty on return, so Load can fill it again at once.
void DestroyChildren(engine::Transform* parent) {
  if (!parent) return;
  std::vector<engine::GameObject*> children;
  for (engine::Transform* child : parent->children()) children.push_back(&child->gameObject());
  for (engine::GameObject* go : children) {
    go->transform().SetParent(nullptr);
    engine::Destroy(go);
  }
}

}  // namespace

std::string MapScroll::StrRootWaa(const std::string& waaid) { return MapShared::StrRootWaa(waaid); }

// Creation and building.

void MapScroll::Awake() {
  m_rtMap = map ? map->GetComponent<engine::RectTransform>() : nullptr;
  m_rtZoom = m_rtMap ? m_rtMap->parentRect() : nullptr;
  // The middle of the map, measured from its lower left corner. It serves as home until Load finds
  // a better place.
  if (engine::RectTransform* rt = m_rtMap.get()) m_posHome = rt->rect().center() - Vec2{rt->rect().x, rt->rect().y};
  m_posGoal = m_posHome;
  m_rXyZoom = zoomDefault;
  m_waaidBase = MPlayer::instance().location().value_or("");
  MPlayer& player = MPlayer::instance();
  if (engine::GameObject* home = homeIndicator.get()) (void)WaaServices::Instance().FConfigurePortrait(*home, nullptr, true, false);
  int n = 0;
  bool fHorse = false;
  // Shows the child named like the id and hides its siblings; without an id all of them are
  // hidden. n counts the parents that ended up showing someone.
  auto showOnly = [&n](engine::Transform* parent, const std::optional<std::string>& id) {
    bool fShown = false;
    if (!parent) return false;
    for (engine::Transform* child : parent->children()) {
      bool f = id && child->gameObject().name() == *id;
      child->gameObject().SetActive(f);
      fShown = fShown || f;
    }
    if (fShown) ++n;
    return fShown;
  };
  showOnly(pardnerParent.get(), player.pardnerId());
  fHorse = showOnly(horseParent.get(), player.horseId());
  // The row stays centred on the pardner's place, which is not moved. With pardner and horse n is
  // 2, so the player goes a full portraitSpacing left and the horse as far right; with one
  // companion the shift is half of that, and alone it is 0.
  float half = static_cast<float>(n) * portraitSpacing / 2;
  if (engine::Transform* p = playerParent.get()) {
    Vec3 lp = p->localPosition();
    p->SetLocalPosition({-half, lp.y, lp.z});
  }
  if (engine::Transform* h = horseParent.get(); h && fHorse) {
    Vec3 lp = h->localPosition();
    h->SetLocalPosition({half, lp.y, lp.z});
  }
  instance = this;
}

// Leaving Nil is what makes SetState load the map, so the map id has to be set before this runs.
void MapScroll::Start() { SetState(State::Interactable); }

void MapScroll::OnDestroy() {
  // Another map may have taken the place of this one by now, and its entry must stay.
  if (instance == this) instance = nullptr;
  OnClose();
}

// Takes back the control group that SetInteractable(false) pushed. Clearing the number makes a
// second call harmless, as when the map is closed and then destroyed.
void MapScroll::OnClose() {
  if (m_ctrlgrpPushed != 0) {
    ControlLegend::NGroupPop(m_ctrlgrpPushed);
    m_ctrlgrpPushed = 0;
  }
}

// Rebuilds the map from nothing, both when SetState leaves Nil and when Update sees that the model
// data was loaded again. What the old build left is cleared before the definition is looked up, so
// an unknown id gives an empty map and not a stale one.
void MapScroll::Load() {
  DestroyChildren(m_rtMap ? &m_rtMap->transform() : nullptr);
  DestroyChildren(iconParent ? &iconParent->transform() : nullptr);
  m_mpWaaidMicon.clear();
  m_aryMicon.clear();
  m_miconNearReticle = nullptr;
  // Noted before the lookup can fail; otherwise Update would load again on every frame for an
  // unknown id.
  m_nLoadCount = ModelManager::Instance().loadCount;
  std::shared_ptr<MMap> def = MMap::MapFind(m_mapId);
  if (!def) return;

  m_waaidTravel = def->waaidTravel;
  engine::GridLayoutGroup* grid = map.get();
  int32_t cols = std::clamp(def->width, 0, 64), rows = std::clamp(def->height, 0, 64);
  if (cols != def->width || rows != def->height)
    engine::Log::Warning("Map [" + m_mapId + "]: a background of " + std::to_string(def->width) + " x " +
                         std::to_string(def->height) + " tiles is cut to at most 64 x 64");
  Vec2 cell{2048, 2048};
  bool fFirst = true;
  if (grid) {
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    // A width of 0 still needs one column for the grid's constraint.
    grid->constraintCount = std::max(cols, 1);
    for (int i = 0; i < cols * rows; ++i) {
      if (!mapTilePrefab) break;
      engine::GameObject* tile = engine::Instantiate(*mapTilePrefab, &grid->transform(), false);
      auto* img = tile ? tile->GetComponentInChildren<engine::Image>(true) : nullptr;
      if (!img) continue;
      std::shared_ptr<engine::Sprite> spr = SpriteLoader::SpriteLoadRectQuick(def->StrBackground(i), -1);
      img->SetSprite(spr);
      // The first tile with an image sets the cell size for the whole grid. If its sprite is
      // missing, the default stays even when later tiles have one.
      if (fFirst && spr) cell = {spr->rect().width, spr->rect().height};
      fFirst = false;
    }
    grid->SetCellSize(cell);
  }
  // For example, 3 x 2 tiles of 2048 make a map of 6144 x 4096.
  Vec2 size{cell.x * static_cast<float>(cols), cell.y * static_cast<float>(rows)};
  m_mapHeight = size.y;
  // Tiles, zoom rectangle and icons get one common size, so a map point means the same place in
  // each of them.
  for (engine::RectTransform* rt : {m_rtMap.get(), m_rtZoom.get(), iconParent.get()})
    if (rt) rt->SetSizeDelta(size);

  std::string home = MapShared::StrHomeWaa();
  // Without an icon for the player's place, home is the middle of the map as now sized.
  Vec2 posHome{size.x / 2, size.y / 2};
  MPlayer& player = MPlayer::instance();
  for (const MMap::Node& node : def->nodes) {
    if (!iconPrefab || !iconParent) break;
    engine::GameObject* go = engine::Instantiate(*iconPrefab, &iconParent->transform(), false);
    MapIcon* micon = go ? go->GetComponentInChildren<MapIcon>(true) : nullptr;
    if (!micon) continue;
    go->SetName(node.id);
    // The sprite has to be set before SetIconPosition below, which reads its size.
    micon->sprite(node.icon ? SpriteLoader::SpriteForName(*node.icon, 200) : nullptr);
    Vec2 pos{static_cast<float>(node.x), static_cast<float>(node.y)};
    if (node.isMovable) {
      if (std::optional<std::string> stored = player.StrMovableMapIconCoords(node.id)) {
        if (std::optional<Vec2> p = ParseIconCoords(*stored))
          pos = *p;
        else
          engine::Log::Warning("Map [" + m_mapId + "]: the stored place [" + *stored + "] of icon [" + node.id +
                               "] is not two integers; the map's own place is used");
      }
    }
    std::string waaid = node.waaid.value_or("");
    // The last node with a given waaid wins here, and nodes without one share the empty key.
    // m_aryMicon still holds every icon made.
    m_mpWaaidMicon[waaid] = micon;
    m_aryMicon.push_back(micon);
    micon->id(node.id);
    SetIconPosition(*micon, pos.x, m_mapHeight - pos.y);
    micon->waaid(waaid);
    micon->region(node.region.value_or(""));
    micon->text(node.text.value_or(""));
    micon->isMovable(node.isMovable);
    micon->onClick.Subscribe([this](MapIcon* icon) { OnClickIcon(icon); });
    // The empty check keeps a node without a place from passing for home when the home id is empty
    // too.
    if (!waaid.empty() && waaid == home) {
      Vec3 lp = micon->transform().localPosition();
      posHome = {lp.x, lp.y};
    }
  }

  // The zoom centre comes before SetZoom, which scrolls around it.
  m_posZoomCenter = posHome;
  m_rXyZoomGoal = std::clamp(zoomDefault, zoomMin, zoomMax);
  SetZoom(m_rXyZoomGoal);
  RefreshIconPositions();
  SetHome(posHome);
  SetGoal(m_posHome);
  // The view jumps to the goal that SetGoal just set, so the map opens on home instead of gliding
  // there.
  SetScrollPosition(PosNormalizedFromMap(m_posGoal));
  // Recorded after the jump, or Update would take the jump for a scroll by the player and stop the
  // auto-scroll.
  m_posNormalizedAutoZoom = ScrollPosition();
  m_posReticleMap = m_posHome;

  m_aryObs.clear();
  // Flipping y swaps the ends: in a map 4096 high, yMin 100 and yMax 300 become 3796 to 3996, so
  // yMax gives the lower corner.
  for (const MMap::Obstacle& o : def->obstacles)
    m_aryObs.push_back({{static_cast<float>(o.xMin), m_mapHeight - static_cast<float>(o.yMax)},
                        {static_cast<float>(o.xMax), m_mapHeight - static_cast<float>(o.yMin)}});
  WaaServices::Instance().SetMapObstacles(m_aryObs);
  RefreshIconVisibility();
}

// Icons.

Vec2 MapScroll::IconSpriteSize(const MapIcon& icon) const {
  std::shared_ptr<engine::Sprite> spr = icon.sprite();
  // An icon without a sprite counts as having no size, which leaves its position without an
  // offset.
  return spr ? Vec2{spr->rect().width, spr->rect().height} : Vec2{0, 0};
}

// Takes the left edge as x and adds half the width; posWorld lies one sprite height below the
// transform. With a 100 x 80 sprite, (500, 3096) puts the transform at (550, 3096) and posWorld at
// (550, 3016).
void MapScroll::SetIconPosition(MapIcon& icon, float x, float y) {
  Vec2 wh = IconSpriteSize(icon);
  Vec3 lp = icon.transform().localPosition();
  icon.transform().SetLocalPosition({x + wh.x / 2, y, lp.z});
  icon.posWorld({x + wh.x / 2, y - wh.y});
}

// Derives the transforms from posWorld again by adding back the sprite height that SetIconPosition
// took off.
void MapScroll::RefreshIconPositions() {
  for (MapIcon* icon : LiveIcons()) {
    Vec2 p = icon->posWorld();
    Vec2 wh = IconSpriteSize(*icon);
    icon->transform().SetLocalPosition({p.x, p.y + wh.y, icon->transform().localPosition().z});
  }
}

void MapScroll::SetMovableIconPosition(MapIcon& icon, Vec2 p) {
  Vec2 wh = IconSpriteSize(icon);
  float H = iconParent ? iconParent->rect().height : m_mapHeight;
  int64_t x = static_cast<int64_t>(p.x - wh.x / 2), y = static_cast<int64_t>(H - p.y);
  // Written as whole numbers with one comma, the only form ParseIconCoords takes back.
  MPlayer::instance().SetMovableMapIconCoords(icon.id(), std::to_string(x) + "," + std::to_string(y));
  icon.transform().SetLocalPosition({p.x, p.y + wh.y, icon.transform().localPosition().z});
  icon.posWorld(p);
}

MapIcon* MapScroll::iconNearReticle() const { return m_miconNearReticle.get(); }

MapIcon* MapScroll::IconForWaaid(const std::string& waaid) const {
  auto it = m_mpWaaidMicon.find(waaid);
  return it == m_mpWaaidMicon.end() ? nullptr : it->second.get();
}

// Icons are looked up by root id. A place without an icon falls back to home, so a journey always
// has a start and an end to draw between.
Vec2 MapScroll::PosFromWaaid(const std::string& waaid) const {
  MapIcon* icon = IconForWaaid(StrRootWaa(waaid));
  return icon ? icon->posWorld() : m_posHome;
}

void MapScroll::SetHome(Vec2 p) {
  m_posHome = p;
  if (engine::GameObject* home = homeIndicator.get()) {
    Vec3 lp = home->transform().localPosition();
    home->transform().SetLocalPosition({p.x, p.y, lp.z});
    // Last among its siblings, so that it is drawn over them.
    home->transform().SetAsLastSibling();
  }
}

// An icon shows when the player's key for it is set, or when it is movable and stands for the
// place the player is at. Hidden icons keep their old marks, which are set again once they show.
void MapScroll::RefreshIconVisibility() {
  MPlayer& player = MPlayer::instance();
  std::vector<std::string> aryNew = player.GetArray(MPlayer::KEY_NEW_MAP_LOCATIONS);
  std::vector<std::string> aryUnvisited = player.GetArray(MPlayer::KEY_UNVISITED_MAP_LOCATIONS);
  auto has = [](const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); };
  std::string rootBase = StrRootWaa(m_waaidBase);
  for (MapIcon* icon : LiveIcons()) {
    bool fActive = player.GetBool(MPlayer::KEY_PREFIX_MAP_LOCATION + icon->id(), false) ||
                   (icon->isMovable() && rootBase == icon->waaid());
    icon->gameObject().SetActive(fActive);
    if (!fActive) continue;
    bool fUnvisited = has(aryUnvisited, icon->id());
    icon->isUnvisited(fUnvisited);
    // Being new counts only while the place is also unvisited, so a visited place stops blinking
    // even if it is still in the new list.
    icon->isNew(fUnvisited && has(aryNew, icon->id()));
  }
}

std::vector<MapIcon*> MapScroll::LiveIcons() const {
  std::vector<MapIcon*> out;
  for (const engine::Ref<MapIcon>& ref : m_aryMicon)
    if (MapIcon* icon = ref.get()) out.push_back(icon);
  return out;
}

// Scroll positions and zoom.

Vec2 MapScroll::ViewportSize() const {
  engine::ScrollRect* sr = scrollRect.get();
  engine::RectTransform* v = sr ? sr->viewRect() : nullptr;
  return v ? v->size() : Vec2{0, 0};
}

Vec2 MapScroll::ZoomRectSize() const { return m_rtZoom ? m_rtZoom->size() : Vec2{0, 0}; }

float MapScroll::ZoomRectScale() const { return m_rtZoom ? m_rtZoom->transform().localScale().x : 1; }

// Gives the scroll position that puts map point p in the middle of the view, from 0 at one edge to
// 1 at the other. With a view of 1000, a map of 4000 and zoom 0.5, p = 1400 gives (700 - 500) /
// 1000 = 0.2; p = 500 would give -0.25 and is held at 0.
Vec2 MapScroll::PosNormalizedFromMap(Vec2 p) const {
  Vec2 V = ViewportSize(), Z = ZoomRectSize();
  float s = ZoomRectScale();
  auto axis = [s](float pv, float v, float z) {
    float den = z * s - v;
    // A map no larger than the view has one place: centred.
    if (std::abs(den) < 0.000001f) return 0.5f;
    return std::clamp((pv * s - v / 2) / den, 0.0f, 1.0f);
  };
  return {axis(p.x, V.x, Z.x), axis(p.y, V.y, Z.y)};
}

// The inverse of PosNormalizedFromMap, up to its clamping: in the same example 0.2 gives (500 +
// 0.2 * 1000) / 0.5 = 1400.
Vec2 MapScroll::PosMapFromNormalized(Vec2 n) const {
  Vec2 V = ViewportSize(), Z = ZoomRectSize();
  // The floor keeps the division below defined when the scale is 0.
  float s = std::max(ZoomRectScale(), 0.000001f);
  return {(V.x / 2 + n.x * (Z.x * s - V.x)) / s, (V.y / 2 + n.y * (Z.y * s - V.y)) / s};
}

Vec2 MapScroll::ScrollPosition() const {
  engine::ScrollRect* sr = scrollRect.get();
  return sr ? sr->normalizedPosition() : Vec2{0.5f, 0.5f};
}

void MapScroll::SetScrollPosition(Vec2 n) {
  if (engine::ScrollRect* sr = scrollRect.get()) sr->SetNormalizedPosition(n);
}

void MapScroll::SetZoom(float r) {
  // Written as !(r > 0) so that NaN is caught as well as zero and negative zooms. Values beyond
  // zoomMin and zoomMax pass, which the exit zoom makes use of.
  if (!(r > 0) || !std::isfinite(r)) r = std::clamp(zoomDefault, zoomMin, zoomMax);
  // Read before the scale changes, because PosMapFromNormalized works with the live scale.
  Vec2 c0 = PosMapFromNormalized(ScrollPosition());
  float z0 = m_rXyZoom;
  m_rXyZoom = r;
  if (engine::RectTransform* zr = m_rtZoom.get()) zr->transform().SetLocalScale({r, r, r});
  // Icons are scaled against the zoom to hold their size on screen: at zoom 0.5 the factor is 2,
  // if the limits allow it. Beyond the limits they shrink or grow with the map.
  float k = std::clamp(1 / r, iconZoomMin, iconZoomMax);
  if (engine::RectTransform* ip = iconParent.get())
    for (engine::Transform* child : ip->transform().children()) {
      MapIcon* icon = child->gameObject().GetComponent<MapIcon>();
      // The null check matters: a child without a MapIcon would otherwise equal an empty focus and
      // be enlarged.
      float f = icon && icon == m_miconNearReticle.get() ? k * focusedIconScale : k;
      child->SetLocalScale({f, f, f});
    }
  if (engine::GameObject* home = homeIndicator.get()) home->transform().SetLocalScale({k, k, k});
  // The content is laid out at once, so that the scroll position below is applied to the new
  // layout.
  if (engine::ScrollRect* sr = scrollRect.get())
    if (sr->content) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*sr->content);
  // Holds the zoom centre still on screen. With the view at 1000, the centre at 1400 and zoom
  // going from 0.5 to 1, the view moves to 1200: the centre was 400 * 0.5 = 200 away on screen and
  // is now 200 * 1.
  SetScrollPosition(PosNormalizedFromMap((c0 - m_posZoomCenter) * (z0 / r) + m_posZoomCenter));
}

void MapScroll::AdjustZoom(float g, Vec2 pointerWorld) {
  // Working in logarithms makes equal steps multiply the zoom by equal factors, so a step in and a
  // step out cancel unless a limit was hit. Only the goal changes here; UpdateZoom brings the zoom
  // to it.
  m_rXyZoomGoal = std::clamp(std::exp(std::log(std::max(m_rXyZoomGoal, 0.000001f)) + zoomScale * g), zoomMin, zoomMax);
  if (engine::RectTransform* rt = m_rtMap.get()) {
    Vec3 local = rt->transform().InverseTransformPoint({pointerWorld.x, pointerWorld.y, 0});
    // The rectangle's own corner is subtracted to count from the lower left, as all map points
    // here do.
    m_posZoomCenter = Vec2{local.x, local.y} - Vec2{rt->rect().x, rt->rect().y};
  }
}

void MapScroll::OnZoomScroll(Vec2 delta, Vec2 pointer) {
  // The pointer comes in canvas pixels and is carried into the world, where the zoom centre is taken.
  Vec2 world = pointer;
  if (engine::RectTransform* rt = m_rtMap.get()) {
    Vec2 local;
    if (rt->CanvasPointToLocal(pointer, local)) {
      Vec3 w = rt->transform().TransformPoint({local.x, local.y, 0});
      world = {w.x, w.y};
    }
  }
  AdjustZoom(delta.y, world);
}

// A damped spring pulls the zoom towards its goal. From zoom 1 to goal 2 with a spring of 100 and
// dT 0.02, the speed becomes 2 and the zoom 1.04 after the first frame.
void MapScroll::UpdateZoom(float dT) {
  float k = autoZoomSpring, v = m_svAutoZoom, z = m_rXyZoom, g = m_rXyZoomGoal;
  // The damping is held to the size of the speed, so that on a long frame it can stop the motion
  // but not turn it round.
  float damping = std::clamp(-v * 2 * std::sqrt(k) * dT, -std::abs(v), std::abs(v));
  float v1 = v + (g - z) * k * dT + damping;
  m_svAutoZoom = v1;
  float step = v1 * dT;
  float next = z + step;
  bool fSameSign = (step >= 0) == (g - z >= 0);
  // A step towards the goal that would pass it lands on it instead.
  if (fSameSign && std::abs(step) > std::abs(g - z)) next = g;
  // SetZoom runs even when the zoom stands still, and this is also what gives a newly focused icon
  // its larger scale.
  SetZoom(std::clamp(next, zoomMin, zoomMax));
}

// Covers the share dT / L of the remaining way, which makes the speed even and ends at the goal on
// time. With 0.5 s left, zoom 1, goal 2 and dT 0.1, the zoom becomes 1.2.
void MapScroll::UpdateExitZoom(float dT) {
  float L = zoomBeforeExitTime - static_cast<float>(Now() - m_tZoomBeforeExit);
  // No time left (or none to begin with) ends the zoom at its goal instead of dividing by it.
  if (dT >= L || L <= 0)
    SetZoom(m_rXyZoomGoal);
  else
    SetZoom(m_rXyZoom + dT * (m_rXyZoomGoal - m_rXyZoom) / L);
}

// Starts the auto-scroll and notes the present scroll position, so that Update can tell later
// movement by the player from its own.
void MapScroll::SetGoal(Vec2 p) {
  m_posGoal = p;
  m_fAutoScrolling = true;
  m_posNormalizedAutoZoom = ScrollPosition();
}

void MapScroll::UpdateAutoScroll(float dT) {
  Vec2 n = ScrollPosition(), g = PosNormalizedFromMap(m_posGoal);
  float k = autoScrollSpring, c = 2 * std::sqrt(k);
  // Twice the root of the spring is critical damping, the quickest approach without swinging. The
  // speed is in normalized scroll units, not map units.
  m_vAutoScroll = m_vAutoScroll + ((g - n) * k - m_vAutoScroll * c) * dT;
  Vec2 next = Len(m_vAutoScroll * dT) > Len(g - n) ? g : n + m_vAutoScroll * dT;
  next = {std::clamp(next.x, 0.0f, 1.0f), std::clamp(next.y, 0.0f, 1.0f)};
  SetScrollPosition(next);
  // Read back from the scroll view and not taken from next, so that a value it adjusted does not
  // look like a drag.
  m_posNormalizedAutoZoom = ScrollPosition();
}

// Gives the zoom at which the box fills at most 0.8 of the view on either axis. A view of 1000 x
// 800 and a box of 2000 x 500 give 0.4 and 1.28, and the smaller one wins.
float MapScroll::ZoomToFit(Vec2 boxMin, Vec2 boxMax) const {
  Vec2 V = ViewportSize();
  Vec2 box = boxMax - boxMin;
  auto ratio = [](float v, float b) {
    float r = std::abs(0.8f * v / b);
    // A box without width or height divides by zero; infinity lets the other axis decide. If both
    // are infinite, the result is zoomMax.
    return std::isnan(r) ? std::numeric_limits<float>::infinity() : r;
  };
  float r = std::min(ratio(V.x, box.x), ratio(V.y, box.y));
  return std::clamp(r, zoomMin, zoomMax);
}

// Focus and reticle.

void MapScroll::SetIconNearReticle(MapIcon* icon) {
  // Update calls this on every unpaused frame, so the rotation is switched only when the focus
  // changes.
  if (icon == m_miconNearReticle.get()) return;
  m_miconNearReticle = icon;
  if (engine::GameObject* ret = reticle.get()) (void)WaaServices::Instance().FSetRotating(*ret, icon != nullptr);
}

// The reticle is kept as a map point and put into the world from there, so it stays on its place
// while the map scrolls and zooms beneath it.
void MapScroll::PlaceReticle() {
  engine::GameObject* ret = reticle.get();
  engine::RectTransform* rt = m_rtMap.get();
  if (!ret || !rt) return;
  Vec3 w = rt->transform().TransformPoint({m_posReticleMap.x + rt->rect().x, m_posReticleMap.y + rt->rect().y, 0});
  ret->transform().SetPosition({w.x, w.y, ret->transform().position().z});
}

// Interactable on and off.

void MapScroll::SetInteractable(bool f) {
  for (engine::GameObject* go : {closeButton.get(), closeButtonAlt.get(), wanderButton.get()})
    if (go) go->SetActive(f);
  if (auto* group = GetComponent<engine::CanvasGroup>()) {
    group->interactable = f;
    group->blocksRaycasts = f;
  }
  if (f) {
    if (m_ctrlgrpPushed != 0) ControlLegend::NGroupPop(m_ctrlgrpPushed);
    m_ctrlgrpPushed = 0;
  } else if (m_ctrlgrpPushed == 0) {
    (void)ControlLegend::NGroupPush();
    m_ctrlgrpPushed = ControlLegend::activeGroup();
  }
}

// Journeys.

bool MapScroll::FWandering() const { return MPlayer::instance().GetBool(KEY_WANDERING, false); }

// Stores the journey before the state changes, since onClickIcon fires inside SetState and
// UpdateState reads the destination next. The state is not checked here; both callers do so first.
void MapScroll::GoTo(MapIcon& icon) {
  MPlayer& player = MPlayer::instance();
  player.SetString(KEY_TRAVEL_FROM, m_waaidBase);
  player.SetString(KEY_TRAVEL_TO, icon.waaid());
  player.SetString(KEY_REGION_TO, icon.region());
  player.SetBool(KEY_WANDERING, false);
  SetState(State::IconClicked);
}

void MapScroll::OnClickIcon(MapIcon* icon) {
  // Only a map that waits for a pick takes one.
  if (icon && m_state == State::Interactable) GoTo(*icon);
}

// A wander starts and ends at the same place, so it goes straight to StartPath: the check in
// IconClicked would find both places equal and close the map.
void MapScroll::Wander() {
  if (m_state != State::Interactable) return;
  MPlayer& player = MPlayer::instance();
  player.SetString(KEY_TRAVEL_FROM, m_waaidBase);
  player.SetString(KEY_TRAVEL_TO, m_waaidBase);
  // Without an icon under this id the region key keeps the value it had.
  if (MapIcon* icon = IconForWaaid(m_waaidBase)) player.SetString(KEY_REGION_TO, icon->region());
  player.SetBool(KEY_WANDERING, true);
  SetState(State::StartPath);
}

void MapScroll::EnterStartPath() {
  MPlayer& player = MPlayer::instance();
  m_fTravelling = true;
  // Read from the player's keys, which GoTo and Wander filled just before.
  m_posPathStart = PosFromWaaid(player.GetStr(KEY_TRAVEL_FROM, ""));
  if (!FWandering()) {
    m_posPathEnd = PosFromWaaid(player.GetStr(KEY_TRAVEL_TO, ""));
  } else {
    constexpr float PI = std::numbers::pi_v<float>;
    float bestCut = std::numeric_limits<float>::infinity();
    Vec2 best = m_posPathStart;
    for (int i = 0; i < 10; ++i) {
      float a = engine::Random::Range(-PI, PI);
      // Ten random headings of length wanderRange are tried, and the route that GAdjustMapPath
      // rates lowest is kept. Its end is read from the route after the call, not worked out from
      // the heading.
      std::vector<Vec2> route{m_posPathStart, m_posPathStart + Vec2{std::cos(a), std::sin(a)} * wanderRange};
      float cut = WaaServices::Instance().GAdjustMapPath(route);
      if (cut < bestCut) {
        bestCut = cut;
        best = route.back();
      }
    }
    m_posPathEnd = best;
  }
  // The trail is taken from the child named like the player's horse. Without a match m_pathmaker
  // stays as it was; if it is empty, the later states treat the ride as already over.
  if (engine::Transform* parent = pathMakerParent.get()) {
    std::optional<std::string> horse = player.horseId();
    for (engine::Transform* child : parent->children()) {
      if (!horse || child->gameObject().name() != *horse) continue;
      if (std::unique_ptr<WaaServices::TravelTrail> t = WaaServices::Instance().Trail(child->gameObject())) m_pathmaker = std::move(t);
      break;
    }
  }
}

void MapScroll::EnterZoomBeforeStartPath() {
  bool fWander = FWandering();
  Vec2 lo{std::min(m_posPathStart.x, m_posPathEnd.x), std::min(m_posPathStart.y, m_posPathEnd.y)};
  Vec2 hi{std::max(m_posPathStart.x, m_posPathEnd.x), std::max(m_posPathStart.y, m_posPathEnd.y)};
  if (WaaServices::TravelTrail* t = m_pathmaker.get()) {
    // The trail is moved to the start and given its path before its bounds are read, because those
    // bounds replace the plain box around both ends.
    t->FadeCurrentHoofprints();
    t->GoTo(m_posPathStart);
    t->PathTo(m_posPathEnd, 0, fWander ? Arc::Out : Arc::None);
    lo = t->posMin();
    hi = t->posMax();
  }
  // A wander comes back to its start, so the view is centred there and not on the middle of the
  // trail.
  Vec2 goal = fWander ? m_posPathStart : (lo + hi) * 0.5f;
  m_rXyZoomGoal = ZoomToFit(lo, hi);
  m_posZoomCenter = goal;
  SetGoal(goal);
  // The trail is scaled for the zoom being approached, not the present one: a goal of 0.4 gives a
  // scale of 2.5.
  if (WaaServices::TravelTrail* t = m_pathmaker.get()) t->SetScale(1 / m_rXyZoomGoal);
}

// Decides how the ride ends after the encounter: back to the start of a wander, on to the planned
// end, or off to the place the encounter sent the player to.
void MapScroll::EnterCompletePath() {
  WaaServices::TravelTrail* t = m_pathmaker.get();
  if (!t) return;
  MPlayer& player = MPlayer::instance();
  std::string T = WaaServices::Instance().WaareqTeleport().waaid.value_or("");
  if (FWandering()) {
    // No teleport counts as staying where the wander began.
    if (!T.empty() && T != player.GetStr(KEY_TRAVEL_FROM, "") && T != m_waaidTravel) {
      // Sent elsewhere, the wander becomes an ordinary journey. Clearing the flag lets the steps
      // below run, and UpdateState will then close the map instead of waiting for another pick.
      player.SetBool(KEY_WANDERING, false);
    } else {
      t->PathTo(m_posPathStart, 1, Arc::In);
      return;
    }
  }
  // An encounter that moved the player nowhere lets the trail ride on to its end.
  if (T.empty()) {
    t->CompletePath();
    return;
  }
  MapIcon* icon = IconForWaaid(StrRootWaa(T));
  // A movable place comes to the rider: its icon is set down where the trail now stands, so no
  // further path is needed.
  if (icon && icon->isMovable()) {
    SetMovableIconPosition(*icon, t->posCur());
    icon->gameObject().SetActive(true);
    m_posPathEnd = icon->posWorld();
    return;
  }
  Vec2 p = PosFromWaaid(T);
  // Within one map unit the destination counts as the planned end, and the trail just finishes.
  // Further off, a new leg is laid and the view is fitted to it. m_posPathEnd follows, because the
  // exit zoom centres on it.
  if (Len(p - m_posPathEnd) > 1) {
    m_posPathEnd = p;
    t->FadeCurrentHoofprints();
    t->PathTo(p, 1, Arc::None);
    m_rXyZoomGoal = ZoomToFit(t->posMin(), t->posMax());
    m_posZoomCenter = (t->posMin() + t->posMax()) * 0.5f;
    SetGoal(m_posZoomCenter);
    t->SetScale(1 / m_rXyZoomGoal);
  } else {
    t->CompletePath();
  }
}

// The travel state machine.

void MapScroll::SetState(State s) {
  if (s == m_state) return;
  switch (m_state) {
    // The encounter may have changed which places are open or new.
    case State::PauseAfterEncounterScript: RefreshIconVisibility(); break;
    case State::Interactable: SetInteractable(false); break;
    case State::Nil:
      Load();
      PlaceReticle();
      break;
    default: break;
  }
  m_state = s;
  m_tState = Now();
  switch (s) {
    case State::Interactable:
      m_fTravelling = false;
      SetInteractable(true);
      break;
    case State::IconClicked: onClickIcon.Invoke(); break;
    case State::StartPath: EnterStartPath(); break;
    case State::ZoomBeforeStartPath: EnterZoomBeforeStartPath(); break;
    case State::ActuallyStartPath:
      if (WaaServices::TravelTrail* t = m_pathmaker.get()) {
        // A wander rides its whole path before the script runs; a journey stops at a random
        // fraction of it, within encounterPathFraction, and finishes in CompletePath.
        float u = FWandering() ? 1 : engine::Random::Range(encounterPathFraction.x, encounterPathFraction.y);
        t->ContinuePath(u);
        if (engine::GameObject* go = t->object()) go->SetActive(true);
      }
      break;
    case State::RunEncounterScript: MapShared::RunEncounterScript(); break;
    case State::CompletePath: EnterCompletePath(); break;
    case State::ZoomBeforeExit:
      m_tZoomBeforeExit = Now();
      // Relative to the present scale and not clamped, so the closing zoom still moves when the
      // map is already at its limit.
      m_rXyZoomGoal = ZoomRectScale() + zoomDeltaExit;
      m_posZoomCenter = m_posPathEnd;
      break;
    case State::ExitWithZoom:
    case State::ExitNoZoom: onClose.Invoke(); break;
    default: break;
  }
  // Reads m_state and not s, because a listener called during the entry may have changed the state
  // again.
  if (engine::GameObject* ret = reticle.get()) ret->SetActive(m_state == State::Interactable);
}

void MapScroll::UpdateState() {
  // Each rule may change the state once; a chain of immediate changes completes in one call.
  for (int guard = 0; guard < 16; ++guard) {
    State before = m_state;
    double now = Now();
    // Fetched on each turn, because entering StartPath may replace the trail.
    WaaServices::TravelTrail* t = m_pathmaker.get();
    switch (m_state) {
      case State::Nil: SetState(State::Interactable); break;
      case State::IconClicked: {
        std::string to = MPlayer::instance().GetStr(KEY_TRAVEL_TO, "");
        // Picking the place the player is already at closes the map without a ride. Root ids are
        // compared, so two ids with the same root count as one place.
        if (StrRootWaa(m_waaidBase) == StrRootWaa(to)) {
          m_posPathEnd = PosFromWaaid(m_waaidBase);
          SetState(State::ExitNoZoom);
        } else {
          SetState(State::StartPath);
        }
        break;
      }
      case State::StartPath: SetState(State::ZoomBeforeStartPath); break;
      case State::ZoomBeforeStartPath: SetState(State::ActuallyStartPath); break;
      case State::ActuallyStartPath:
        if (!t || t->isIdle()) SetState(State::RunEncounterScript);
        break;
      case State::RunEncounterScript: SetState(State::WaitForEncounterScript); break;
      case State::WaitForEncounterScript:
        // If the script triggered the main window, the map pauses before riding on; otherwise it
        // goes on at once.
        SetState(DialogServices::Instance().FIsTriggered(DialogServices::Window::Main) ? State::PauseAfterEncounterScript
                                                                                        : State::CompletePath);
        break;
      case State::PauseAfterEncounterScript:
        if (now - m_tState >= pauseAfterEncounterTime) SetState(State::CompletePath);
        break;
      case State::CompletePath:
        // A finished wander returns to picking, while a journey leads to the exit. The exit zoom
        // may begin while the trail still has zoomBeforeExitTime left, so that both end together.
        if (!t || t->isIdle())
          SetState(FWandering() ? State::Interactable : State::ZoomBeforeExit);
        else if (!FWandering() && t->dTLeft() <= zoomBeforeExitTime)
          SetState(State::ZoomBeforeExit);
        break;
      case State::ZoomBeforeExit:
        // Closes early enough for the fade to cover the end of the zoom: with a zoom of 1.5 s and
        // a fade of 0.5 s, onClose fires just after 1.0 s. Update goes on zooming in ExitWithZoom.
        if (zoomBeforeExitTime - (now - m_tState) < RenderServices::Instance().UIFadeTime()) SetState(State::ExitWithZoom);
        break;
      default: break;
    }
    if (m_state == before) break;
  }
}

// The per-frame step.

void MapScroll::Update() {
  if (ClockState::IsPaused(ClockState::Clock::Dialog)) return;
  if (m_state != State::Nil && m_nLoadCount != ModelManager::Instance().loadCount) Load();
  float dT = ClockState::Dt(ClockState::Clock::Dialog);
  double now = Now();

  if (engine::GameObject* home = homeIndicator.get()) {
    bool fOn = false;
    if (m_state == State::Interactable) {
      float period = homeIndicatorOnTime + homeIndicatorOffTime;
      // Counted from the entry into the state, so the indicator starts in its on phase. A period
      // of 0 leaves it on.
      double phase = period > 0 ? (now - m_tState) / period : 0;
      fOn = period <= 0 || phase - std::floor(phase) < homeIndicatorOnTime / period;
    }
    if (home->activeSelf() != fOn) home->SetActive(fOn);
  }

  // Stays empty outside Interactable and on a frame that picks, which releases the focused icon.
  MapIcon* focus = nullptr;
  if (m_state == State::Interactable) {
    const Controls::InputProxy& ui = Controls::ui();
    if (ui.GetKeyDown(Key::Map_Wander)) {
      Wander();
    } else if (MapIcon* f = m_miconNearReticle.get(); f && ui.GetKeyDown(Key::Map_Select)) {
      GoTo(*f);
    } else {
      Vec2 n = ScrollPosition();
      Vec2 d = n - m_posNormalizedAutoZoom;
      // A scroll position other than the one recorded last means something else moved the view,
      // such as a drag, so the auto-scroll gives way. The small threshold ignores rounding.
      if (d.x * d.x + d.y * d.y >= 1e-10f) m_fAutoScrolling = false;
      Vec2 dir{0, 0};
      float zoomIn = 0;
      if (ui.GetKey(Key::Map_ScrollLeft)) dir.x -= 1, m_fAutoScrolling = false;
      if (ui.GetKey(Key::Map_ScrollRight)) dir.x += 1, m_fAutoScrolling = false;
      if (ui.GetKey(Key::Map_ScrollDown)) dir.y -= 1, m_fAutoScrolling = false;
      if (ui.GetKey(Key::Map_ScrollUp)) dir.y += 1, m_fAutoScrolling = false;
      if (ui.GetKey(Key::Map_ZoomIn)) zoomIn += keyboardZoomSpeed;
      if (ui.GetKey(Key::Map_ZoomOut)) zoomIn -= keyboardZoomSpeed;
      if (dir.x != 0 || dir.y != 0) {
        // Dividing by the length keeps diagonals from being faster, and dividing by the zoom keeps
        // the speed on screen even. At speed 256, dT 1/64 and zoom 0.5, the step is 8 map units,
        // or 4 on screen.
        dir = dir * (1 / Len(dir) * dT / m_rXyZoom * keyboardMoveSpeed);
        if (reticle) {
          Vec2 size = m_rtMap ? m_rtMap->size() : Vec2{0, 0};
          m_posReticleMap = {std::clamp(m_posReticleMap.x + dir.x, 0.0f, size.x),
                             std::clamp(m_posReticleMap.y + dir.y, 0.0f, size.y)};
          // Turns the auto-scroll back on after the keys above cleared it, so the view follows the
          // reticle.
          SetGoal(m_posReticleMap);
        } else {
          // Without a reticle the view itself moves. The step is in map units, so the position is
          // converted to the map and back.
          SetScrollPosition(PosNormalizedFromMap(PosMapFromNormalized(ScrollPosition()) + dir));
        }
      }
      if (zoomIn != 0) {
        Vec2 pointer{0, 0};
        if (engine::GameObject* ret = reticle.get()) {
          Vec3 w = ret->transform().position();
          pointer = {w.x, w.y};
        } else if (engine::ScrollRect* sr = scrollRect.get()) {
          Vec3 w = sr->transform().position();
          pointer = {w.x, w.y};
        }
        AdjustZoom(dT * zoomIn, pointer);
        // Zooming shifts the view, so the reticle's point is made the goal again.
        if (reticle) SetGoal(m_posReticleMap);
      }
      if (reticle)
        focus = MapShared::IconNearReticle(LiveIcons(), reticle.get(), m_miconNearReticle.get(), reticleRadius,
                                           focusedIconScale);
    }
  } else if (m_state == State::ZoomBeforeExit || m_state == State::ExitWithZoom) {
    // The auto-scroll would pull the view away from the point that the closing zoom holds.
    m_fAutoScrolling = false;
  }
  // Comes before the zoom step, whose SetZoom enlarges the focused icon in the same frame.
  SetIconNearReticle(focus);

  if (m_state == State::ZoomBeforeExit || m_state == State::ExitWithZoom)
    UpdateExitZoom(dT);
  else
    UpdateZoom(dT);
  if (m_fAutoScrolling) UpdateAutoScroll(dT);
  // Last, because zoom and scroll have just moved the map under the reticle.
  PlaceReticle();
}

void MapScroll::Reflect(engine::Reflector& r) {
  r.Ref("map", map);
  r.Asset("mapTilePrefab", mapTilePrefab);
  r.Ref("scrollRect", scrollRect);
  r.Field("zoomMin", zoomMin);
  r.Field("zoomMax", zoomMax);
  r.Field("zoomDefault", zoomDefault);
  r.Field("zoomScale", zoomScale);
  r.Field("iconZoomMin", iconZoomMin);
  r.Field("iconZoomMax", iconZoomMax);
  r.Field("zoomBeforeExitTime", zoomBeforeExitTime);
  r.Field("zoomDeltaExit", zoomDeltaExit);
  r.Ref("iconParent", iconParent);
  r.Asset("iconPrefab", iconPrefab);
  r.Ref("homeIndicator", homeIndicator);
  r.Ref("playerParent", playerParent);
  r.Ref("pardnerParent", pardnerParent);
  r.Ref("horseParent", horseParent);
  r.Field("portraitSpacing", portraitSpacing);
  r.Field("homeIndicatorOnTime", homeIndicatorOnTime);
  r.Field("homeIndicatorOffTime", homeIndicatorOffTime);
  r.Field("keyboardMoveSpeed", keyboardMoveSpeed);
  r.Field("keyboardZoomSpeed", keyboardZoomSpeed);
  r.Ref("closeButton", closeButton);
  r.Ref("closeButtonAlt", closeButtonAlt);
  r.Ref("wanderButton", wanderButton);
  r.Field("wanderRange", wanderRange);
  r.Field("autoScrollSpring", autoScrollSpring);
  r.Field("autoZoomSpring", autoZoomSpring);
  r.Ref("pathMakerParent", pathMakerParent);
  r.Field("encounterPathFraction", encounterPathFraction);
  r.Field("pauseAfterEncounterTime", pauseAfterEncounterTime);
  r.Ref("reticle", reticle);
  r.Field("reticleRadius", reticleRadius);
  r.Field("focusedIconScale", focusedIconScale);
  r.Handler("Close", &MapScroll::Close);
  r.Handler("Wander", &MapScroll::Wander);
  r.Handler("OnZoomScroll", &MapScroll::OnZoomScroll);
}
