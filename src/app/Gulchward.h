#pragma once
// The main component of the main scene: owns the game-state stack that runs the game, keeps the
// time played and the autosave while gameplay is on the stack, handles the menu hot-keys, opens
// screens by name, returns to the title, saves at quit and when the application is paused, and
// carries the tunables that other parts read through its static accessors.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/states/GameStateMachine.h"
#include "data/keys/Key.h"
#include "engine/core/Component.h"
#include "engine/core/TemplateHandle.h"

class Gulchward : public engine::Component {
 public:
  static constexpr bool HAS_KEYBOARD = true;
  static constexpr bool RELEASE = true;
  static constexpr bool PLATFORMSWITCH = false;

  // Template fields, with their defaults before the scene's values apply.
  engine::TemplateHandle waaPrefab;
  engine::TemplateHandle playerPrefab;
  int32_t objectCacheCheckpointCount = 10;
  int32_t maxSavedGames = 23;
  float autoSaveInterval = 30;  // seconds of real time; below 1 turns autosave off
  bool DEBUG_AUTOSAVE_VERBOSE = false;
  std::vector<std::string> dialogAddStuffSounds;
  float timeBetweenAddStuffSounds = 0.25f;
  std::optional<std::string> elVibratoMaterial;
  std::optional<std::string> elVibratoUIMaterial;
  std::optional<std::string> fadeToWhiteMaterial;
  engine::TemplateHandle speechBubblePrefab;
  engine::TemplateHandle thoughtBubblePrefab;
  bool dontShadowUpward = true;
  float minLightHeightAboveShadowCaster = 0;
  float shadowMinLightDistance = 10;
  float shadowGroupYMaxSinkRate = 1;
  bool verticalBackShadowWall = false;
  bool shadowCastFromBottom = false;
  std::optional<std::string> audioMixer;
  engine::TemplateHandle positionalAudioPrefab;
  float volumeFadeRate = 50;
  float uiMusicVolume = -20;
  float zeroVolume = -85;
  float defaultAudioSnapshotFadeTime = 0.5f;
  float musicFadeTime = 1;
  bool showfloorDemo = false;
  float demoTimeout = 60;
  bool allowContinueOnTitleScreen = true;

  // Run-time fields.
  int32_t m_cHideUI = 0;
  bool m_fHandledMenuKeysThisFrame = false;
  float m_dTAccum = 0;     // Dialog-clock seconds not yet added to the time played
  float m_dTLastSave = 0;  // real seconds since the last save
  bool m_fToldSaveFailed = false;  // the player was told once that saving failed

  static inline bool s_fQuitting = false;
  static inline bool s_fInOnQuit = false;
  static inline bool SHOWFLOORDEMO = false;
  static inline Gulchward* instance = nullptr;
  static inline bool lastMenuKeyWasFromGamepad = false;

  // Runs a script of the game data for the player and the current area without side effects:
  // not counted among the scripts run, no area reload.
  static void RunScriptNoSideEffects(const std::string& script);

  Gulchward();
  ~Gulchward() override;

  GameStateMachine& state_machine() { return *m_stateMachine; }

  static void AutoSave();
  void MaybeSave();
  void ReturnToTitle();
  void OnStartupComplete() { ReturnToTitle(); }
  void StartGameplay(const std::optional<std::string>& strLoad);
  void ShowClassChooser() { PushStateByName("choose_class"); }
  void PushStateByName(const std::string& strState);
  static void HandleMenuKeys();
  static void SetPlatformConstantsOnPlayer();
  void QuitGame();
  static void OnQuit();

  bool hideUI() const { return m_cHideUI > 0; }
  void PushHideUI() { ++m_cHideUI; }
  void PopHideUI() { --m_cHideUI; }

  static void FreeMemory();
  static void OnMemoryWarning() { FreeMemory(); }

  // Tunables, with their values when no main component exists.
  static bool DONT_SHADOW_UPWARD() { return instance ? instance->dontShadowUpward : false; }
  static float MIN_LIGHT_HEIGHT_ABOVE_SHADOW_CASTER() { return instance ? instance->minLightHeightAboveShadowCaster : 0; }
  static float MIN_LIGHT_XZ_FROM_SHADOW_CASTER() { return instance ? instance->shadowMinLightDistance : 0; }
  static float SHADOW_GROUP_Y_MAX_SINK_RATE() { return instance ? instance->shadowGroupYMaxSinkRate : 50; }
  static bool VERTICAL_BACK_SHADOW_WALL() { return instance ? instance->verticalBackShadowWall : false; }
  static bool SHADOW_CAST_FROM_BOTTOM() { return instance ? instance->shadowCastFromBottom : false; }
  static float DEFAULT_MIXER_FADE_TIME() { return instance ? instance->defaultAudioSnapshotFadeTime : 0; }
  static int32_t RESOURCE_CACHE_CHECKPOINT_COUNT() { return instance ? instance->objectCacheCheckpointCount : 10; }
  // The number of saved characters is not limited.
  static constexpr int32_t MAX_SAVES() { return 0; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;
  void Reflect(engine::Reflector& r) override;

  // Clears the statics (tests).
  static void ResetStatics();

  // One menu key, as the hot-keys and the key buttons hand it in; true when the key was used.
  bool HandleKey(Key key, bool fGamepad);

 private:
  bool FTryExitMenuOverlay(const std::optional<std::string>& name);
  void HandleMenuKeysInternal();

  std::unique_ptr<GameStateMachine> m_stateMachine;
};
