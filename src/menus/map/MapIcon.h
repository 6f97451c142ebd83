#pragma once
// One place on a travel map: its picture, its label and a mark for a new or unvisited place.
// A new place's mark blinks on the Dialog clock (on newOnTime, off newOffTime, counted from the
// icon's creation); an unvisited one shows it steadily. Its button raises onClick with the icon.
// Both map screens make, place and mark their icons; the icon only keeps what they set.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine

class MapIcon : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::GameObject> newLabel;
  float newOnTime = 0.5f;
  float newOffTime = 0.25f;
  engine::Event<MapIcon*> onClick;

  // Bound to the icon's button.
  void OnButton() { onClick.Invoke(this); }
  // The new mark: blinking while new, steady while unvisited, off otherwise.
  void UpdateLabel();

  const std::string& id() const { return m_id; }
  void id(std::string v) { m_id = std::move(v); }
  const std::string& waaid() const { return m_waaid; }
  void waaid(std::string v) { m_waaid = std::move(v); }
  const std::string& region() const { return m_region; }
  void region(std::string v) { m_region = std::move(v); }
  engine::Vec2 posWorld() const { return m_posWorld; }
  void posWorld(engine::Vec2 p) { m_posWorld = p; }
  bool isMovable() const { return m_fMovable; }
  void isMovable(bool f) { m_fMovable = f; }
  std::shared_ptr<engine::Sprite> sprite() const;
  void sprite(std::shared_ptr<engine::Sprite> s);
  std::string text() const;
  void text(const std::string& s);
  bool isNew() const { return m_fIsNew; }
  void isNew(bool f);
  bool isUnvisited() const { return m_fIsUnvisited; }
  void isUnvisited(bool f);

  void Awake() override;
  void Update() override { UpdateLabel(); }
  void Reflect(engine::Reflector& r) override;

 private:
  double m_tStart = 0;
  bool m_fIsNew = false;
  bool m_fIsUnvisited = false;
  std::string m_id;
  std::string m_waaid;
  std::string m_region;
  engine::Vec2 m_posWorld;
  bool m_fMovable = false;
};
