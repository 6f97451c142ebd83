#pragma once
// The fixed travel map: the whole map at once over its background picture fitted to the screen,
// one icon per unlocked place, and a reticle that the map scroll keys steer and that focuses the
// nearest icon (spinning while it has one). Picking an icon (pointer, or Map_Select on the
// focused one) sets "travelfrom", "travelto" and "regionto", closes the map and runs the script
// "randomencounter", which decides what happens on the way. The map state makes it from
// "prefabs/ui/map_switch", sets mapId before its first frame and listens to onClose. A map id
// that names no definition leaves it empty; it still closes.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
}  // namespace engine
class MapIcon;

class Map : public engine::Component {
 public:
  engine::Ref<engine::Image> mapImage;
  engine::Ref<engine::RectTransform> iconParent;
  engine::TemplateHandle iconPrefab;
  engine::Ref<engine::GameObject> reticle;  // carries a Rotator
  float reticleRadius = 30;
  float focusedIconScale = 1.2f;
  float keyboardMoveSpeed = 256;
  engine::Event<> onClose;

  const std::string& mapId() const { return m_mapId; }
  void mapId(std::string id) { m_mapId = std::move(id); }

  // Bound to the close button.
  void Close() { onClose.Invoke(); }
  void GoTo(MapIcon& icon);
  void OnClickIcon(MapIcon* icon);
  void SetIconNearReticle(MapIcon* icon);

  const std::vector<engine::Ref<MapIcon>>& icons() const { return m_aryMicon; }
  MapIcon* iconNearReticle() const;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Build();
  std::vector<MapIcon*> LiveIcons() const;

  std::string m_mapId;
  std::vector<engine::Ref<MapIcon>> m_aryMicon;
  engine::Ref<MapIcon> m_miconNearReticle;
  engine::Vec3 m_vecIconNearReticleBaseScale{1, 1, 1};
  int m_ctrlgrp = 0;
  bool m_fUpdateIconPositions = false;
};
