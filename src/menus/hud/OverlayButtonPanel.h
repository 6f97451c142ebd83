#pragma once
// The gameplay button tray: a strip of key-pressing menu buttons that slides open and closed (the
// closed state is kept in a player bool, so it is saved with the character), slides out of view
// while the world is paused or the area hides overlays, hides the buttons that are not available
// and shows the "new" marks of the inventory, the map and the options. The Meat counter is a text
// that follows the player's Meat.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine

class OverlayButtonPanel : public engine::Component {
 public:
  static constexpr const char* KEY_OVERLAYS_CLOSED = "__UI_BUTTON_TRAY_CLOSED";

  enum class State : int32_t { Nil = 0, Open = 1, Closed = 2 };

  float hideOffset = 100;
  float closeOffset = 50;
  float closeOffsetPerButton = 95;
  float showHideTime = 0.5f;
  engine::Ref<engine::Image> stateImage;
  std::shared_ptr<engine::Sprite> showSprite;
  std::shared_ptr<engine::Sprite> hideSprite;
  engine::Ref<engine::GameObject> journalButton;
  engine::Ref<engine::GameObject> mapButton;
  engine::Ref<engine::GameObject> inventoryButtonNewLabel;
  engine::Ref<engine::GameObject> mapButtonNewLabel;
  engine::Ref<engine::GameObject> optionsButtonNewLabel;

  // Raised only when the show/hide key toggles the tray; true when the tray is now open.
  static engine::Event<bool>& onToggleOpen();

  // Bound to the tray's toggle button; also the show/hide key.
  void ToggleOpen();
  void SetState(State s);
  State state() const { return m_state; }
  bool hidden() const { return m_fHidden; }
  float uOpen() const { return m_uOpen; }
  float uVisible() const { return m_uVisible; }

  // u moved toward target by step without passing it.
  static float UNext(float u, float target, float step);

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
  static void Reset();

 private:
  void Step(float dt);

  State m_state = State::Nil;
  bool m_fHidden = false;
  float m_uOpen = 0;
  float m_uVisible = 0;
  float m_xOpen = 0;
  float m_yVisible = 0;
  bool m_fHasNewItems = false;
  bool m_fHasNewMapLocations = false;
  bool m_fHasNewOptions = false;
  int64_t m_cScriptLast = -1;
};

class MeatDisplay : public engine::Component {
 public:
  engine::Ref<engine::Text> meatText;
  std::string format = ":{0}";

  void UpdateMeat();
  void Start() override { UpdateMeat(); }
  void Update() override { UpdateMeat(); }
  void Reflect(engine::Reflector& r) override;

 private:
  int32_t m_meatPrev = -1;
};
