#pragma once
// The renderer over SDL's 2D renderer. It draws into the screen or a render target, either
// directly (pictures, triangles and rectangles in pixels) or as the world: sprites, quads and
// meshes placed in 3D are queued during the frame, then sorted by sorting layer, sorting order
// and distance (far first), projected through a camera on the CPU and drawn back to front.
// Only the standard blend modes are used, so the software renderer draws the same picture.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldProjector.h"

struct SDL_Vertex;
struct SDL_Texture;

namespace engine {

class Engine;
struct RendererToken;

enum class BlendMode { None, Blend, Add, Modulate };

struct RenderStats {
  int items = 0;      // world items drawn
  int triangles = 0;  // triangles sent to SDL
  int batches = 0;    // SDL geometry calls
};

class Renderer {
 public:
  struct Native;  // SDL side

  // Draws with the engine's SDL renderer (accelerated, or software when headless).
  explicit Renderer(Engine& engine);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // A software renderer drawing into a picture of its own, with no window: for tests and tools.
  static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);

  // The renderer in use; set by the latest construction, cleared by its destruction.
  static Renderer* instance;

  bool isValid() const;
  bool isSoftware() const;
  // Puts a picture on this renderer now, when it is not there yet, so that its first draw does not
  // have to (a load can do it while nothing is shown).
  void Prepare(Texture& texture);
  // Makes the software renderer's processor copy of a target like this one (its size and pixel
  // format), so that the first span drawing into it does not; false when there was nothing to make.
  bool PrepareSpanLayers(Texture& target);
  // Makes the layer that DarkenTarget and MultiplyTarget read a target like this one back into
  // (software renderer only), so that the first fade or multiply over it does not; false when
  // there was nothing to make.
  bool PrepareReadBackLayer(Texture& target);
  // Pictures this renderer has made so far: render textures, streaming pictures and its own
  // layers (not the pictures put on it from images).
  std::int64_t picturesMade() const;

  // --- Targets -------------------------------------------------------------------------------
  // A render target of the given pixel size, cleared to transparent; none when it cannot be made.
  // An opaque target keeps no alpha (every pixel counts as fully opaque, cleared to black): the
  // software renderer blends such a picture at an opacity several times faster.
  std::shared_ptr<Texture> CreateRenderTexture(int width, int height, const std::string& name, bool opaque = false);
  // Draw into the target from now on; none means the screen (or the offscreen picture).
  bool SetRenderTarget(std::shared_ptr<Texture> target);
  const std::shared_ptr<Texture>& renderTarget() const { return m_target; }
  // Pixel size of what is drawn into now.
  int outputWidth() const;
  int outputHeight() const;
  void Clear(Color color);
  // Reads back a pixel of the current target (x from the left, y from the top).
  Pixel ReadPixel(int x, int y);
  // Reads a whole render texture of this renderer into `out` as rows of 0xAARRGGBB from the top;
  // false, leaving `out` empty, when it cannot.
  bool ReadTexturePixels(Texture& target, std::vector<std::uint32_t>& out);
  // The same into rows `pitch` pixels apart (room for the whole texture); false when it cannot.
  bool ReadTexturePixels(Texture& target, std::uint32_t* rows, int pitch);
  // Multiplies the colour of every pixel of what is drawn into now by a picture of factors
  // (0x..RRGGBB rows from the top, 255 keeping a channel) stretched over the whole of it, nearest
  // factor, alpha untouched: the pixels a modulate copy of that picture gives. Software renderer
  // only, where it is done on the processor (read back, multiplied, put back with one plain copy),
  // several times faster than the renderer's own modulate copy. False, drawing nothing, on other
  // renderers or when it cannot.
  bool MultiplyTarget(const std::uint32_t* factors, int width, int height);
  // Darkens every pixel of the render target drawn into now exactly as a black rectangle over all
  // of it, blended at opacity alpha/255, does (each byte times 255 - alpha over 255, rounded down,
  // alpha then raised by alpha). Software renderer and targets with alpha only, on the processor
  // like MultiplyTarget; false, drawing nothing, otherwise.
  bool DarkenTarget(std::uint8_t alpha);
  // A picture of the given pixel size whose pixels the processor writes (see WriteTexturePixels),
  // drawn like any other picture; none when it cannot be made.
  std::shared_ptr<Texture> CreateStreamingTexture(int width, int height, const std::string& name);
  // Lets `write` replace every pixel of such a picture: rows of 0xAARRGGBB from the top, `pitch`
  // pixels apart. False, calling nothing, when the picture is not one of this renderer's.
  bool WriteTexturePixels(Texture& texture, const std::function<void(std::uint32_t* rows, int pitch)>& write);
  // Writes the whole current target as a PNG file; false (and a log line) when it cannot.
  bool SavePng(const std::string& path);
  void Present();

  // --- Direct drawing, in pixels of the current target from its top-left corner ---------------
  // src in texture pixels from the texture's top-left corner; an empty src means the whole texture.
  void DrawTexture(Texture& texture, Rect src, Rect dst, Color tint = render::kWhite,
                   BlendMode blend = BlendMode::Blend);
  // Triangles of three vertices each; a none texture fills with the vertex colours.
  void DrawTriangles(Texture* texture, const std::vector<ScreenVertex>& vertices, BlendMode blend = BlendMode::Blend);
  // Indexed triangles.
  void DrawGeometry(Texture* texture, const std::vector<ScreenVertex>& vertices, const std::vector<int>& indices,
                    BlendMode blend = BlendMode::Blend);
  void FillRect(Rect rect, Color color, BlendMode blend = BlendMode::Blend);

  // --- The world -------------------------------------------------------------------------------
  struct WorldItem {
    std::shared_ptr<Texture> texture;  // none: filled with the vertex colours
    BlendMode blend = BlendMode::Blend;
    int sortingLayer = 0;  // SortingLayer id
    int sortingOrder = 0;
    Vec3 sortPoint;        // the world point whose distance breaks ties (far first)
    std::vector<WorldVertex> vertices;
    std::vector<int> indices;
  };

  // A sprite on the z = 0 plane of localToWorld, tinted, optionally mirrored about its pivot.
  void SubmitSprite(const Sprite& sprite, const Mat4& localToWorld, Color color, int sortingLayer, int sortingOrder,
                    bool flipX = false, bool flipY = false, BlendMode blend = BlendMode::Blend);
  // A quad with its corners in order around its edge, in world space.
  void SubmitQuad(const WorldVertex corners[4], std::shared_ptr<Texture> texture, int sortingLayer, int sortingOrder,
                  BlendMode blend = BlendMode::Blend);
  // A mesh placed by localToWorld and tinted.
  void SubmitMesh(const Mesh& mesh, const Mat4& localToWorld, std::shared_ptr<Texture> texture, Color color,
                  int sortingLayer, int sortingOrder, BlendMode blend = BlendMode::Blend);
  void Submit(WorldItem item);
  std::size_t queuedItems() const { return m_queue.size(); }
  // Triangles drawn on the processor instead of by SDL so far (of one colour, opaque or blended,
  // into a render target of the software renderer).
  std::size_t spanTriangles() const { return m_spanTriangles; }
  void ClearQueue() { m_queue.clear(); }

  // Draws the queued world into the current target through the camera and empties the queue.
  // The camera's pixel size should match the target's.
  RenderStats RenderWorld(const CameraView& camera);

 private:
  Renderer() = default;
  void FlushBatch(Texture* texture, BlendMode blend, std::vector<ScreenVertex>& batch, RenderStats& stats);
  void DrawGeometryNow(Texture* texture, const std::vector<ScreenVertex>& vertices, const std::vector<int>& indices,
                       BlendMode blend);
  bool DrawSpans(Texture& texture, const SDL_Vertex* vertices, std::size_t count, bool blended);
  // Attaches the processor's copy of the current target (see Renderer.cpp); false when it cannot.
  bool AttachShadow();
  // Puts the shadow's drawing on its target and lets go of it, before SDL reads or draws the
  // target by other ways.
  void SettleShadow();
  // The streaming layer the processor passes read the whole target into, in its pixel format.
  SDL_Texture* ReadBackLayer(int width, int height, bool opaque);
  // A new SDL texture of this renderer wrapped as our picture (counted in picturesMade); none
  // when SDL cannot make it.
  std::shared_ptr<Texture> MakePicture(std::uint32_t format, int access, int width, int height,
                                       const std::string& name, bool opaque);

  std::unique_ptr<Native> m_native;
  std::shared_ptr<RendererToken> m_token;
  std::shared_ptr<Texture> m_target;
  std::shared_ptr<Texture> m_white;  // for untextured drawing
  std::vector<WorldItem> m_queue;
  std::vector<ScreenVertex> m_scratch;
  std::size_t m_spanTriangles = 0;
  // What DarkenTarget and MultiplyTarget put back, of the target's size: one for targets with
  // alpha, one for opaque ones, so that passes over both kinds do not make them again in turn.
  std::shared_ptr<Texture> m_readBackLayers[2];
  std::int64_t m_cPicturesMade = 0;
};

}  // namespace engine
