// The area's scenery: tiled ground, horizon, background and foreground planes with drop cloths,
// side walls and corners, and moving parallax.

#include <algorithm>
#include <cmath>

#include "app/assets/SpriteLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "data/text/CommaSplit.h"
#include "data/records/MWaa.h"
#include "data/text/NumberText.h"
#include "data/constants/WorldConstants.h"
#include "app/ClockState.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "render/RenderServices.h"
#include "world/areas/Waa.h"

namespace {

// Replaces the alpha outright; the alpha the colour came with is not multiplied in.
engine::Color WithAlpha(engine::Color c, float a) {
  c.a = a;
  return c;
}

// The sprite's width in world units at that scale.
float SpriteWidth(const Waa::SpritePtr& sprite, float scaleX) { return sprite ? sprite->size().x * scaleX : 0; }
// Gives 0 without a sprite, so a caller that divides by the height has to clamp it first, as the
// ground does.
float SpriteHeight(const Waa::SpritePtr& sprite) { return sprite ? sprite->size().y : 0; }

engine::SpriteRenderer* MakeSprite(const std::string& name, const Waa::SpritePtr& sprite, engine::Color col, int order,
                                   engine::Vec3 pos, engine::Vec3 eul, engine::Vec3 scale, engine::Transform* parent) {
  engine::GameObject* go = engine::GameObject::Create(name);
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->sprite = sprite;
  sr->color = col;
  sr->SetSortingOrder(order);
  // The pose is written before the parent is given. Set afterwards, these local values would count
  // from the parent instead.
  go->transform().SetLocalEulerAngles(eul);
  go->transform().SetLocalScale(scale);
  go->transform().SetLocalPosition(pos);
  go->transform().SetParent(parent, true);
  return sr;
}

// The white drop-cloth sprite hangs down from its position: the same picture with a top-left pivot.
Waa::SpritePtr Dropcloth(const std::string& name) {
  // Without the white picture the result is null; the callers still create their cloth object
  // then, only with no picture on it.
  Waa::SpritePtr white = Waa::SpriteLoad(name, -1, true);
  if (!white) return nullptr;
  return engine::Sprite::Create(white->texture(), white->rect(), {0, 1}, white->pixelsPerUnit(), engine::SpriteMeshType::FullRect);
}

}  // namespace

// The flag picks between two loader calls, so a picture read ahead must be asked for with the same
// flag and scale as the later drawing.
Waa::SpritePtr Waa::SpriteLoad(const std::string& name, float pixelsPerUnit, bool fRect) {
  // The sprite loader reports a missing name once.
  return fRect ? SpriteLoader::SpriteLoadRectQuick(name, pixelsPerUnit) : SpriteLoader::SpriteForName(name, pixelsPerUnit);
}

// Reads a comma list in which "*N" sets the repeat count, "-name" adds to the left list and a bare
// name adds to the main list. For example "a,b,c,*2,-d" gives main a, b, c, left d and repeat 2. A
// list without one loadable main picture fails, with left emptied and repeat at -1.
bool Waa::FTryLoadSpriteList(const std::string& text, std::vector<SpritePtr>& left, std::vector<SpritePtr>& main,
                             int& repeat, bool fRects, float pixelsPerUnit) {
  left.clear();
  main.clear();
  repeat = -1;
  if (text.empty()) return false;
  int count = 0;
  for (std::string_view piece : CommaPieces(text)) {
    if (piece.empty()) continue;
    if (piece[0] == '*') {
      // A count that does not parse becomes 0, which below means the whole list. With several
      // counts the last one wins.
      count = NumberText::ParseInt(piece.substr(1)).value_or(0);
    } else if (piece[0] == '-') {
      // A picture that fails to load is left out, so the lists hold no null entries.
      if (SpritePtr s = SpriteLoad(std::string(piece.substr(1)), pixelsPerUnit, fRects)) left.push_back(s);
    } else {
      if (SpritePtr s = SpriteLoad(std::string(piece), pixelsPerUnit, fRects)) main.push_back(s);
    }
  }
  if (main.empty()) {
    left.clear();
    return false;
  }
  // The count is capped by the pictures that really loaded: "*5" with three pictures gives 3, and
  // so does no count at all.
  repeat = count > 0 ? std::min<int>(count, static_cast<int>(main.size())) : static_cast<int>(main.size());
  return true;
}

// Lays pictures edge to edge, first rightward from the base until the width is covered, then
// leftward until widthLeft is reached. Each position is a picture's left edge. The ends reached
// are stored in the area record, where UpdateMovingParallax looks up the edges it wraps at.
void Waa::TileSpritesHorizontal(const std::string& key, const std::vector<SpritePtr>& left,
                                const std::vector<SpritePtr>& main, int repeat, engine::Vec3 posBase, engine::Vec3 eul,
                                engine::Vec3 vecScale, engine::Color col, int nDrawOrder, float width, float widthLeft,
                                engine::Transform* xfmParent) {
  if (main.empty()) return;
  // Without pictures of its own, the left side continues the main list backwards.
  const std::vector<SpritePtr>& leftList = left.empty() ? main : left;
  int speed = m_waa ? m_waa->GetInt(key + "speed", 0) : 0;
  float widest = 0;
  for (const SpritePtr& s : main) widest = std::max(widest, SpriteWidth(s, vecScale.x));
  int n = 0;
  float limit = width;
  // A moving plane shows each main picture at least once and reaches one widest picture further,
  // so that a copy can wrap round without opening a gap. With width 1000 and one picture 400 wide
  // the limit is 1400: copies go to 0, 400, 800 and 1200, and the right end is 1600.
  if (speed != 0) {
    n = static_cast<int>(main.size());
    limit = width + widest;
  }
  int len = static_cast<int>(main.size());
  // Keeps len - repeat a valid index for the loop below.
  if (repeat <= 0 || repeat > len) repeat = len;

  // Rightward from the base.
  engine::Vec3 pos = posBase;
  float x = posBase.x;
  // A still plane whose base is already at or past the limit gets nothing on this side.
  if (n > 0 || posBase.x < limit) {
    int index = 0;
    int count = 1;
    while (true) {
      const SpritePtr& s = main[index];
      MakeSprite(key, s, col, nDrawOrder, pos, eul, vecScale, xfmParent);
      // The list is run through once, then only its last "repeat" pictures recur: three pictures
      // with repeat 2 give 0, 1, 2, 1, 2 and so on.
      index = index + 1 < len ? index + 1 : len - repeat;
      float w = SpriteWidth(s, vecScale.x);
      // A picture without width would never bring x to the limit, so the loop has to end here.
      if (w <= 0) break;
      x += w;
      pos.x += w;
      // Here count is the number of copies already made; both the minimum number and the limit
      // must be met before the row ends.
      if (!(count < n || x < limit)) break;
      ++count;
    }
  }
  float xRight = x;

  // Leftward from the base.
  engine::Vec3 posL = posBase;
  float xl = posBase.x;
  int lenLeft = static_cast<int>(leftList.size());
  int indexLeft = 0;
  while (xl > widthLeft) {
    // Steps backwards from the end of the list, so the last picture named stands next to the base:
    // three pictures are taken as 2, 1, 0, 2.
    indexLeft = (indexLeft + lenLeft - 1) % lenLeft;
    const SpritePtr& s = leftList[indexLeft];
    float w = SpriteWidth(s, vecScale.x);
    if (w <= 0) break;
    // The position moves before the copy is made, because it marks the picture's left edge.
    xl -= w;
    posL.x -= w;
    MakeSprite(key, s, col, nDrawOrder, posL, eul, vecScale, xfmParent);
  }

  if (m_waa) {
    // For rightward movement both edges shift left by the widest picture, which keeps their
    // distance, the length of the row, unchanged. In the example above 0 and 1600 become -400 and
    // 1200, so a copy passing 1200 reappears at -400, just left of the row.
    if (speed > 0) {
      xRight -= widest;
      xl -= widest;
    }
    m_waa->SetFloat(key + "rightedge", xRight);
    m_waa->SetFloat(key + "leftedge", xl);
  }
}

// Builds one plane from the record fields that start with key: the picture list itself, and its
// offset, tilt, alpha and shader. The optional cloth is a stretched white picture, tinted and hung
// from the plane's base line.
void Waa::CreateSpriteWall(const std::string& key, engine::Vec3 posBase, engine::Color col, int nDrawOrder,
                           engine::Transform* xfmParent, bool fCreateDropcloth, float dYDropcloth,
                           engine::Color colDropcloth) {
  if (!m_waa) return;
  // Materials named by the area are drawn with the sprites' own material here: the renderer has
  // only its blend modes.
  bool fRects = !m_waa->GetStr(key + "shader").empty();
  std::vector<SpritePtr> left, main;
  int repeat = -1;
  // Leaves before the cloth is made, so a plane with no usable pictures gets no cloth either.
  if (!FTryLoadSpriteList(m_waa->GetStr(key), left, main, repeat, fRects, -1)) return;
  float offset = static_cast<float>(m_waa->GetInt(key + "offset", 0));
  // The tilt applies to the pictures only; the cloth below them stays upright.
  engine::Vec3 eul = m_waa->GetBool(key + "tilt") ? engine::Vec3{cameraTilt, 0, 0} : engine::Vec3{0, 0, 0};
  float alpha = m_waa->GetFloat(key + "alpha", 1);
  TileSpritesHorizontal(key, left, main, repeat, posBase + engine::Vec3{0, offset, 0}, eul, {1, 1, 1},
                        WithAlpha(col, alpha), nDrawOrder, rightGeom, leftGeom, xfmParent);
  if (fCreateDropcloth) {
    SpritePtr white = Dropcloth(dropclothWhite);
    engine::Vec3 scale{rightGeom - leftGeom, dYDropcloth, 1};
    // Dividing by the picture's own size turns world units into a scale: a white picture 4 units
    // wide needs a scale of 250 to span 1000. The small minimum prevents a division by zero.
    if (white) scale = {scale.x / std::max(white->size().x, 1e-6f), scale.y / std::max(white->size().y, 1e-6f), 1};
    MakeSprite(key + "_dropcloth", white, WithAlpha(colDropcloth, alpha), nDrawOrder,
               posBase + engine::Vec3{leftGeom, offset, 0}, {0, 0, 0}, scale, xfmParent);
  }
}

// Works from the record passed in rather than from m_waa, so it does not need that record to be
// the current one.
std::vector<Waa::PictureRequest> Waa::PicturesToRead(MWaa& record) const {
  // The same requests as the geometry's below, so that the same cache entries answer them.
  std::vector<PictureRequest> out;
  // These fields hold a single picture name, not a list, and are loaded without the rectangle flag
  // just as CreateGeometry does.
  for (const char* key : {"groundtexture", "leftwall", "rightwall", "cornersprite"})
    if (std::string name = record.GetStr(key); !name.empty()) out.push_back({name, false, false});
  // The rectangle flag follows from the shader field exactly as in CreateSpriteWall; the two
  // conditions must be changed together.
  for (const char* key : {"horizon", "parallax1", "parallax2", "foregroundparallax", "foregroundparallax2",
                          "foregroundparallax3"})
    if (std::string text = record.GetStr(key); !text.empty())
      out.push_back({text, true, !record.GetStr(std::string(key) + "shader").empty()});
  // Dropcloth asks for this picture with the rectangle flag set, hence the true here.
  if (!dropclothWhite.empty()) out.push_back({dropclothWhite, false, true});
  return out;
}

// Loads what one request names and hands the textures to the renderer ahead of drawing. It creates
// no objects.
void Waa::ReadPictures(const PictureRequest& request) {
  std::vector<SpritePtr> pictures, left;
  int repeat = -1;
  if (request.fList) {
    // Left and main pictures are joined, since only their textures matter here and the repeat
    // count has no effect.
    if (FTryLoadSpriteList(request.text, left, pictures, repeat, request.fRects, -1))
      pictures.insert(pictures.end(), left.begin(), left.end());
  } else if (SpritePtr s = SpriteLoad(request.text, -1, request.fRects)) {
    pictures.push_back(s);
  }
  // Without a renderer the pictures are still loaded, only not prepared.
  if (engine::Renderer* renderer = engine::Renderer::instance)
    for (const SpritePtr& s : pictures)
      if (s->texture()) renderer->Prepare(*s->texture());
}

// Builds the scenery from the area record under three parents: terrain, scenery and foreground. A
// field left empty simply omits its piece. The sorting layers are assigned at the very end, so a
// new terrain or foreground sprite must be created before that step.
void Waa::CreateGeometry() {
  if (!m_waa) return;
  engine::Transform* terrain = Parent(terrainParent);
  engine::Transform* scenery = Parent(sceneryParent);
  engine::Transform* foreground = Parent(foregroundParent);
  // One named wall is enough to count as walled; this affects only the size of the ground.
  const bool walled = isInterior || !m_waa->GetStr("leftwall").empty() || !m_waa->GetStr("rightwall").empty();

  // Ground: one tile repeated, lying on the floor from the front edge to (just past) the back.
  std::string groundName = m_waa->GetStr("groundtexture");
  if (!groundName.empty()) {
    if (SpritePtr ground = SpriteLoad(groundName, -1, false)) {
      // The back wall stands at depth 384, so both values reach past it. A walled area also gets 5
      // extra units of ground on either side.
      float depth = walled ? 399.0f : 384.1f;
      float baseX = walled ? leftGeom - 5 : leftGeom;
      float h = std::max(SpriteHeight(ground), 1e-6f);
      // Turned by 90 degrees, the picture's height runs into the depth: a tile 256 high is scaled
      // by 384.1 / 256, about 1.5. The left limit equals the base, so the leftward loop adds
      // nothing.
      TileSpritesHorizontal("ground", {ground}, {ground}, 1, {baseX, 0, 0}, {90, 0, 0}, {1, depth / h, 1},
                            {1, 1, 1, 1}, 600, walled ? rightGeom + 5 : rightGeom, baseX, terrain);
    }
  }

  // Horizon at the back wall. The vibrato material is drawn as the plain sprite material.
  CreateSpriteWall("horizon", {0, -0.1f, 384}, {1, 1, 1, 1}, 800, terrain, false, 0, {1, 1, 1, 1});

  // Background planes behind the horizon.
  const char* planes[2] = {"parallax1", "parallax2"};
  // Both lie below the horizon's 800 and the ground's 600, and the second plane lies behind the
  // first.
  const int orders[2] = {400, 200};
  for (int i = 0; i < 2; ++i) {
    // One grey value tints both the plane and its cloth, so the cloth carries on in the plane's
    // shade.
    float g = WorldConstants::ParallaxColorForPlane(i);
    engine::Color col{g, g, g, 1};
    CreateSpriteWall(planes[i], {0, WorldConstants::ParallaxYForPlane(i), WorldConstants::ParallaxZForPlane(i)}, col,
                     orders[i], scenery, true, WorldConstants::ParallaxDropclothHeightForPlane(i), col);
  }

  // Foreground planes in front of everything, with black cloths below them.
  float b = m_waa->GetFloat("foregroundbrightness", 1);
  const char* fg[3] = {"foregroundparallax", "foregroundparallax2", "foregroundparallax3"};
  // The cloths are 50, 51 and 52 units high for the three planes.
  for (int i = 0; i < 3; ++i)
    CreateSpriteWall(fg[i], {0, 0, 0}, {b, b, b, 1}, 21000, foreground, true, 50.0f + static_cast<float>(i), {0, 0, 0, 1});

  // Side walls running from the back to the front, each with a black cloth above.
  SpritePtr white = Dropcloth(dropclothWhite);
  // Converts a size in world units into a scale for the white picture. Without that picture the
  // raw size is returned, which shows nothing because the object has no sprite.
  auto clothScale = [&](float w, float h) {
    if (!white) return engine::Vec3{w, h, 1};
    return engine::Vec3{w / std::max(white->size().x, 1e-6f), h / std::max(white->size().y, 1e-6f), 1};
  };
  std::string leftWall = m_waa->GetStr("leftwall");
  if (!leftWall.empty()) {
    if (SpritePtr wall = SpriteLoad(leftWall, -1, false)) {
      float w = std::max(SpriteWidth(wall, 1), 1e-6f), h = SpriteHeight(wall);
      // The wall starts at the back and is stretched along the depth to exactly 384 units: a
      // picture 512 wide gets a scale of 0.75. Its height is not scaled.
      MakeSprite("left_wall", wall, {1, 1, 1, 1}, 800, {0, 0, 384}, {0, 90, 0}, {384 / w, 1, 1}, terrain);
      // The cloth's top edge is at the wall's height and it hangs down to the floor. The half turn
      // makes it extend 1024 units to the left, away from the room.
      MakeSprite("left_wall_dropcloth", white, {0, 0, 0, 1}, 800, {0, h, 0}, {0, 180, 0}, clothScale(1024, h), terrain);
    }
  }
  std::string rightWall = m_waa->GetStr("rightwall");
  if (!rightWall.empty()) {
    if (SpritePtr wall = SpriteLoad(rightWall, -1, false)) {
      float w = std::max(SpriteWidth(wall, 1), 1e-6f), h = SpriteHeight(wall);
      MakeSprite("right_wall", wall, {1, 1, 1, 1}, 800, {rightEdge, 0, 384}, {0, 90, 0}, {384 / w, 1, 1}, terrain);
      // Needs no turn, since a cloth pinned at its left edge already extends rightward, out of the
      // room.
      MakeSprite("right_wall_dropcloth", white, {0, 0, 0, 1}, 800, {rightEdge, h, 0}, {0, 0, 0}, clothScale(1024, h), terrain);
    }
  }

  // Corner pieces where the walls meet the back.
  std::string corner = m_waa->GetStr("cornersprite");
  if (!corner.empty()) {
    if (SpritePtr c = SpriteLoad(corner, -1, false)) {
      // Each corner uses the picture twice, once flat on the back wall and once turned along the
      // side wall. Order 801 puts it just above the walls and horizon at 800.
      MakeSprite("corner_left", c, {1, 1, 1, 1}, 801, {0, 0, 384}, {0, 0, 0}, {1, 1, 1}, terrain);
      MakeSprite("corner_left", c, {1, 1, 1, 1}, 801, {0, 0, 384}, {0, 90, 0}, {1, 1, 1}, terrain);
      // The scale of -1 mirrors the picture so that it extends from the right edge into the room.
      MakeSprite("corner_right", c, {1, 1, 1, 1}, 801, {rightEdge, 0, 384}, {0, 0, 0}, {-1, 1, 1}, terrain);
      MakeSprite("corner_right", c, {1, 1, 1, 1}, 801, {rightEdge, 0, 384}, {0, -90, 0}, {-1, 1, 1}, terrain);
    }
  }

  // Covers every sprite now under the parent, inactive ones included. The planes under the scenery
  // parent are not given a layer here.
  for (engine::SpriteRenderer* sr : terrain->gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
    sr->SetSortingLayerName("Terrain");
  for (engine::SpriteRenderer* sr : foreground->gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
    sr->SetSortingLayerName("Foreground");
}

namespace {

// A whole number of clutter data: a number (a decimal is truncated) within [lo, hi]. Anything
// else is logged and replaced: a number outside the range by the nearest bound, a text that is
// no number by the default.
int64_t ClutterNumber(MWaa& waa, const std::string& waaid, const std::string& key, int64_t def, int64_t lo, int64_t hi) {
  std::string text = waa.GetStr(key);
  if (text.empty()) return def;
  std::optional<double> d = NumberText::ParseDouble(NumberText::TrimWhite(text));
  // Text such as "inf" must not get further: it has no whole-number value to convert.
  if (!d || !std::isfinite(*d)) {
    engine::Log::Error("Area [" + waaid + "]: \"" + key + "\" is not a number (" + text + "); using " +
                       std::to_string(def) + ".");
    return def;
  }
  // Truncation comes before the range check, so with a lower bound of 0 the text "-0.5" passes as
  // 0, while "-1.5" becomes -1 and is replaced by 0.
  const double v = std::trunc(*d);
  // Compared as doubles because converting a value that does not fit int64_t is undefined
  // behaviour.
  if (v < static_cast<double>(lo) || v > static_cast<double>(hi)) {
    const int64_t bound = v < static_cast<double>(lo) ? lo : hi;
    engine::Log::Error("Area [" + waaid + "]: \"" + key + "\" " + text + " is outside " + std::to_string(lo) +
                       ".." + std::to_string(hi) + "; using " + std::to_string(bound) + ".");
    return bound;
  }
  return static_cast<int64_t>(v);
}

}  // namespace

// Turns the record's clutter fields into settings and attaches them to a new object under the
// element parent.
void Waa::CreateClutter() {
  if (!m_waa) return;
  RenderServices::ClutterSettings settings;
  settings.count = static_cast<int32_t>(ClutterNumber(*m_waa, waaid(), "cluttercount", 0, 0, RenderServices::ClutterSettings::MAX_COUNT));
  settings.spriteNames = MData::SplitArray(m_waa->GetStr("cluttersprites"), true);
  // Checked before the seed is read, so an area without clutter logs nothing about a bad seed.
  if (settings.count == 0 || settings.spriteNames.empty()) return;
  // The range is that of uint32_t, so the cast loses nothing.
  settings.seed = static_cast<uint32_t>(ClutterNumber(*m_waa, waaid(), "clutterseed", 0, 0, UINT32_MAX));
  settings.fColliders = m_waa->GetBool("cluttersolid");
  settings.fShadows = m_waa->GetBool("cluttershadow");
  engine::GameObject* go = engine::GameObject::Create("clutter_system");
  go->transform().SetParent(Parent(elementParent), true);
  RenderServices::Instance().AddClutter(*go, settings);
}

// Moves the copies of one plane by its speed and wraps those that pass an edge to the other end.
// It depends on the edges TileSpritesHorizontal stored when it laid the row.
void Waa::UpdateMovingParallax(const MovingParallaxRecord& mpr) {
  if (!m_waa || !mpr.xfmParent) return;
  int speed = m_waa->GetInt(mpr.strKeySpeed, 0);
  if (speed == 0) return;
  float step = ClockState::Dt(ClockState::Clock::World);
  float left = m_waa->GetFloat(mpr.strKeyLeftEdge, 0);
  float right = m_waa->GetFloat(mpr.strKeyRightEdge, 0);
  for (engine::Transform* child : mpr.xfmParent->children()) {
    // The name must match exactly, so a cloth, whose name has "_dropcloth" added, does not move
    // with its plane's pictures.
    if (child->gameObject().name() != mpr.strName) continue;
    auto* sr = child->gameObject().GetComponent<engine::SpriteRenderer>();
    if (!sr) continue;
    engine::Vec3 p = child->position();
    float x = p.x + step * static_cast<float>(speed);
    if (speed > 0) {
      // Subtracting the whole row length instead of jumping to the edge keeps the overshoot and so
      // the spacing: with edges -400 and 1200, a copy at 1203 goes to -397.
      if (x > right) x -= right - left;
    } else {
      // The position is the picture's left edge, so going left it must travel its own width past
      // the edge before it is out of the row. With edges 0 and 1600 and width 400, a copy at -403
      // goes to 1197.
      float w = sr->boundsMax().x - sr->boundsMin().x;
      if (x < left - w) x += right - left;
    }
    child->SetPosition({x, p.y, p.z});
  }
}
