/*
 * Loads an area and runs it frame by frame. Teleport calls only write a static request; Update
 * compares the request it is given with the current one and, on a difference, starts the IenLoad
 * routine. That routine covers the screen, reads pictures over several frames, clears the old
 * area, builds the new one from a copy of its record, places player and camera, runs scripts and
 * lifts the cover. Reading ahead shares its list of pieces with the load. Statics hold what must
 * outlast one area object, and ResetStatics clears them.
 */
#include "world/areas/Waa.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "app/ClockState.h"
#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/sound/SoundLoader.h"
#include "app/sound/SoundPlayer.h"
#include "app/assets/SpriteLoader.h"
#include "combat/CreatorServices.h"
#include "data/text/CommaSplit.h"
#include "data/records/MMap.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "data/constants/WorldConstants.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderReflect.h"
#include "menus/MenuServices.h"
#include "render/RenderServices.h"
#include "script/ScriptContext.h"
#include "script/ScriptQueue.h"
#include "ui/DialogServices.h"
#include "world/DepthSortingManager.h"
#include "world/areas/WaaFaders.h"
#include "world/areas/WaaPlayer.h"
#include "world/elements/Element.h"
#include "world/player/FollowCamera.h"
#include "world/areas/WaaToucher.h"
#include "world/elements/Element.h"

namespace {

// Names from data that name nothing are reported once each.
std::set<std::string>& ReportedNames() {
  // A static inside the function is built on first use, so it is ready whenever another static's
  // setup or reset needs it.
  static std::set<std::string> s_names;
  return s_names;
}

// The value is never the point: initializing it registers the reset before the program's main code
// runs.
const bool s_registeredReset = engine::Resets::Register(&Waa::ResetStatics);

}  // namespace

// The newline keeps kind and name apart in the key, so the same name missing as "music" and as
// "script" is told once for each. insert() reports false in its second part when the key was
// already there.
void WaaLogMissingOnce(const std::string& what, const std::string& name) {
  if (!ReportedNames().insert(what + "\n" + name).second) return;
  engine::Log::Warning("Area: no " + what + " named [" + name + "] in the packs");
}

// Builds the record's field names from one stem: "ground" gives "groundspeed", "groundleftedge"
// and "groundrightedge".
Waa::MovingParallaxRecord Waa::MovingParallaxRecord::Create(const std::string& name, engine::Transform* parent) {
  return {parent, name, name + "speed", name + "leftedge", name + "rightedge"};
}

Waa::Waa() = default;
Waa::~Waa() = default;

// These strings are the field names in the area's template, so they must change together with it.
void Waa::Reflect(engine::Reflector& r) {
  r.Field("dropclothWhite", dropclothWhite);
  r.Field("spriteShadowPrefab", spriteShadowPrefab);
  r.Field("meshShadowPrefab", meshShadowPrefab);
  r.Field("skinnedShadowPrefab", skinnedShadowPrefab);
  r.Ref("elementParent", elementParent);
  r.Ref("floorElementParent", floorElementParent);
  r.Ref("backWallParent", backWallParent);
  r.Ref("sceneryParent", sceneryParent);
  r.Ref("terrainParent", terrainParent);
  r.Ref("foregroundParent", foregroundParent);
  r.Ref("letterbox", letterbox);
}

// Falls back to the area's own transform, so a template that leaves out a parent still gets its
// objects placed under the area.
engine::Transform* Waa::Parent(const engine::Ref<engine::GameObject>& ref) const {
  engine::GameObject* go = ref.get();
  return go ? &go->transform() : &transform();
}

void Waa::Awake() {
  instance = this;
  // The records keep plain Transform pointers, resolved once here, so the parents have to stay
  // alive as long as the area does.
  m_aryMpr = {MovingParallaxRecord::Create("parallax2", Parent(sceneryParent)),
              MovingParallaxRecord::Create("parallax1", Parent(sceneryParent)),
              MovingParallaxRecord::Create("ground", Parent(terrainParent)),
              MovingParallaxRecord::Create("horizon", Parent(terrainParent)),
              MovingParallaxRecord::Create("foregroundparallax", Parent(foregroundParent)),
              MovingParallaxRecord::Create("foregroundparallax2", Parent(foregroundParent)),
              MovingParallaxRecord::Create("foregroundparallax3", Parent(foregroundParent))};
  // The key arrays are static and shared, so only the first area to wake fills them, with
  // "ambientsound1" to "ambientsound4" and the matching volume keys. An empty first entry means
  // that they are not filled yet.
  if (s_aStrAmbientSoundKey[0].empty()) {
    for (int i = 0; i < 4; ++i) {
      s_aStrAmbientSoundKey[i] = "ambientsound" + std::to_string(i + 1);
      s_aStrAmbientVolumeKey[i] = "ambientvolume" + std::to_string(i + 1);
    }
  }
}

void Waa::OnDestroy() {
  // A load cut short by the area's end still gives back the covers it asked for.
  ReleaseCovers();
  // A newer area may have taken over in its own Awake before this one is destroyed; the test keeps
  // its pointer from being wiped.
  if (instance == this) instance = nullptr;
}

// Returns the statics to their starting state. The ambient key names are left alone, since they
// are the same for every area. Clearing the reported names lets each missing name be told again.
void Waa::ResetStatics() {
  instance = nullptr;
  s_waareqTeleport = WaaRequest::None;
  scriptRunAfterTransition.reset();
  scriptStateRunAfterTransition.reset();
  mixerSnapshot.clear();
  onWaaLoaded.Clear();
  onWaaReloading.Clear();
  ReportedNames().clear();
}

// ---- area questions ----

std::string Waa::waaid() const { return m_waa ? m_waa->id : std::string(); }

// The second test covers the gap between a data reload and the Update that reacts to it: the
// counts already differ although no routine runs yet.
bool Waa::isLoadingOrGoingToLoad() const {
  return m_crtLoad.running() || lastLoadCount != ModelManager::Instance().loadCount;
}
bool Waa::isDark() const { return m_waa && m_waa->GetBool("dark"); }
bool Waa::noLantern() const { return m_waa && m_waa->GetBool("nolantern"); }
bool Waa::suppressMap() const { return m_waa && m_waa->GetBool("nomap"); }
bool Waa::hidePlayer() const { return m_waa && m_waa->GetBool("hideplayer"); }
// With no record the answer is true, unlike the questions above: overlays stay hidden until an
// area says otherwise. The title card question below treats a missing record the same way.
bool Waa::hideOverlays() const { return !m_waa || m_waa->GetBool("nooverlays"); }
bool Waa::suppressTitleCard() const {
  return m_waareqCur.F(WaaRequestFlags::SuppressTitleCard) || !m_waa || m_waa->GetBool("notitlecard");
}

// ---- teleport API ----

void Waa::TeleportToWaa(const std::string& id, bool fSaveAfter) {
  // An empty or unknown id leaves any earlier request as it was. No load starts here; the request
  // only waits to be picked up.
  if (id.empty()) return;
  if (!ModelManager::GetWaa(id)) {
    WaaLogMissingOnce("area", id);
    return;
  }
  // Starting from None drops the flags, position and uid of an earlier request, so they cannot
  // leak into this one.
  s_waareqTeleport = WaaRequest::None;
  s_waareqTeleport.waaid = id;
  if (fSaveAfter) s_waareqTeleport.flags = s_waareqTeleport.flags | WaaRequestFlags::Save;
}

void Waa::TeleportWithPoint(const std::string& id, int32_t x, int32_t z, bool fSaveAfter) {
  // Whole-number z values are stretched by 1.5 to world depth: x 10, z 20 becomes the point (10,
  // 0, 30). The overload taking a Vec3 expects world units and does not scale.
  TeleportWithPoint(id, engine::Vec3{static_cast<float>(x), 0, static_cast<float>(z) * 1.5f}, fSaveAfter);
}

void Waa::TeleportWithPoint(const std::string& id, const engine::Vec3& pos, bool fSaveAfter) {
  // This has to come first, because it resets the whole request; a position set before it would be
  // lost.
  TeleportToWaa(id, fSaveAfter);
  s_waareqTeleport.pos = pos;
  s_waareqTeleport.flags = s_waareqTeleport.flags | WaaRequestFlags::PlayerPosition;
}

void Waa::TeleportToSavedWaa(const std::string& text) {
  // "town" teleports to the area alone, and "town,10,20" also places the player, at (10, 0, 30).
  // Three pieces with a broken number, or any other count than one or three, reach the warning and
  // request nothing.
  std::vector<std::string_view> parts = CommaPieces(text);
  if (parts.size() == 1) {
    TeleportToWaa(std::string(parts[0]), false);
    return;
  }
  if (parts.size() == 3) {
    std::optional<int32_t> x = NumberText::ParseInt(parts[1]);
    std::optional<int32_t> z = NumberText::ParseInt(parts[2]);
    if (x && z) {
      TeleportWithPoint(std::string(parts[0]), *x, *z, false);
      return;
    }
  }
  engine::Log::Warning("Area: saved location [" + text + "] is not \"area\" or \"area,x,z\" with integers; ignored");
}

// Adds to the pending request, so it must follow the teleport call: TeleportToWaa clears the
// flags.
void Waa::FadeUINextTeleport() { s_waareqTeleport.flags = s_waareqTeleport.flags | WaaRequestFlags::FadeUI; }

void Waa::ForceNextTeleport() {
  // Update treats a changed uid as a new request even for the same area id, which makes it load
  // again. Counting in unsigned arithmetic avoids signed overflow: the highest value wraps to the
  // lowest.
  s_waareqTeleport.uid = static_cast<int32_t>(static_cast<uint32_t>(s_waareqTeleport.uid) + 1u);
}

void Waa::RunAfterNextTransition(const std::optional<std::string>& script, const std::optional<std::string>& state) {
  scriptRunAfterTransition = script;
  scriptStateRunAfterTransition = state;
}

// Runs the stored script at most once. Script and state are copied and cleared before the run, so
// that a script which itself calls RunAfterNextTransition leaves its successor in place instead of
// having it wiped.
void Waa::RunPostTransitionScript() {
  if (!scriptRunAfterTransition || scriptRunAfterTransition->empty()) return;
  std::string script = *scriptRunAfterTransition;
  std::optional<std::string> state = scriptStateRunAfterTransition;
  scriptRunAfterTransition.reset();
  scriptStateRunAfterTransition.reset();
  if (instance) instance->RunScriptWithReloadElements(script, state);
}

// ---- scripts ----

void Waa::RunScriptWaa(const std::string& key) {
  if (!m_waa) return;
  std::string script = m_waa->GetStr(key);
  if (script.empty()) return;
  if (!ModelManager::GetScript(script)) {
    WaaLogMissingOnce("script", script);
    return;
  }
  ScriptContext ctx(script, &MPlayer::instance(), m_waa.get(), nullptr, false);
  if (!ctx.isError) ctx.Run();
}

void Waa::RunScriptWithReloadElements(const std::string& script, const std::optional<std::string>& state) {
  if (!ModelManager::GetScript(script)) {
    WaaLogMissingOnce("script", script);
    return;
  }
  // Differs from RunScriptWaa in passing a state and true as the last argument, and in taking the
  // script's name directly.
  ScriptContext ctx(script, state, &MPlayer::instance(), m_waa.get(), nullptr, true);
  if (!ctx.isError) ctx.Run();
}

// ---- per frame ----

WaaRequest Waa::WaareqCurrent() {
  WaaRequest req = WaaRequest::None;
  bool supplied = Gulchward::instance && Gulchward::instance->state_machine().FTryGetWaareq(req);
  if (!supplied) req = WaaRequest::None;
  // Only when nothing new is asked for does a data reload count. A genuine new request goes first,
  // and its load brings lastLoadCount up to date as well.
  if (!supplied || (!req.F(WaaRequestFlags::ForceReload) && req.waaid == m_waareqCur.waaid && req.uid == m_waareqCur.uid)) {
    // A data reload since the last load started reloads the area; only once one was loaded.
    if (lastLoadCount != ModelManager::Instance().loadCount && !m_waareqCur.isNone()) {
      // Subscribers are told before the player's position is read and while the old area still
      // stands.
      onWaaReloading.Invoke(*this);
      // The copy has the same id and uid as the current request, so Update would ignore it without
      // ForceReload.
      WaaRequest reload = m_waareqCur;
      reload.flags = reload.flags | WaaRequestFlags::ForceReload;
      // A reload keeps the player on the spot, replacing whatever position the first teleport
      // carried.
      if (WaaPlayer* player = WaaPlayer::instance()) {
        reload.pos = player->Position();
        reload.flags = reload.flags | WaaRequestFlags::PlayerPosition;
      } else {
        // With no player to ask, the old teleport position is dropped and the area's "startxy"
        // decides again.
        reload.flags = reload.flags & static_cast<WaaRequestFlags>(~static_cast<int32_t>(WaaRequestFlags::PlayerPosition));
      }
      return reload;
    }
  }
  return req;
}

void Waa::Update() {
  WaaRequest req = WaareqCurrent();
  // A request equal to the current one in id and uid is not a change, so a state that supplies the
  // same request each frame does not restart the load.
  if (!req.isNone() &&
      (req.F(WaaRequestFlags::ForceReload) || req.waaid != m_waareqCur.waaid || req.uid != m_waareqCur.uid)) {
    m_waareqCur = req;
    // ForceReload has done its work once the load starts, so the stored copy that later frames
    // compare with is kept without it.
    m_waareqCur.flags = m_waareqCur.flags & static_cast<WaaRequestFlags>(~static_cast<int32_t>(WaaRequestFlags::ForceReload));
    StartLoad();
  }
  // Sound and parallax rest during a load, because the record they read may be replaced meanwhile.
  if (m_crtLoad.running()) return;
  UpdateSound();
  if (m_waa && !ClockState::IsPaused(ClockState::Clock::World))
    for (const MovingParallaxRecord& mpr : m_aryMpr) UpdateMovingParallax(mpr);
}

void Waa::StartLoad() {
  // The abandoned load keeps its fader pushes counted; the new one ends them.
  StopRoutine(m_crtLoad);
  // Noted before the load begins, so a data reload that happens during the load makes the counts
  // differ again and is caught afterwards.
  lastLoadCount = ModelManager::Instance().loadCount;
  m_crtLoad = StartRoutine(IenLoad());
}

// Runs on each frame without a load, so changes that scripts make to the record or the player take
// effect without any signal.
void Waa::UpdateSound() {
  std::optional<std::string> music;
  float volume = 1, fade = -1;
  if (m_waa) {
    music = m_waa->GetString("music");
    // Music volume is a percentage, so 80 becomes 0.8, while the ambient volumes below are already
    // fractions with 1 as full.
    volume = static_cast<float>(m_waa->GetInt("musicvolume", 100)) * 0.01f;
    fade = m_waa->GetFloat("musicfadetime", -1);
  }
  MPlayer& player = MPlayer::instance();
  // The player's own "music" wins over the area's. An empty text there counts too: it replaces the
  // area's name and is then turned into "no music", which is how a script can silence an area.
  if (std::optional<std::string> own = player.GetString("music")) music = own;
  if (music && music->empty()) music.reset();
  SoundPlayer* sp = SoundPlayer::instance();
  if (sp) sp->SetMusic(music, volume, fade);
  for (int i = 0; i < 4; ++i) {
    std::optional<std::string> name;
    float vol = 1;
    if (m_waa) {
      name = m_waa->GetString(s_aStrAmbientSoundKey[i]);
      vol = m_waa->GetFloat(s_aStrAmbientVolumeKey[i], 1);
    }
    // An empty name is passed on as no sound, so each of the slots is also told when it has to
    // fall silent.
    if (name && name->empty()) name.reset();
    if (sp) sp->SetAmbientSound(i, name, vol);
  }
  mixerSnapshot = m_waa ? m_waa->GetStr("mixer") : std::string();
  // The player's mixer wins even when it is empty.
  if (std::optional<std::string> own = player.GetString("mixer")) mixerSnapshot = *own;
}

// ---- the load ----

engine::Routine Waa::IenLoad() {
  m_waareqLoading = m_waareqCur;
  // The routine works from its own copy, since m_waareqCur can change across the frames it waits.
  const WaaRequest req = m_waareqLoading;
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Popup);

  // Cover the screen. Each fader is pushed at most once by the loads in flight, so a restarted
  // load that picks the other fader pushes that one and the end gives back both.
  const bool fUI = req.F(WaaRequestFlags::FadeUI) || WaaFaders::FIsOn(true);
  // The reference picks the counter of the chosen fader. If an abandoned load pushed the world
  // fader and this one wants the UI fader, both counters stand at 1 and ReleaseCovers pops each
  // once.
  int& pushed = fUI ? m_cPushedUI : m_cPushedWorld;
  if (pushed == 0) {
    WaaFaders::Push(fUI);
    ++pushed;
  }
  while (!WaaFaders::FIsOn(fUI)) co_await engine::NextFrame{};

  // Scripts queued for the old area must not go on once it is being replaced. This comes after the
  // wait, so it also catches what was queued while the screen faded.
  ScriptQueue::ClearAllQueues();
  // An area read ahead complete has nothing left to read: it builds in this frame.
  const bool fReadAhead = req.waaid && !req.waaid->empty() && *req.waaid == m_strReadAheadDone;
  // The mark serves one load only; a later visit to the same area reads its pieces again.
  m_strReadAheadDone.clear();
  // Spread over the frames behind the cover: what the build reads first, then the build. A first
  // visit reads every picture: a frame that has spent READ_FRAME_MS leaves the rest to the next,
  // up to READ_FRAMES frames, so that no covered frame runs long.
  if (FPrefetches() && !fReadAhead) {
    MWaa* next = req.waaid && !req.waaid->empty() ? ModelManager::GetWaa(*req.waaid) : nullptr;
    // An unknown area id gives no pieces, and the frame-spreading below is skipped altogether.
    const std::vector<std::function<void()>> pieces = next ? ReadPieces(*next) : std::vector<std::function<void()>>{};
    using Clock = std::chrono::steady_clock;
    Clock::time_point t0 = Clock::now();
    int frames = 1;
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i]();
      const bool spent = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() >= READ_FRAME_MS;
      // No wait follows the last piece, because the step after the loop waits anyway. When the
      // frame limit is reached, the remaining pieces run in one go.
      if (spent && i + 1 < pieces.size() && frames < READ_FRAMES) {
        SkipPaceBehindCover();
        co_await engine::NextFrame{};
        // The clock restarts after the wait, so time spent outside the routine is not charged to
        // the next frame's share.
        t0 = Clock::now();
        ++frames;
      }
    }
    // Gives the build a frame of its own instead of adding it to the last frame of reading.
    if (!pieces.empty()) {
      SkipPaceBehindCover();
      co_await engine::NextFrame{};
    }
    ScriptQueue::ClearAllQueues();  // nothing queued meanwhile runs into the new area
  }

  if (req.waaid && !req.waaid->empty()) {
    // The old area is cleared only once the new record is found. With an unknown id it stays, and
    // the routine still runs to EndLoad, so the cover is lifted.
    if (MWaa* record = ModelManager::GetWaa(*req.waaid)) {
      // Must precede the next line: the elements let go of the old record while it still exists.
      Clear();
      // The area works on a clone, so whatever scripts change in it does not reach the shared
      // record, and the next visit starts fresh.
      m_waa = record->Clone();
      MPlayer::instance().SetLocation(m_waa->id);
      // Runs before the fields below are read, so changes it makes to the clone, such as another
      // camera or width, count in this build.
      RunInitScript();
      isElVibrato = m_waa->GetBool("elvibrato");
      std::string camera = m_waa->GetStr("camera", "exterior");
      // The default above covers only a missing field; a field that is present but empty is caught
      // here.
      if (camera.empty()) camera = "exterior";
      isInterior = camera == "interior";
      // Stands in when no camera can be found; the wall toucher below needs a tilt in any case.
      cameraTilt = 12;
      std::string cameraTemplate = "prefabs/camera_" + camera;
      if (engine::TemplateHandle tmpl = PrefabLoader::Load(cameraTemplate)) {
        engine::GameObject* rig = engine::Instantiate(*tmpl, Parent(sceneryParent), true);
        followCamera = rig;
        if (engine::Camera* cam = rig ? rig->GetComponentInChildren<engine::Camera>(true) : nullptr) {
          float tilt = cam->transform().eulerAngles().x;
          // Brings an angle from the upper half of the circle to its negative form: 350 degrees
          // becomes -10.
          if (tilt > 180) tilt -= 360;
          cameraTilt = tilt;
          worldCamera = cam;
        }
      } else {
        WaaLogMissingOnce("camera template", cameraTemplate);
      }

      // Width is counted in units of 1024: a width of 1.5 puts the right edge at 1536.
      float width = m_waa->GetFloat("width", 1) * 1024;
      leftEdge = leftGeom = 0;
      // The two pairs part ways below: the edges limit where player and camera may go, while the
      // geometry can reach further.
      rightEdge = rightGeom = width;
      bool fLeftWall = !m_waa->GetStr("leftwall").empty();
      bool fRightWall = !m_waa->GetStr("rightwall").empty();
      leftGeom16by9 = leftGeom;
      rightGeom16by9 = rightGeom;
      // The lower bound of 1 keeps a window with no height from causing a division by zero.
      const float aspect = static_cast<float>(engine::RenderPipeline::screenWidth()) /
                           static_cast<float>(std::max(1, engine::RenderPipeline::screenHeight()));
      float widen = aspect * 256 / GEOM_ASPECT_DIVISOR;
      // Only a side without a wall is widened, so that ground shows beyond the edge; a wall ends
      // the picture exactly at the edge. The 16:9 pair uses a fixed amount, independent of the
      // actual screen.
      if (!fLeftWall) {
        leftGeom -= widen;
        leftGeom16by9 -= GEOM_WIDEN_16BY9;
      }
      if (!fRightWall) {
        rightGeom += widen;
        rightGeom16by9 += GEOM_WIDEN_16BY9;
      }

      CreateGeometry();
      UpdateElements();
      CreateClutter();

      // An area that hides the player gets no touch surfaces, since there is nobody to send to the
      // touched point.
      if (!hidePlayer()) {
        engine::GameObject* ground = engine::GameObject::Create("ground_toucher", Parent(elementParent));
        // A quarter turn about x lays the flat outline on the floor, so its second coordinate
        // becomes depth, from 0 to 384.
        ground->transform().SetLocalEulerAngles({90, 0, 0});
        auto* g = ground->AddComponent<WaaToucher>();
        g->fWall = false;
        // The margin of 256 on each side lets touches just beyond the edges count too: at width 1
        // the surface runs from -256 to 1280.
        g->points = {{leftEdge - 256, 0}, {rightEdge + 256, 0}, {rightEdge + 256, 384}, {leftEdge - 256, 384}};
        g->onTouch.Subscribe([this](const engine::Vec3& pos) { OnTouchGround(pos); });
        // The detector reports to the component's event, which then calls OnTouchGround. The
        // lambda holds a plain pointer to the component, which lives on the same object the
        // detector is added to.
        CreatorServices::Instance().AddTouchDetector(*ground, false, g->points,
                                                     [g](const engine::Vec3& pos) { g->onTouch.Invoke(pos); });
        engine::GameObject* wall = engine::GameObject::Create("wall_toucher", Parent(elementParent));
        // Stands one unit behind the ground surface's far edge at 384, so that the two do not
        // overlap, and leans by the camera's tilt.
        wall->transform().SetLocalPosition({0, 0, 385});
        wall->transform().SetLocalEulerAngles({cameraTilt, 0, 0});
        auto* w = wall->AddComponent<WaaToucher>();
        w->fWall = true;
        w->points = {{leftEdge - 256, 0}, {rightEdge + 256, 0}, {rightEdge + 256, 1000}, {leftEdge - 256, 1000}};
        w->onTouch.Subscribe([this](const engine::Vec3& pos) { OnTouchGround(pos); });
        CreatorServices::Instance().AddTouchDetector(*wall, true, w->points,
                                                     [w](const engine::Vec3& pos) { w->onTouch.Invoke(pos); });
      }

      std::string sky = m_waa->GetStr("sky");
      if (!sky.empty()) {
        std::string skyTemplate = "prefabs/sky_" + sky;
        if (engine::TemplateHandle tmpl = PrefabLoader::Load(skyTemplate)) {
          engine::Instantiate(*tmpl, Parent(sceneryParent), true);
          // The clouds get one width unit more on each side: a width of 2 gives the range from
          // -1024 to 3072.
          RenderServices::Instance().InitClouds(-1024, (m_waa->GetFloat("width", 1) + 1) * 1024);
        } else {
          WaaLogMissingOnce("sky template", skyTemplate);
        }
      }

      // Music and ambience named by the area that no pack holds are told once each.
      if (std::string music = m_waa->GetStr("music"); !music.empty() && !SoundLoader::SndForName(music))
        WaaLogMissingOnce("music", music);
      for (const std::string& key : s_aStrAmbientSoundKey)
        if (std::string sound = m_waa->GetStr(key); !sound.empty() && !SoundLoader::SndForName(sound))
          WaaLogMissingOnce("ambient sound", sound);

      if (engine::GameObject* lb = letterbox.get()) {
        // The letterbox is switched both ways, because it is not rebuilt with the area and would
        // otherwise keep the last area's state.
        if (isInterior || m_waa->GetBool(KEY_FOREGROUNDCURTAINS)) {
          lb->SetActive(true);
          RenderServices::Instance().SetLetterboxEdges(leftEdge, rightEdge);
        } else {
          lb->SetActive(false);
        }
      }
    } else {
      WaaLogMissingOnce("area", *req.waaid);
    }
  }

  // Done after the build and before the cover lifts, so the first visible frame need not prepare
  // the new pictures.
  if (FPrefetches()) PrepareTextures();
  PlacePlayerAndCamera(req);

  // The visit on the travel map.
  if (m_waa) {
    std::string mapId = MPlayer::instance().GetStr("map");
    if (!mapId.empty()) {
      if (std::shared_ptr<MMap> map = MMap::MapFind(mapId)) {
        // The root area's id is tried first, then the area's own. When the map has a node for
        // neither, the area's id itself is marked as visited.
        std::optional<std::string> node = map->NodeIdFromWaaid(MenuServices::Instance().StrRootWaa(m_waa->id));
        if (!node) node = map->NodeIdFromWaaid(m_waa->id);
        MPlayer::instance().SetMapLocationVisited(node.value_or(m_waa->id));
      }
    }
  }
  // The save follows the placing and the map visit, so it contains both, and comes before the
  // enter scripts, whose effects are not in it.
  if (req.F(WaaRequestFlags::Save)) Gulchward::AutoSave();
  SoundLoader::Checkpoint();
  SpriteLoader::Checkpoint();
  RunOnEnter();
  RunPostTransitionScript();
  // Comes last, so the scripts above still run behind the cover and before subscribers hear that
  // the area is loaded.
  EndLoad();
}

// Without a renderer there are no pictures to prepare, so the load skips the spread-out reading.
bool Waa::FPrefetches() const { return engine::Renderer::instance != nullptr; }

void Waa::SkipPaceBehindCover() {
  // The frames behind the settled cover show nothing new: the next comes without a sleep.
  if (engine::Engine* engine = engine::Engine::instance) engine->SkipNextPace();
}

void Waa::PrepareTextures() {
  engine::Renderer* renderer = engine::Renderer::instance;
  if (!renderer) return;
  std::set<engine::Texture*> done;
  // Many sprites can share one texture; the set of addresses makes sure that each is prepared
  // once.
  auto prepare = [&](const std::shared_ptr<engine::Texture>& texture) {
    if (texture && done.insert(texture.get()).second) renderer->Prepare(*texture);
  };
  for (engine::SpriteRenderer* sr : gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
    if (sr->sprite) prepare(sr->sprite->texture());
  for (engine::MeshRenderer* mr : gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) prepare(mr->texture);
}

// Works through the area's pieces over repeated calls and returns true when there is nothing left
// to do. A piece is never cut short, so even a budget of 0 runs one piece per call, and a call can
// exceed its budget by the length of its last piece.
bool Waa::FReadAhead(const std::string& waaid, double budgetMs) {
  if (waaid.empty()) return true;
  if (waaid == m_strReadAheadDone) return true;
  // Asking for another area drops the unfinished list and begins anew, as only one area is read
  // ahead at a time.
  if (waaid != m_strReadAheadWaaid) {
    m_strReadAheadWaaid = waaid;
    m_aryReadAhead.clear();
    m_iReadAhead = 0;
    MWaa* record = FPrefetches() ? ModelManager::GetWaa(waaid) : nullptr;
    if (!record) return true;  // nothing to read: the load reads as usual
    m_aryReadAhead = ReadPieces(*record);
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  while (m_iReadAhead < m_aryReadAhead.size()) {
    m_aryReadAhead[m_iReadAhead++]();
    if (std::chrono::duration<double, std::milli>(Clock::now() - t0).count() >= budgetMs) break;
  }
  if (m_iReadAhead < m_aryReadAhead.size()) return false;
  // This mark lets IenLoad skip its own reading. The list and position are reset with it, so the
  // pieces do not linger in memory.
  m_strReadAheadDone = waaid;
  m_strReadAheadWaaid.clear();
  m_aryReadAhead.clear();
  m_iReadAhead = 0;
  return true;
}

std::vector<std::function<void()>> Waa::ReadPieces(MWaa& record) {
  std::vector<std::function<void()>> pieces;
  // Pieces run frames later, so they capture values and not references into the record.
  for (const PictureRequest& picture : PicturesToRead(record)) pieces.push_back([picture] { ReadPictures(picture); });
  for (const std::shared_ptr<MWaa::MElement>& element : record.elements) {
    std::string name = element ? element->GetStr("prefab") : std::string();
    if (!name.empty()) pieces.push_back([name] { ReadTemplatePictures(name); });
  }
  if (std::string sky = record.GetStr("sky"); !sky.empty()) pieces.push_back([sky] { ReadTemplatePictures("sky_" + sky); });
  std::string waaid = record.id;
  // The record is looked up again by id when the piece runs, because a data reload in between
  // could leave an old pointer dangling. If it is gone, the piece does nothing.
  pieces.push_back([this, waaid] {
    if (MWaa* again = ModelManager::GetWaa(waaid)) PrefetchScenery(*again);
  });
  return pieces;
}

// Finds the pictures by walking the template's JSON, so nothing has to be instantiated. A template
// that cannot be loaded is passed over without a message.
void Waa::ReadTemplatePictures(const std::string& name) {
  engine::TemplateHandle tmpl = PrefabLoader::Load("prefabs/" + name);
  if (!tmpl) return;
  engine::Renderer* renderer = engine::Renderer::instance;
  // An explicit stack replaces recursion, so deep templates cost no call depth. The pointers lead
  // into the template's own data, which the handle keeps alive.
  std::vector<const nlohmann::json*> nodes{&tmpl->root()};
  while (!nodes.empty()) {
    const nlohmann::json& node = *nodes.back();
    nodes.pop_back();
    if (!node.is_object()) continue;
    if (auto components = node.find("components"); components != node.end() && components->is_array())
      for (const nlohmann::json& component : *components) {
        if (!component.is_object()) continue;
        // A sprite renderer's or image's "sprite" names a picture, a list in a "sprite..." field
        // names several (a cloud system's); other "sprite..." texts name objects or templates.
        const std::string type = component.value("type", std::string());
        const bool fPictureSprite = type == "SpriteRenderer" || type == "Image";
        for (auto field = component.begin(); field != component.end(); ++field) {
          // rfind with position 0 is a test for the start of the text: "sprite" and "sprites"
          // pass, "mysprite" does not.
          if (field.key().rfind("sprite", 0) != 0) continue;
          std::vector<std::string> names;
          if (field->is_string() && field.key() == "sprite" && fPictureSprite) names.push_back(field->get<std::string>());
          if (field->is_array())
            for (const nlohmann::json& item : *field)
              if (item.is_string()) names.push_back(item.get<std::string>());
          for (const std::string& picture : names) {
            // Empty names are skipped, and a picture that is not found is simply left out here.
            std::shared_ptr<engine::Sprite> read = picture.empty() ? nullptr : engine::SpriteAssets::Find(picture);
            if (read && read->texture() && renderer) renderer->Prepare(*read->texture());
          }
        }
      }
    if (auto children = node.find("children"); children != node.end() && children->is_array())
      for (const nlohmann::json& child : *children) nodes.push_back(&child);
  }
}

// Loads things for the loading itself and discards the results. Missing names are not reported
// here; the build does that when the area is entered.
void Waa::PrefetchScenery(MWaa& record) {
  if (std::string sky = record.GetStr("sky"); !sky.empty()) (void)PrefabLoader::Load("prefabs/sky_" + sky);
  if (std::string music = record.GetStr("music"); !music.empty()) (void)SoundLoader::SndForName(music);
  for (const std::string& key : s_aStrAmbientSoundKey)
    if (std::string sound = record.GetStr(key); !sound.empty()) (void)SoundLoader::SndForName(sound);
  std::string camera = record.GetStr("camera", "exterior");
  (void)PrefabLoader::Load("prefabs/camera_" + (camera.empty() ? std::string("exterior") : camera));
}

// Counts down to zero, so a second call pops nothing. That matters because both EndLoad and
// OnDestroy call it.
void Waa::ReleaseCovers() {
  for (; m_cPushedUI > 0; --m_cPushedUI) WaaFaders::Pop(true);
  for (; m_cPushedWorld > 0; --m_cPushedWorld) WaaFaders::Pop(false);
}

void Waa::EndLoad() {
  m_waareqLoading = WaaRequest::None;
  ReleaseCovers();
  // Cleared before the event, so subscribers who ask whether the area is loading no longer find a
  // running routine.
  m_crtLoad = {};
  onWaaLoaded.Invoke(*this);
  // Follows the event, so objects that subscribers add or move are sorted as well.
  DepthSortingManager::ForceUpdateOneTime();
}

void Waa::PlacePlayerAndCamera(const WaaRequest& req) {
  std::optional<engine::Vec3> pos;
  // A position in the request beats the area's "startxy". If neither gives one, the player stays
  // put.
  if (req.F(WaaRequestFlags::PlayerPosition)) {
    pos = req.pos;
  } else if (m_waa) {
    std::string startxy = m_waa->GetStr("startxy");
    if (!startxy.empty()) {
      std::vector<std::string_view> parts = CommaPieces(startxy);
      // The count is tested before the pieces are read, so a text with too few of them is never
      // indexed past its end. "100,200" becomes the point (100, 0, 300).
      std::optional<int32_t> x = parts.size() == 2 ? NumberText::ParseInt(parts[0]) : std::nullopt;
      std::optional<int32_t> z = parts.size() == 2 ? NumberText::ParseInt(parts[1]) : std::nullopt;
      if (x && z)
        pos = engine::Vec3{static_cast<float>(*x), 0, static_cast<float>(*z) * 1.5f};
      else
        engine::Log::Warning("Area [" + m_waa->id + "]: \"startxy\" [" + startxy + "] is not two integers; ignored");
    }
  }
  // A position outside the loaded area (a damaged save, a stray script) is brought inside its
  // edges, so that the player never stands where nothing can be reached.
  if (pos && m_waa) {
    // In an area of width 1, x -50 becomes 0 and x 2000 becomes 1024. The height is left as given.
    engine::Vec3 inside{std::clamp(pos->x, leftEdge, rightEdge), pos->y,
                        std::clamp(pos->z, 0.0f, WorldConstants::HORIZON_Z)};
    if (!(inside == *pos)) {
      engine::Log::Warning("Area [" + m_waa->id + "]: the position " + NumberText::FormatFloat(pos->x) + "," +
                           NumberText::FormatFloat(pos->z) + " lies outside the area; the player is placed at " +
                           NumberText::FormatFloat(inside.x) + "," + NumberText::FormatFloat(inside.z));
      pos = inside;
    }
  }
  WaaPlayer* player = WaaPlayer::instance();
  // A player who is already on the way out counts as absent, so the camera does not follow its
  // position.
  if (player && player->FGoing()) player = nullptr;
  if (player) {
    if (pos) player->SetPosition(*pos);
    // Called after the position is set, so the player reacts to the new area from the right place.
    player->OnWaaLoaded(m_waa.get());
  }
  // The camera aims at the player if there is one, then at the requested position, then at the
  // left edge.
  float targetX = player ? player->Position().x : (pos ? pos->x : leftEdge);
  PlaceCamera(targetX);
}

// Puts the camera so that the bottom-left corner of its view lies on the front edge of the
// ground, with the target (kept inside the area's edges) at the centre: the follow camera's cut.
void Waa::PlaceCamera(float targetX) {
  engine::GameObject* rig = followCamera.get();
  engine::Camera* cam = worldCamera.get();
  // An area whose camera template was missing has neither, and then there is nothing to place.
  if (!rig || !cam) return;
  float aspect = static_cast<float>(cam->pixelWidth()) / static_cast<float>(cam->pixelHeight());
  float tanHalf = std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);
  engine::Quat rot = cam->transform().rotation();
  engine::Vec3 f = rot * engine::Vec3{0, 0, 1};
  // The ray through the bottom-left corner of the view, turned into world space; its length is
  // scaled so that it advances 1 along the view axis.
  engine::Vec3 r = rot * engine::Vec3{-tanHalf * aspect, -tanHalf, 1};
  float halfX = aspect * 512 / GEOM_ASPECT_DIVISOR * 0.5f;
  // A ray with no sideways part would make the division below blow up.
  if (std::fabs(r.x) < 1e-6f) return;
  // The distance along the ray at which it has moved halfX sideways; there it must meet the
  // ground's front edge.
  float t = halfX / std::fabs(r.x);
  // The view's half width at the ground line, as the follow camera measures it from its place.
  engine::Vec3 base{0, -r.y * t, -r.z * t};
  // The distance from the camera to the ground line along the view axis; for a camera that is only
  // tilted it equals t, and half equals halfX.
  float depth = -(f.y * base.y + f.z * base.z);
  float half = depth * tanHalf * aspect;
  float xMin = leftEdge + half, xMax = rightEdge - half;
  // With edges 0 and 1024 and a half width of 400, the centre stays within 400 to 624, so a target
  // of 900 gives 624. With a half width of 600 the limits cross (600 and 424), and the view is
  // centred on 512. Testing this first also keeps std::clamp from getting reversed limits.
  float x = xMin >= xMax ? (xMin + xMax) / 2 : std::clamp(targetX, xMin, xMax);
  // Adding t times the ray to this point gives (x - halfX, 0, 0), which is the corner on the front
  // edge.
  engine::Vec3 camPos{x - halfX - r.x * t, -r.y * t, -r.z * t};
  // The camera may sit below the rig; move the rig so the camera lands there.
  engine::Vec3 offset = cam->transform().position() - rig->transform().position();
  rig->transform().SetPosition(camPos - offset);
  // Cut comes after the move, so the follow camera starts from the new place.
  if (FollowCamera* follow = cam->GetComponent<FollowCamera>()) follow->Cut();
}

void Waa::OnTouchGround(const engine::Vec3& pos) {
  // Asked again on each touch, because a script can hide the player after the touch surfaces were
  // made.
  if (hidePlayer()) return;
  if (WaaPlayer* player = WaaPlayer::instance()) player->RequestMoveToPoint(pos);
}

void Waa::Clear() {
  // The records go with this area's copy; the element objects go at the end of the frame.
  for (auto& [id, ref] : m_mpStrElement)
    if (Element* element = ref.get()) element->FInit(nullptr);
  m_mpStrElement.clear();
  // Emptied here so that PlaceCamera cannot use the old area's camera if the new one fails to
  // load.
  followCamera = nullptr;
  worldCamera = nullptr;
  for (auto* ref : {&elementParent, &terrainParent, &floorElementParent, &backWallParent, &sceneryParent, &foregroundParent}) {
    engine::GameObject* parent = ref->get();
    if (!parent) continue;
    // A copy of the list is needed, since detaching a child changes the parent's own list during
    // the loop.
    std::vector<engine::Transform*> children = parent->transform().children();
    for (engine::Transform* child : children) {
      // Destruction waits until the end of the frame, yet the new area is built under the same
      // parents at once. Detaching now keeps searches through the children, such as the one in
      // PrepareTextures, from finding the old objects.
      child->SetParent(nullptr, true);
      engine::Destroy(child->gameObject());
    }
  }
}
