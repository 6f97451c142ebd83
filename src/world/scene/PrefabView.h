#pragma once
// An interface picture that shows a live object template through its own camera: each view
// films its own copy far from the world, into a render texture sized to its rectangle.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class Camera;
class GameObject;
class RawImage;
class Texture;
}  // namespace engine

class PrefabView : public engine::Component {
 public:
  static constexpr float BASE_X = 10000, DX_PER_PVIEW = 1000, BASE_Z = 1000, DZ_PER_PVIEW = 1000, CAMERA_Z = -100;

  engine::TemplateHandle cameraPrefab, objectPrefab;
  engine::Ref<engine::RawImage> imageTarget;
  engine::Vec3 cameraOffset{0, 0, -100};
  engine::Ref<engine::Camera> m_cam;
  engine::Ref<engine::GameObject> m_gobj;
  std::shared_ptr<engine::Texture> m_texrend;

  static inline std::vector<PrefabView*> s_aryPview;

  engine::GameObject* prefabInstance() const { return m_gobj.get(); }

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void UpdateTexture();
};
