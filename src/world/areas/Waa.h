#pragma once
// The loaded area: one long-lived component on the area object. Each frame it takes the area
// request of the game-state stack and, when that names another area, carries another request
// number or asks for a forced reload, runs the load routine: cover the screen, throw the old
// area away, copy the record, build camera, scenery, touch surfaces, sky and curtains, place
// the player, run the area's scripts and uncover the screen. Between loads it keeps music,
// ambience and the mixer snapshot up to date and scrolls moving parallax planes. Its statics
// are the teleport API through which scripts, saves and game states ask for the next area.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Math.h"
#include "data/util/OrderedMap.h"
#include "world/WaaRequest.h"

class Element;
class MWaa;

namespace engine {
class Camera;
class GameObject;
class Sprite;
class Transform;
}  // namespace engine

class Waa : public engine::Component {
 public:
  static constexpr const char* ID_ELEMENT_PLAYER = "player";
  static constexpr const char* ID_ELEMENT_PARDNER = "pardner";
  static constexpr const char* ID_ELEMENT_HORSE = "horse";
  static constexpr const char* KEY_FOREGROUNDCURTAINS = "foregroundcurtains";
  // The widening of a wall-less side on a 16:9 screen, and the divisor of the general rule.
  static constexpr float GEOM_WIDEN_16BY9 = 341.33417f;
  static constexpr float GEOM_ASPECT_DIVISOR = 1.33333f;

  using Callback = engine::Event<Waa&>;

  // One plane that may scroll sideways: children of xfmParent named strName move by the area's
  // speed key and wrap between its edge keys.
  struct MovingParallaxRecord {
    engine::Transform* xfmParent = nullptr;
    std::string strName, strKeySpeed, strKeyLeftEdge, strKeyRightEdge;
    static MovingParallaxRecord Create(const std::string& name, engine::Transform* parent);
  };

  // Set in the area object's template.
  std::string dropclothWhite;  // sprite name of the white drop cloth
  // The shadow object templates made for the renderers of a dark area's elements.
  std::string spriteShadowPrefab, meshShadowPrefab, skinnedShadowPrefab;
  engine::Ref<engine::GameObject> elementParent, floorElementParent, backWallParent, sceneryParent, terrainParent,
      foregroundParent;
  engine::Ref<engine::GameObject> letterbox;

  // Run-time state.
  int32_t lastLoadCount = 0;
  engine::RoutineHandle m_crtLoad;
  WaaRequest m_waareqCur;
  std::vector<MovingParallaxRecord> m_aryMpr;
  float leftEdge = 0, rightEdge = 1024, leftGeom = 0, rightGeom = 1024, leftGeom16by9 = 0, rightGeom16by9 = 1024;
  float cameraTilt = 12;
  bool isInterior = false;
  bool isElVibrato = false;
  engine::Ref<engine::GameObject> followCamera;  // the instantiated camera template
  engine::Ref<engine::Camera> worldCamera;

  static inline Waa* instance = nullptr;
  static inline WaaRequest s_waareqTeleport{};
  static inline std::optional<std::string> scriptRunAfterTransition, scriptStateRunAfterTransition;
  static inline std::string mixerSnapshot;
  static inline Callback onWaaLoaded, onWaaReloading;
  static inline std::array<std::string, 4> s_aStrAmbientSoundKey, s_aStrAmbientVolumeKey;

  Waa();
  ~Waa() override;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

  // Area questions; with no area, waa() is none.
  MWaa* waa() const { return m_waa.get(); }
  std::string waaid() const;
  bool isLoaded() const { return m_waa != nullptr; }
  bool isLoading() const { return m_crtLoad.running(); }
  bool isLoadingOrGoingToLoad() const;
  bool isDark() const;
  bool noLantern() const;
  bool suppressMap() const;
  bool hidePlayer() const;
  bool hideOverlays() const;
  bool suppressTitleCard() const;

  // Teleport API (all write the pending request).
  static void TeleportToWaa(const std::string& id, bool fSaveAfter);
  static void TeleportWithPoint(const std::string& id, int32_t x, int32_t z, bool fSaveAfter);
  static void TeleportWithPoint(const std::string& id, const engine::Vec3& pos, bool fSaveAfter);
  // A saved location: "id" or "id,x,z" with integer x and depth; anything else is logged and
  // ignored.
  static void TeleportToSavedWaa(const std::string& text);
  static void FadeUINextTeleport();
  static void ForceNextTeleport();
  static void RunAfterNextTransition(const std::optional<std::string>& script, const std::optional<std::string>& state);
  static void RunPostTransitionScript();
  static WaaRequest waareqTeleport() { return s_waareqTeleport; }

  // Script entry points.
  void RunScriptWaa(const std::string& key);
  void RunInitScript() { RunScriptWaa("initscript"); }
  void RunOnEnter() { RunScriptWaa("onenter"); }
  void RunScriptWithReloadElements(const std::string& script, const std::optional<std::string>& state);

  // The request this frame: the top-most state's, or a reload copy after a data reload.
  WaaRequest WaareqCurrent();
  // A touch on the floor or back wall walks the player there.
  void OnTouchGround(const engine::Vec3& pos);

  // Geometry (built on each load).
  void CreateGeometry();
  void CreateClutter();
  void UpdateMovingParallax(const MovingParallaxRecord& mpr);
  using SpritePtr = std::shared_ptr<engine::Sprite>;
  static SpritePtr SpriteLoad(const std::string& name, float pixelsPerUnit, bool fRect);
  // Parses a sprite list; on failure both lists are empty and repeat is -1. An empty left list
  // means the main list serves on the left too.
  static bool FTryLoadSpriteList(const std::string& text, std::vector<SpritePtr>& left, std::vector<SpritePtr>& main,
                                 int& repeat, bool fRects, float pixelsPerUnit);
  void TileSpritesHorizontal(const std::string& key, const std::vector<SpritePtr>& left,
                             const std::vector<SpritePtr>& main, int repeat, engine::Vec3 posBase, engine::Vec3 eul,
                             engine::Vec3 vecScale, engine::Color col, int nDrawOrder, float width, float widthLeft,
                             engine::Transform* xfmParent);
  void CreateSpriteWall(const std::string& key, engine::Vec3 posBase, engine::Color col, int nDrawOrder,
                        engine::Transform* xfmParent, bool fCreateDropcloth, float dYDropcloth,
                        engine::Color colDropcloth);

  // Empties the area: elements, camera and every built object.
  void Clear();

  // The element set (world/elements/WaaElements.cpp): one element per element record of the
  // area, refreshed whenever scripts may have changed records.
  OrderedMap<engine::Ref<Element>> m_mpStrElement;
  void UpdateElements();
  // The refresh, then one depth-sorting pass even while the world is paused.
  void UpdateElementsAfterScript();
  Element* ElementForId(const std::string& id) const;
  // Runs the script for the element, with its record as object and as the "element" namespace.
  void RunScriptElement(Element& element, const std::string& script);
  void OnShootElement(Element& element);
  bool FGetNearestInterestPosition(float xRef, engine::Vec3& pos) const;
  bool FIsIntersecting(engine::Vec3 pos, float dX, float dZ) const;

  // Reads the pictures and templates of that area's load into their caches ahead of it, piece by
  // piece until the call has spent budgetMs (at least one piece a call), for a caller with spare
  // time in its frames (the splash fading out before the title); true once all of it is read. A load of that area that follows then builds in its first frame
  // behind the cover instead of spending frames on reading.
  bool FReadAhead(const std::string& waaid, double budgetMs);

  // Pushes per fader that loads have made and not yet popped.
  int cFaderPushesUI() const { return m_cPushedUI; }
  int cFaderPushesWorld() const { return m_cPushedWorld; }

  // Forgets the statics (tests).
  static void ResetStatics();

 private:
  engine::Routine IenLoad();
  void StartLoad();
  void EndLoad();
  // Gives back every cover the loads in flight pushed.
  void ReleaseCovers();
  void UpdateSound();
  void PlacePlayerAndCamera(const WaaRequest& req);
  void PlaceCamera(float targetX);
  engine::Transform* Parent(const engine::Ref<engine::GameObject>& ref) const;

  // Behind the load's cover, where a renderer draws: the next area's pictures (read and put on
  // the renderer), those its elements' and its sky's templates name, its sky and camera templates
  // and its sounds, read into their caches in up to READ_FRAMES frames before the frame that builds
  // the area, which then finds them there.
  bool FPrefetches() const;
  static constexpr double READ_FRAME_MS = 12.0;
  static constexpr int READ_FRAMES = 4;
  static void SkipPaceBehindCover();
  // The geometry's pictures: one name, or a list as the walls and planes name theirs.
  struct PictureRequest {
    std::string text;
    bool fList = false, fRects = false;
  };
  std::vector<PictureRequest> PicturesToRead(MWaa& record) const;
  static void ReadPictures(const PictureRequest& request);
  void PrefetchScenery(MWaa& record);
  // The built area's pictures put on the renderer before anything draws them.
  void PrepareTextures();
  // The pieces of that reading, in order: the geometry's pictures, each element's template, the
  // sky's template, the scenery.
  std::vector<std::function<void()>> ReadPieces(MWaa& record);
  // The pictures a template (prefabs/<name>) names (its sprite renderers' and images' "sprite"
  // fields, its components' "sprite..." lists), read and put on the renderer, as instantiating it
  // would find them.
  static void ReadTemplatePictures(const std::string& name);

  // The read-ahead: the area it reads, its pieces and how many are done; the area whose
  // read-ahead is complete (a load of it skips its reading frames, once).
  std::string m_strReadAheadWaaid, m_strReadAheadDone;
  std::vector<std::function<void()>> m_aryReadAhead;
  size_t m_iReadAhead = 0;

  std::unique_ptr<MWaa> m_waa;
  WaaRequest m_waareqLoading;  // this load's request copy
  int m_cPushedUI = 0, m_cPushedWorld = 0;
  bool m_fLoadRunning = false;
};
