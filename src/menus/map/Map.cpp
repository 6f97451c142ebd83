/*
 * Places an icon for each map node the player has unlocked, then lets a reticle or a click choose
 * one to travel to. Start builds the icons once and stores each position; Update writes those
 * positions back, moves the reticle by key and refreshes which icon has focus. The select key and
 * an icon click both end in GoTo, which stores the trip in the player and starts the encounter
 * script.
 */
#include "menus/map/Map.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/assets/SpriteLoader.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "data/player/MPlayer.h"
#include "data/records/MMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutFitters.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "menus/map/MapIcon.h"
#include "menus/map/MapShared.h"
#include "world/WaaServices.h"

using engine::Vec2;
using engine::Vec3;

namespace {
bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}
}  // namespace

void Map::Start() { Build(); }

MapIcon* Map::iconNearReticle() const { return m_miconNearReticle.get(); }

void Map::Build() {
  // Update compares this with the active group, so the map ignores keys while another group is in
  // front.
  m_ctrlgrp = ControlLegend::activeGroup();
  std::shared_ptr<MMap> map = MMap::MapFind(m_mapId);
  if (!map) return;

  Vec2 size{0, 0};
  engine::Image* image = mapImage.get();
  if (!map->background.empty() && image) {
    if (std::shared_ptr<engine::Sprite> bg = SpriteLoader::SpriteForName(map->background, -1)) {
      image->SetSprite(bg);
      size = {bg->rect().width, bg->rect().height};
      if (auto* fitter = image->GetComponent<engine::AspectRatioFitter>()) fitter->SetAspectRatio(size.x / std::max(size.y, 1.0f));
    }
  }
  engine::RectTransform* rtImage = image ? image->GetComponent<engine::RectTransform>() : nullptr;
  // The new aspect ratio can change the image's size, so layout runs now; otherwise the rect read
  // next could be stale.
  if (rtImage) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rtImage);
  engine::Rect R = rtImage ? rtImage->rect() : engine::Rect{};

  MPlayer& player = MPlayer::instance();
  std::vector<std::string> aryNew = player.GetArray(MPlayer::KEY_NEW_MAP_LOCATIONS);
  std::vector<std::string> aryUnvisited = player.GetArray(MPlayer::KEY_UNVISITED_MAP_LOCATIONS);
  std::string home = MapShared::StrHomeWaa();

  // The scale fits the background's height and centres what is left of the width. A 1000x500
  // sprite in a 900x400 rect gives s = 0.8, mx = 50 and my = 0.
  float s = R.height / std::max(size.y, 1.0f);
  float mx = (R.width - size.x * s) / 2, my = (R.height - size.y * s) / 2;
  Vec3 posHome{0, 0, 0};
  for (const MMap::Node& node : map->nodes) {
    if (!player.GetBool(MPlayer::KEY_PREFIX_MAP_LOCATION + node.id, false)) continue;
    if (!iconPrefab || !iconParent) break;
    engine::GameObject* go = engine::Instantiate(*iconPrefab, &iconParent->transform(), false);
    MapIcon* micon = go ? go->GetComponentInChildren<MapIcon>(true) : nullptr;
    if (!micon) continue;
    std::shared_ptr<engine::Sprite> spr = node.icon ? SpriteLoader::SpriteForName(*node.icon, 200) : nullptr;
    micon->sprite(spr);
    // Node x is the icon's left edge in background pixels, so half the icon's width moves it to
    // the centre. Node y counts down from the top and is flipped. With the numbers above, a node
    // at (100, 50) with a 40 wide icon lands at x = 50 + 0.8 * 120 = 146 and y = 400 - 40 = 360.
    float px = static_cast<float>(node.x) + (spr ? spr->rect().width / 2 : 0);
    Vec2 pos{mx + s * px, my + R.height - s * static_cast<float>(node.y)};
    micon->posWorld(pos);
    micon->transform().SetLocalPosition({pos.x, pos.y, micon->transform().localPosition().z});
    micon->waaid(node.waaid.value_or(""));
    micon->region(node.region.value_or(""));
    micon->text(node.text.value_or(""));
    bool fUnvisited = Contains(aryUnvisited, node.id);
    micon->isUnvisited(fUnvisited);
    // A location still in the new list is not marked new once it has been visited.
    micon->isNew(fUnvisited && Contains(aryNew, node.id));
    micon->onClick.Subscribe([this](MapIcon* icon) { OnClickIcon(icon); });
    m_aryMicon.push_back(micon);
    // If several nodes match, the last one wins; if none does, the reticle starts at iconParent's
    // origin.
    if (node.waaid && *node.waaid == home) {
      Vec3 lp = micon->transform().localPosition();
      posHome = {lp.x, lp.y - 30, lp.z};
    }
  }
  m_fUpdateIconPositions = true;
  if (engine::GameObject* ret = reticle.get(); ret && iconParent) {
    Vec3 world = iconParent->transform().TransformPoint(posHome);
    ret->transform().SetPosition({world.x, world.y, ret->transform().position().z});
  }
}

std::vector<MapIcon*> Map::LiveIcons() const {
  std::vector<MapIcon*> out;
  for (const engine::Ref<MapIcon>& ref : m_aryMicon)
    if (MapIcon* icon = ref.get()) out.push_back(icon);
  return out;
}

void Map::Update() {
  // This comes before the pause check, so icons keep their places while the Dialog clock is
  // paused.
  if (m_fUpdateIconPositions)
    for (MapIcon* icon : LiveIcons()) {
      Vec2 p = icon->posWorld();
      icon->transform().SetLocalPosition({p.x, p.y, icon->transform().localPosition().z});
    }
  if (ClockState::IsPaused(ClockState::Clock::Dialog) || ControlLegend::activeGroup() != m_ctrlgrp) return;

  engine::GameObject* ret = reticle.get();
  if (ret) {
    const Controls::InputProxy& ui = Controls::ui();
    Vec2 dir{0, 0};
    if (ui.GetKey(Key::Map_ScrollLeft)) dir.x -= 1;
    if (ui.GetKey(Key::Map_ScrollRight)) dir.x += 1;
    if (ui.GetKey(Key::Map_ScrollDown)) dir.y -= 1;
    if (ui.GetKey(Key::Map_ScrollUp)) dir.y += 1;
    engine::Image* image = mapImage.get();
    auto* rtImage = image ? image->GetComponent<engine::RectTransform>() : nullptr;
    if ((dir.x != 0 || dir.y != 0) && rtImage) {
      // Scaling to length 1 keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71).
      // Opposite keys cancel to zero and never reach this division.
      dir = dir * (1 / std::sqrt(dir.x * dir.x + dir.y * dir.y));
      float step = ClockState::Dt(ClockState::Clock::Dialog) * keyboardMoveSpeed;
      engine::Transform& xImage = rtImage->transform();
      // The move is made in the image's local space so that its own rect can serve as the limit.
      Vec3 local = xImage.InverseTransformPoint(ret->transform().position());
      engine::Rect R = rtImage->rect();
      local.x = std::clamp(local.x + dir.x * step, R.x, R.x + R.width);
      local.y = std::clamp(local.y + dir.y * step, R.y, R.y + R.height);
      ret->transform().SetPosition(xImage.TransformPoint(local));
    }
  }
  // Focus is refreshed after the move, so the select key acts on the icon under the reticle in
  // this frame.
  SetIconNearReticle(MapShared::IconNearReticle(LiveIcons(), ret, m_miconNearReticle.get(), reticleRadius, focusedIconScale));
  if (MapIcon* focused = m_miconNearReticle.get(); focused && Controls::ui().GetKeyDown(Key::Map_Select)) GoTo(*focused);
}

void Map::SetIconNearReticle(MapIcon* icon) {
  // Without this return, a focused icon would be scaled again every frame, from 1 to 1.5 to 2.25
  // with a factor of 1.5.
  if (icon == m_miconNearReticle.get()) return;
  // The old icon gets its scale back before the field is overwritten with the new icon's.
  if (MapIcon* old = m_miconNearReticle.get()) old->transform().SetLocalScale(m_vecIconNearReticleBaseScale);
  m_miconNearReticle = icon;
  if (icon) {
    m_vecIconNearReticleBaseScale = icon->transform().localScale();
    icon->transform().SetLocalScale(m_vecIconNearReticleBaseScale * focusedIconScale);
  }
  if (engine::GameObject* ret = reticle.get()) (void)WaaServices::Instance().FSetRotating(*ret, icon != nullptr);
}

void Map::OnClickIcon(MapIcon* icon) {
  if (icon) GoTo(*icon);
}

void Map::GoTo(MapIcon& icon) {
  MPlayer& player = MPlayer::instance();
  player.SetString("travelfrom", player.location().value_or(""));
  player.SetString("travelto", icon.waaid());
  player.SetString("regionto", icon.region());
  // The trip is stored first because the icon is not read again once the close handlers have run.
  onClose.Invoke();
  MapShared::RunEncounterScript();
}

void Map::Reflect(engine::Reflector& r) {
  r.Ref("mapImage", mapImage);
  r.Ref("iconParent", iconParent);
  r.Asset("iconPrefab", iconPrefab);
  r.Ref("reticle", reticle);
  r.Field("reticleRadius", reticleRadius);
  r.Field("focusedIconScale", focusedIconScale);
  r.Field("keyboardMoveSpeed", keyboardMoveSpeed);
  r.Handler("Close", &Map::Close);
}
