#pragma once
// A canvas draws the interface objects under it in render pixels (x right, y up from the
// bottom-left corner). A root canvas takes the render size as its rectangle each update. A nested
// canvas draws with its root unless it overrides sorting: then it draws as its own layer, sorted
// with the others by sorting layer and order (so a popup list can lie on top of everything).
// Within one canvas, objects draw in hierarchy order (later siblings on top). CanvasGroup lives
// here too: it multiplies opacity down the tree and carries the interactable and blocks-pointer
// flags.

#include <string>
#include <vector>

#include "engine/Rect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/SortingTarget.h"

namespace engine {

class Camera;
class Graphic;
class Renderer;
class RectTransform;

class Canvas : public Component, public SortingTarget {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  bool overrideSorting = false;
  int sortingOrder = 0;
  int sortingLayerID = 0;  // a sorting layer's id: its place in the back-to-front order
  float scaleFactor = 1.0f;
  float referencePixelsPerUnit = 100.0f;
  float planeDistance = 100.0f;
  Ref<Camera> worldCamera;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The sort key drawn with: its own when root or overriding, else its parent canvas's.
  int effectiveSortingOrder();
  int effectiveSortingLayer();

  // The pixel size root canvases take: as set, else the screen's.
  static void SetRenderSize(int width, int height);
  static void ClearRenderSize();
  static Vec2 renderSize();

  // The whole-canvas update: sizes root canvases, then runs every pending layout rebuild.
  static void ForceUpdateCanvases();
  // Enabled canvases on active objects, in enable order.
  static const std::vector<Canvas*>& allCanvases();

  // Placement among the world's renderers by depth sorters.
  void SetSortingLayerName(const std::string& name) override;
  void SetSortingOrder(int order) override { sortingOrder = order; }

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  ~Canvas() override;

 private:
  void FitToScreen();
};

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Products up the tree from an object (groups of inactive parents count, disabled groups do not).
  static float AlphaOf(const GameObject& go);
  static bool InteractableOf(const GameObject& go);
  static bool BlocksRaycastsOf(const GameObject& go);

  void Reflect(Reflector& r) override;
};

// One graphic as drawn this frame, with what its canvas groups and masks give it.
struct UIDrawItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  float alpha = 1;
  bool blocksRaycasts = true;
  bool clipped = false;
  Rect clip;  // canvas pixels, when clipped
};

// Draws and hit-tests the interface.
class UISystem {
 public:
  // Every graphic under every screen canvas, in draw order (first drawn first). Canvases placed
  // in the world are not in it: cameras draw them.
  static std::vector<UIDrawItem> BuildDrawList();
  // Queues the graphics of the world-space canvases on the layers of the mask as world items,
  // so that a camera draws them in perspective, sorted with the world's renderers.
  static void SubmitWorldCanvases(Renderer& renderer, unsigned layerMask);
  // Updates the canvases and draws them into the renderer's current target. With `from`, a
  // graphic that hides everything drawn before it (an opaque full-screen cover), drawing starts
  // at that graphic; when it is not in the draw list, everything is drawn.
  static void Render(Renderer& renderer, const Graphic* from = nullptr);
  // Joins the running engine: draws after the cameras in each frame's render stage, and runs
  // the event system after input. Done once, by the first canvas enabled.
  static void EnsureAttached();
  // When set, the render stage leaves the interface to whoever composes the frame.
  static void SetDrawnByOwner(bool byOwner);
  // Detaches and forgets everything (tests).
  static void Reset();
  struct Stats {
    int graphics = 0;
    int triangles = 0;
  };
  static Stats lastStats();
};

// Clips drawing (and hits) of the graphics below it to its rectangle.
class RectMask2D : public Component {
 public:
  void Reflect(Reflector& r) override;
};

}  // namespace engine
