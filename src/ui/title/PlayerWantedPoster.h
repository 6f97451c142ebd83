#pragma once
// On the title screen: the last saved character as a wanted poster (portrait and names), shown
// only while there is one. It looks at the data folder when it starts and again only after a
// file there changed, and reloads only when the last saved game changes.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class PlayerWantedPoster : public engine::Component {
 public:
  engine::Ref<engine::GameObject> disableRoot;
  // The portrait: bound in the template to a portrait builder; raised with 3 (the player's own
  // gear) after a load.
  engine::Event<int> portrait;
  engine::Ref<engine::Text> firstName, lastName;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  const std::string& shownSave() const { return m_strSave; }

 private:
  void Refresh();

  std::string m_strSave = "INVALID_BAD_AND_WRONG";
  int64_t m_cChangesSeen = -1;
};
