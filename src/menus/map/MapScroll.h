#pragma once
// The scrolling travel map: background tiles in a grid inside a scroll view that pans (drag,
// scroll keys) and zooms (wheel, zoom keys) on springs, an icon per place, a blinking home marker
// with the player's portrait (and pardner and horse) where the player is, and a reticle that the
// keys steer and that focuses the nearest icon. Picking an icon starts a journey: the view zooms
// to fit the route, the trail of hoofprints grows to a random 30-70 % of the way, the script
// "randomencounter" runs, the trail goes on (bent toward wherever the encounter sent the player),
// the view zooms in and the map closes. A wander rides out a short way in a random direction
// (clipped at obstacles), meets the script, and rides back. The map state makes it from
// "prefabs/ui/map_scrolling" (or "_switch"), sets mapId before its first frame, calls UpdateState
// once a frame and reads isTravelling and waaidTravel for the travel area's load. Map
// coordinates are units of the map rectangle from its bottom-left corner; the icon container and
// the trail use them too. A movable icon's place is kept in the player record as "x,y".

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"
#include "engine/ui/EventSystem.h"
#include "world/WaaServices.h"

namespace engine {
class GameObject;
class GridLayoutGroup;
class RectTransform;
class ScrollRect;
class Transform;
}  // namespace engine
class MapIcon;

class MapScroll : public engine::Component {
 public:
  using Vec2 = engine::Vec2;

  static constexpr const char* KEY_TRAVEL_TO = "travelto";
  static constexpr const char* KEY_TRAVEL_FROM = "travelfrom";
  static constexpr const char* KEY_REGION_TO = "regionto";
  static constexpr const char* KEY_WANDERING = "wandering";
  static constexpr const char* KEY_PARENT_WAA = "parentwaa";

  enum class State : int32_t {
    Nil = 0,
    Interactable = 1,
    IconClicked = 2,
    StartPath = 3,
    ZoomBeforeStartPath = 4,
    ActuallyStartPath = 5,
    RunEncounterScript = 6,
    WaitForEncounterScript = 7,
    PauseAfterEncounterScript = 8,
    CompletePath = 9,
    ZoomBeforeExit = 10,
    ExitWithZoom = 11,
    ExitNoZoom = 12,
  };

  static inline MapScroll* instance = nullptr;

  engine::Ref<engine::GridLayoutGroup> map;
  engine::TemplateHandle mapTilePrefab;
  engine::Ref<engine::ScrollRect> scrollRect;
  float zoomMin = 0.25f, zoomMax = 1, zoomDefault = 0.5f, zoomScale = 1;
  float iconZoomMin = 1, iconZoomMax = 1;
  float zoomBeforeExitTime = 0.5f, zoomDeltaExit = 0.25f;
  engine::Ref<engine::RectTransform> iconParent;
  engine::TemplateHandle iconPrefab;
  engine::Ref<engine::GameObject> homeIndicator;
  engine::Ref<engine::Transform> playerParent, pardnerParent, horseParent;
  float portraitSpacing = 30;
  float homeIndicatorOnTime = 0.5f, homeIndicatorOffTime = 0.25f;
  float keyboardMoveSpeed = 256, keyboardZoomSpeed = 10;
  engine::Ref<engine::GameObject> closeButton, closeButtonAlt, wanderButton;
  float wanderRange = 100;
  float autoScrollSpring = 1, autoZoomSpring = 1;
  engine::Ref<engine::Transform> pathMakerParent;
  Vec2 encounterPathFraction{0.3f, 0.7f};
  float pauseAfterEncounterTime = 1;
  engine::Ref<engine::GameObject> reticle;  // carries a Rotator
  float reticleRadius = 30, focusedIconScale = 1.2f;

  engine::Event<> onClose;
  engine::Event<> onClickIcon;

  // The root area of an area id (see MapShared::StrRootWaa).
  static std::string StrRootWaa(const std::string& waaid);

  const std::string& mapId() const { return m_mapId; }
  void mapId(std::string id) { m_mapId = std::move(id); }
  bool isTravelling() const { return m_fTravelling; }
  const std::string& waaidTravel() const { return m_waaidTravel; }

  // One step of the travel state machine (repeated while a rule changes the state).
  void UpdateState();
  // Gives back the legend group pushed while not interactable; the map state calls it at pop.
  void OnClose();
  // Close buttons.
  void Close() { onClose.Invoke(); }
  // The wander button and Map_Wander.
  void Wander();
  void GoTo(MapIcon& icon);
  void OnClickIcon(MapIcon* icon);
  // The wheel over the map (the screen's scroll detector): zooms about the pointer, given in
  // canvas pixels as the pointer event carries it.
  void OnZoomScroll(Vec2 delta, Vec2 pointer);

  // What the screen shows now, for its owner and tests.
  State state() const { return m_state; }
  float zoom() const { return m_rXyZoom; }
  float zoomGoal() const { return m_rXyZoomGoal; }
  Vec2 posHome() const { return m_posHome; }
  Vec2 posGoal() const { return m_posGoal; }
  Vec2 posPathStart() const { return m_posPathStart; }
  Vec2 posPathEnd() const { return m_posPathEnd; }
  Vec2 posReticleMap() const { return m_posReticleMap; }
  bool autoScrolling() const { return m_fAutoScrolling; }
  MapIcon* IconForWaaid(const std::string& waaid) const;
  MapIcon* iconNearReticle() const;
  WaaServices::TravelTrail* trail() const { return m_pathmaker.get(); }
  float mapHeight() const { return m_mapHeight; }
  Vec2 PosNormalizedFromMap(Vec2 p) const;
  Vec2 PosMapFromNormalized(Vec2 n) const;
  Vec2 PosFromWaaid(const std::string& waaid) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Load();
  void SetState(State s);
  void EnterStartPath();
  void EnterZoomBeforeStartPath();
  void EnterCompletePath();
  void SetInteractable(bool f);
  void RefreshIconVisibility();
  void RefreshIconPositions();
  void SetIconPosition(MapIcon& icon, float x, float y);
  void SetMovableIconPosition(MapIcon& icon, Vec2 p);
  void SetHome(Vec2 p);
  void SetGoal(Vec2 p);
  void SetZoom(float r);
  void AdjustZoom(float g, Vec2 pointerWorld);
  void UpdateZoom(float dT);
  void UpdateExitZoom(float dT);
  void UpdateAutoScroll(float dT);
  void SetIconNearReticle(MapIcon* icon);
  float ZoomToFit(Vec2 boxMin, Vec2 boxMax) const;
  void PlaceReticle();
  Vec2 ScrollPosition() const;
  void SetScrollPosition(Vec2 n);
  Vec2 ViewportSize() const;
  Vec2 ZoomRectSize() const;
  float ZoomRectScale() const;
  Vec2 IconSpriteSize(const MapIcon& icon) const;
  std::vector<MapIcon*> LiveIcons() const;
  bool FWandering() const;

  Vec2 m_posHome, m_posGoal;
  bool m_fAutoScrolling = false;
  Vec2 m_vAutoScroll;
  float m_svAutoZoom = 0;
  Vec2 m_posNormalizedAutoZoom;
  Vec2 m_posReticleMap;
  float m_rXyZoom = 1;
  std::string m_waaidBase;
  State m_state = State::Nil;
  double m_tState = 0;
  double m_tZoomBeforeExit = 0;
  engine::Ref<engine::RectTransform> m_rtMap, m_rtZoom;
  std::map<std::string, engine::Ref<MapIcon>> m_mpWaaidMicon;
  std::vector<engine::Ref<MapIcon>> m_aryMicon;
  int32_t m_nLoadCount = -1;
  std::unique_ptr<WaaServices::TravelTrail> m_pathmaker;
  Vec2 m_posPathStart, m_posPathEnd;
  std::vector<WaaServices::MapObstacle> m_aryObs;
  float m_rXyZoomGoal = 1;
  engine::Ref<MapIcon> m_miconNearReticle;
  int m_ctrlgrpPushed = 0;
  Vec2 m_posZoomCenter;
  std::string m_mapId;
  bool m_fTravelling = false;
  std::string m_waaidTravel;
  float m_mapHeight = 0;
};
