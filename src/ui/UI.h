#pragma once
// The root of the game's interface: the one canvas under which menu screens, modal boxes, speech
// bubbles and the gameplay tray are placed, with its three named parents. The screen services of
// the application states place their screens here.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class UI : public engine::Component {
 public:
  // Sprite names of the corner decorations that dialog frames choose from.
  std::vector<std::string> dialogCorners;
  engine::Ref<engine::Transform> speechBubble;
  engine::Ref<engine::Transform> worldTray;
  engine::Ref<engine::Transform> dialog;

  static inline UI* instance = nullptr;

  // The root's own transform and its parents; none without a live root.
  static engine::Transform* uiParent();
  static engine::Transform* speechBubbleParent();
  static engine::Transform* worldTrayParent();
  static engine::Transform* dialogParent();

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~UI() override;
};

// Installs the screen services that place screens under the live root (none: at the top).
void InstallScreenServices();
