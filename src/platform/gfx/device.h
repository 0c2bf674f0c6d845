// Inside the package: the GPU side of images, the queue that batches draws, and the atlases
// for glyphs and path masks. One Device per window; it lives on the frame loop's thread, and
// the drawing calls of draw.h reach it through Device::Current().
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "foundation/error/error.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "platform/image/picture.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace tarvik::gfx::detail {

// Textures whose images were dropped, perhaps on another thread; the loop destroys them.
struct Graveyard {
  std::mutex mu;
  std::vector<SDL_Texture*> textures;
  void Bury(SDL_Texture* t) {
    std::lock_guard lock(mu);
    textures.push_back(t);
  }
};

// The pixels behind an image and all its sub-images.
struct Root : std::enable_shared_from_this<Root> {
  int width = 0;
  int height = 0;
  std::mutex mu;
  std::optional<image::Picture> pending;  // pixels still to upload
  // The window's own pixels where it shows its screen (see Device::PlaceWindow): drawn straight
  // into the window, with no texture of its own, so never sampled.
  bool window = false;

  // Loop thread only from here on.
  SDL_Texture* texture = nullptr;
  std::weak_ptr<Graveyard> grave;
  uint64_t generation = 0;  // changes whenever something is drawn onto the image
  struct Enlarged {
    int factor;
    uint64_t generation;
    SDL_Texture* texture;
  };
  std::vector<Enlarged> enlarged;  // nearest-enlarged copies for the crisp filter
  // The places and sizes at which the whole picture is drawn crisp, with a copy of it at that
  // size once it is drawn there unchanged (see Device::ScaledOf).
  struct Scaled {
    double fracX, fracY, width, height;  // where texel (0, 0) falls within a pixel, and the size
    // The picture's generation when it was last drawn here; with a texture, its pixels are of it.
    uint64_t generation;
    uint64_t usedAt;       // the last frame it was drawn from
    SDL_Texture* texture;  // null while the picture changes between draws
    int pixelsWide, pixelsHigh;
  };
  std::vector<Scaled> scaled;
  bool Current(const Scaled& copy) const { return copy.texture != nullptr && copy.generation == generation; }
  // Where the pixels can be had again (the picture's file, decoded anew), if anywhere.
  std::function<std::optional<image::Picture>()> source;
  uint64_t sourced = 0;  // the generation its texture had when filled from its pixels, if ever
  // A picture drawn only enlarged for a while keeps no texture of its own size: its pixels are
  // those of any current enlarged copy, taken back from it when needed. One that has a source
  // and is drawn only from a current copy at its drawn size for a while lets its own texture go
  // too, and makes it again from the source when it is needed.
  enum class Away : uint8_t { No, InEnlarged, InSource };
  Away away = Away::No;
  bool watched = false;    // among the device's roots that may come to be drawn only enlarged
  uint64_t ownUsedAt = 0;  // the last frame its own texture was asked for

  ~Root();
};

struct ImageRep {
  std::shared_ptr<Root> root;
  Rect bounds;
  uint64_t id = 0;
};

// What batches onto a window image draw into, in place of a texture: never a texture itself.
inline SDL_Texture* const kWindowTarget = reinterpret_cast<SDL_Texture*>(alignof(std::max_align_t));

// A quad's two triangles, its corners top-left, bottom-left, bottom-right, top-right.
inline constexpr uint32_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};

// Float colours of one vertex, before they are split into the 8-bit passes.
struct QueuedVertex {
  float x, y, u, v;  // target pixels; texture coordinates 0..1
  float r, g, b, a;
};

// A rectangle of an atlas texture (in its pixels).
struct AtlasSlot {
  Rect rect;
  bool placed = false;
};

// A shelf packer over one texture; reset when full. It may grow taller: what it placed stays.
class Atlas {
 public:
  Atlas(int width, int height) : width_(width), height_(height) {}
  std::optional<Rect> Place(int w, int h);
  void Reset() { x_ = y_ = shelf_ = 0; }
  void SetHeight(int height) { height_ = height; }
  // How far down the shelves placed since the last reset reach.
  int Used() const { return y_ + shelf_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  int x_ = 0, y_ = 0, shelf_ = 0;
};

class Device {
 public:
  static Result<std::unique_ptr<Device>> Create(SDL_Window* window, bool vsync);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  static Device* Current();
  // Makes this device the current one of the calling thread until the scope ends.
  class Scope {
   public:
    explicit Scope(Device* device);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Device* previous_;
  };

  SDL_Renderer* Renderer() const { return renderer_; }
  // The texture of an image's pixels, made and uploaded on first need; none for a window image.
  SDL_Texture* TextureOf(Root& root);
  // What drawing onto the image draws into: its texture, or the window for a window image.
  SDL_Texture* TargetOf(Root& root) { return root.window ? kWindowTarget : TextureOf(root); }
  // Where window images lie in the window's pixels from now on.
  void PlaceWindow(const Rect& at) { windowAt_ = at; }
  // Sends the last frame sent again, onto `into` in place of the window, when it drew into the
  // window and every texture it drew with or onto is still there; false otherwise. A screen that
  // stops being drawn into the window so keeps its last picture.
  bool ResendInto(Root& into);
  // The root's texture enlarged `factor` times with nearest sampling (for the crisp filter),
  // or null when that would be too large.
  SDL_Texture* EnlargedOf(Root& root, int factor);
  // The whole picture drawn crisp and upright onto the device rectangle (x0, y0)-(x1, y1), whose
  // scale is not whole: a copy of it at that size, holding the pixels that the enlarged copy
  // (`factor` times) would draw there, with the texture coordinates of the rectangle's corners,
  // to be drawn nearest. A large picture costs a fraction of its enlarged copy so; the copy is
  // made through a small enlarged block at a time. Null (draw from the enlarged copy) when the
  // picture is drawn whole at more than a few places or sizes at once.
  //
  // With `onto`, a picture drawn onto since it was last drawn at this place (a world view, drawn
  // anew every frame) keeps no copy: those blocks are drawn straight onto the target with the
  // blend and colour given, as its copy would be, and `drawn` comes back true. A picture drawn
  // there again unchanged gets its copy.
  struct Onto {
    Root* target = nullptr;
    Rect clip;
    Blend blend = Blend::SourceOver;
    ColorScale scale;
  };
  struct Prescaled {
    SDL_Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool drawn = false;
  };
  Prescaled ScaledOf(Root& root, double x0, double y0, double x1, double y1, int factor,
                     const Onto* onto = nullptr);

  // The state of one GPU call: what it draws onto, from which texture, how.
  struct BatchKey {
    Root* target = nullptr;  // compared only: the image may be dropped before the flush
    Rect clip;               // in the target's pixels
    SDL_Texture* texture = nullptr;
    Blend blend = Blend::SourceOver;
    bool linear = false;
    bool excess = false;  // a brightening pass (see Triangles)
    friend bool operator==(const BatchKey&, const BatchKey&) = default;
  };
  // One vertex in the form the GPU takes.
  struct GpuVertex {
    float x, y;       // target pixels
    ColorBytes rgba;  // premultiplied
    float u, v;       // texture coordinates 0..1
  };
  // Where the next vertices of the queued batch go. Vertex numbers of the room start at `first`.
  struct Room {
    GpuVertex* vertices = nullptr;
    int* indices = nullptr;
    int first = 0;
    explicit operator bool() const { return vertices != nullptr; }
  };
  // Makes room at the end of a batch of this key for the vertices and indices, sending the
  // queued batch first when its key differs or it is full. Valid until the next call that
  // queues or sends; empty when the target has no texture. All of it must be filled.
  Room Reserve(const BatchKey& key, size_t vertices, size_t indices) {
    Batch& b = batch_;
    // Thousands of quads a frame land here; the common case, more of the same batch with the
    // lists already long enough, stays a few comparisons.
    if (continues(key, vertices) && b.vertices + vertices <= b.vertexStore.size() &&
        b.indices + indices <= b.indexStore.size()) {
      const Room room{b.vertexStore.data() + b.vertices, b.indexStore.data() + b.indices,
                      static_cast<int>(b.vertices)};
      b.vertices += vertices;
      b.indices += indices;
      key.target->generation++;
      return room;
    }
    return reserveSlow(key, vertices, indices);
  }

  // Queues triangles onto the target (clipped to `clip`, in the root's pixels).
  void Triangles(Root& target, const Rect& clip, SDL_Texture* texture, Blend blend, bool linear,
                 std::span<const QueuedVertex> vertices, std::span<const uint32_t> indices);
  // One quad: corners top-left, bottom-left, bottom-right, top-right, with the texture
  // rectangle (u0, v0)-(u1, v1) and one colour factor.
  void Quad(Root& target, const Rect& clip, SDL_Texture* texture, Blend blend, bool linear,
            const std::array<PointF, 4>& corners, float u0, float v0, float u1, float v1,
            const ColorScale& k);
  // Sends everything queued.
  void Flush();
  // Sets a texture's filter, sending first the draws that SDL still holds (it would apply the
  // new filter to them too).
  void SetFilter(SDL_Texture* texture, bool linear);
  // Flushes, then destroys the textures of dropped images and forgets the frame's masks.
  void EndFrame();

  // Holding a frame. From HoldFrame on, batches are kept instead of sent, and SendFrame then
  // sends them, unless they repeat those of the last frame sent and nothing else reached the
  // GPU since (no upload, no new texture, no draw outside a held frame): every target then
  // already holds what the frame would draw, and SendFrame returns false, so that the caller
  // shows nothing new either. Anything that touches the GPU otherwise while a frame is held
  // (an upload, a new texture, a read) sends what was held first and the rest of the frame
  // goes out as drawn. `force` sends in any case (the window was exposed or resized).
  //
  // A frame that differs from the last one sent in a few small places only (a few moving
  // sprites over a still screen), all of whose batches draw onto one target that none of them
  // samples, is sent within those places alone: outside them every batch draws what it drew,
  // so the target already holds the frame there.
  void HoldFrame();
  bool SendFrame(bool force);
  // Frames that SendFrame sent, that it found repeated, and that it sent within their changes.
  uint64_t FramesSent() const { return framesSent_; }
  uint64_t FramesRepeated() const { return framesRepeated_; }
  uint64_t FramesSentWithin() const { return framesWithin_; }
  // The places where the last frame sent within its changes differed from the one before.
  std::span<const Rect> LastChanges() const { return changed_; }
  image::Picture Read(Root& root, const Rect& bounds);
  void Write(Root& root, const image::Picture& pixels);
  uint64_t Batches() const { return batches_; }
  // An empty list for one call's vertices, whose capacity lasts, so that drawing a warm frame
  // allocates nothing.
  std::vector<QueuedVertex>& ScratchVertices() {
    scratch_.clear();
    return scratch_;
  }
  uint64_t TrianglesDrawn() const { return triangles_; }
  double DriverSeconds() const { return driverSeconds_; }
  // The sizes of the textures this device made that live now, largest first.
  std::vector<std::pair<int, int>> LiveTextures() const;

  // A coverage mask (white, premultiplied) placed in the mask atlas for this frame; the
  // texture and the slot's texture coordinates come back. Masks too large get a texture of
  // their own that lives until the frame ends.
  struct Placed {
    SDL_Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  Placed PlaceMask(int w, int h, std::span<const uint8_t> alpha);

  struct GlyphKey {
    uint64_t font;
    uint32_t glyph;
    int64_t size;  // 1/64 pixel
    int32_t weight;
    int8_t subpixel;
    friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
  };
  // Every glyph of every line drawn is looked up here.
  struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
      uint64_t h = k.font * 0x9e3779b97f4a7c15ULL;
      for (const uint64_t part : {uint64_t{k.glyph}, static_cast<uint64_t>(k.size),
                                  static_cast<uint64_t>(static_cast<uint32_t>(k.weight)),
                                  static_cast<uint64_t>(static_cast<uint8_t>(k.subpixel))}) {
        h = (h ^ part) * 0x100000001b3ULL;
      }
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  struct GlyphEntry {
    Rect rect;  // in the glyph atlas; empty for blank glyphs
    int left = 0, top = 0;
  };
  // The glyph's place in the glyph atlas, rasterising it on first use through `make`; valid
  // until the next call.
  template <class Make>
  const GlyphEntry& Glyph(const GlyphKey& key, Make&& make);
  // The glyph atlas texture and its size, which grows as glyphs are added: read them after
  // Glyph.
  SDL_Texture* GlyphTexture() const { return glyphTexture_; }
  int GlyphAtlasWidth() const { return glyphAtlas_.Width(); }
  int GlyphAtlasHeight() const { return glyphAtlas_.Height(); }
  int MaskAtlasHeight() const { return maskAtlas_.Height(); }
  bool HoldsMaskAtlas() const { return maskTexture_ != nullptr; }

 private:
  Device() = default;
  bool uploadGlyph(int w, int h, std::span<const uint8_t> alpha, Rect& placed);
  SDL_Texture* makeTexture(int w, int h);
  void destroy(SDL_Texture* texture);
  bool owns(const Root& root) const {
    return !root.grave.owner_before(grave_) && !grave_.owner_before(root.grave);
  }
  // Draws `from` over the whole of `into` at once (nearest, copying): the way between a root's
  // own texture and an enlarged copy of it.
  void copyWhole(Root& root, SDL_Texture* from, SDL_Texture* into, int w, int h);
  // One upright quad from `from` (null: transparent) into `into`, replacing what is there, as a
  // batch of its own that does not count as drawing onto the root.
  void copyQuad(Root& root, SDL_Texture* from, SDL_Texture* into, const Rect& clip, float x0, float y0,
                float x1, float y1, float u0, float v0, float u1, float v1, bool linear);
  // Draws the copy at its size from the picture's own texture, or with `onto` what the copy
  // would draw there when its pixel (0, 0) lies at (left, top) of the target; false when it
  // could not.
  bool fillScaled(Root& root, SDL_Texture* own, const Root::Scaled& scaled, int factor, const Onto* onto,
                  int left, int top);
  // Blocks of a picture are enlarged one at a time into this, for its copies at their size. Each
  // block is two passes, the second waiting for the first (the software rasterisers take a whole
  // round of their threads for each), so the blocks are as large as a texture of about
  // kBlockWide x kBlockHigh pixels holds: a world view of 544 x 416 at twice is seven bands, not
  // twenty squares. A picture enlarged so much that fewer texels fit takes a larger texture.
  static constexpr int kBlockWide = 1280, kBlockHigh = 128;
  static constexpr int kLeastBlockWide = 128, kLeastBlockHigh = 16;  // texels
  static constexpr size_t kMostScaled = 2;                           // copies at their size for one picture
  SDL_Texture* blockTexture_ = nullptr;
  int blockWide_ = 0, blockHigh_ = 0;
  // Lets go of the own textures of pictures that were drawn only enlarged for a while, or only
  // from a current copy at their drawn size when they have a source.
  void dropUnenlarged();
  // Puts the root among those dropUnenlarged looks at, once.
  void watch(Root& root);
  static constexpr uint64_t kFramesOnlyEnlarged = 60;
  uint64_t frame_ = 0;
  std::vector<std::weak_ptr<Root>> enlargedRoots_;
  // Doubles an atlas's height (up to the largest) and gives its new texture, holding the old
  // one's pixels when `keep`; the old texture lives to the end of the frame. Null when the
  // atlas is as tall as it gets or no texture could be made.
  SDL_Texture* growAtlas(Atlas& atlas, SDL_Texture* old, bool keep);
  // Copies a texture unblended, unfiltered and unclipped into `area` of the current target.
  void copyPlain(SDL_Texture* from, const Rect& area);

  SDL_Renderer* renderer_ = nullptr;
  Rect windowAt_;  // where window images lie in the window
  // Makes the window the renderer's target, its viewport where window images lie.
  void targetWindow();
  std::unordered_map<SDL_Texture*, std::pair<int, int>> live_;  // every texture made, by size
  std::shared_ptr<Graveyard> grave_ = std::make_shared<Graveyard>();
  int maxTexture_ = 4096;
  void* attach_ = nullptr;  // the GL function that detaches a texture from its framebuffer, if any
  // Atlases start this tall and double up to their width as they fill: most screens use a
  // small part of one (the play screen's glyphs and masks take a few dozen rows), and each row
  // of the software renderer's texture costs 8 KiB.
  static constexpr int kAtlasFirstHeight = 64;
  // Masks up to this tall go into the mask atlas, which grows for them; taller ones take a
  // texture of their own for the frame.
  static constexpr int kTallestAtlasMask = 256;

  // A batch sent once it holds this many vertices, so that one GPU call stays a bounded copy.
  static constexpr size_t kMostBatchVertices = size_t{1} << 20;
  // The lists only grow, and their first `vertices` and `indices` entries are the batch: making
  // room is then a comparison, not a resize, for each of the thousands of quads of a frame.
  struct Batch {
    BatchKey key;
    SDL_Texture* into = nullptr;  // the target's texture, which outlives the frame in the graveyard
    std::vector<GpuVertex> vertexStore;
    std::vector<int> indexStore;
    size_t vertices = 0, indices = 0;
  };
  // Whether vertices of this key may join the queued batch.
  bool continues(const BatchKey& key, size_t vertices) const {
    const Batch& b = batch_;
    return b.key == key && b.into == (key.target->window ? kWindowTarget : key.target->texture) &&
           b.vertices + vertices <= kMostBatchVertices;
  }
  Room reserveSlow(const BatchKey& key, size_t vertices, size_t indices);
  void send(const BatchKey& key, SDL_Texture* into, const GpuVertex* vertices, size_t vertexCount,
            const int* indices, size_t indexCount);
  // Called before anything reaches the GPU other than a batch: sends a held frame's batches
  // first, and marks that the GPU changed since the last frame sent.
  void touch();

  // A frame's batches, one after the other in two long lists.
  struct HeldFrame {
    struct Entry {
      BatchKey key;
      SDL_Texture* into = nullptr;
      size_t vertices = 0, indices = 0;  // counts in the lists
      friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<Entry> batches;
    std::vector<GpuVertex> vertices;
    std::vector<int> indices;
    void Clear() {
      batches.clear();
      vertices.clear();
      indices.clear();
    }
    bool Repeats(const HeldFrame& other) const;
  };
  void sendHeld();
  // Where held_ differs from sent_, as rectangles of their target's pixels in changed_; false
  // when the two cannot be told apart that way or differ over most of the target.
  bool changedSinceSent();
  // Sends what held_ draws within changed_: each batch with its clip cut to each rectangle, and
  // only its triangles that reach it.
  void sendHeldWithin();
  // The pixels within the clip that a triangle of a batch's vertices (three indices into them)
  // may reach; the whole clip when an index or a coordinate is out of bounds.
  static Rect Reach(const GpuVertex* vertices, size_t count, const int* triangle, const Rect& clip);
  // The changes are found on tiles of this side, and at most this many rectangles of them (or
  // this share of the target, in tenths) are drawn: past that the frame is sent whole. Each
  // rectangle sends again every batch that reaches it.
  static constexpr int kChangeTile = 32;
  static constexpr size_t kMostChanges = 24;
  static constexpr int kMostChangedTenths = 6;
  std::vector<uint8_t> changedTiles_;
  std::vector<Rect> changed_;
  std::vector<Rect> batchReach_;  // what each batch of held_ may reach, while it is sent within
  std::vector<int> within_;       // the indices of one batch's triangles that reach a rectangle
  uint64_t framesWithin_ = 0;
  HeldFrame held_, sent_;
  bool framing_ = false;    // between HoldFrame and SendFrame
  bool holding_ = false;    // and nothing has touched the GPU since HoldFrame
  bool sentValid_ = false;  // sent_ is the whole last frame sent
  bool touched_ = true;     // the GPU changed outside of the held frames since sent_
  uint64_t framesSent_ = 0, framesRepeated_ = 0;
  void append(const BatchKey& key, std::span<const QueuedVertex> vertices, std::span<const uint32_t> indices,
              int pass);
  Batch batch_;
  uint64_t batches_ = 0;
  uint64_t triangles_ = 0;
  double driverSeconds_ = 0;

  SDL_Texture* glyphTexture_ = nullptr;
  Atlas glyphAtlas_{2048, kAtlasFirstHeight};
  std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> glyphs_;
  // In front of the map, one slot for each hash: a line's glyphs are found without walking the
  // map's scattered nodes. Emptied with the map when the atlas starts again.
  struct GlyphSlot {
    GlyphKey key{};
    GlyphEntry entry;
    bool used = false;
  };
  std::array<GlyphSlot, 2048> glyphSlots_{};

  SDL_Texture* maskTexture_ = nullptr;
  Atlas maskAtlas_{2048, kAtlasFirstHeight};
  // The mask atlas holds one frame's masks only: once a run of frames has needed at most half of
  // a grown one (a busy screen left for a quiet one), it halves; at its first height, once a run
  // of frames has needed none, it goes.
  static constexpr int kQuietFramesToShrink = 120;
  int maskUsed_ = 0;   // the most of its height this frame's masks took
  int maskQuiet_ = 0;  // frames in a row that took at most half of it
  void shrinkMaskAtlas();
  std::vector<SDL_Texture*> frameTextures_;
  std::vector<QueuedVertex> scratch_;
};

template <class Make>
const Device::GlyphEntry& Device::Glyph(const GlyphKey& key, Make&& make) {
  GlyphSlot& slot = glyphSlots_[GlyphKeyHash{}(key) % glyphSlots_.size()];
  if (slot.used && slot.key == key) return slot.entry;
  auto it = glyphs_.find(key);
  if (it == glyphs_.end()) {
    auto mask = make();  // font::GlyphMask
    GlyphEntry entry{{}, mask.Left, mask.Top};
    if (mask.Width > 0 && mask.Height > 0) {
      if (!uploadGlyph(mask.Width, mask.Height, mask.Alpha, entry.rect)) entry.rect = {};
    }
    it = glyphs_.emplace(key, entry).first;
  }
  slot = {key, it->second, true};
  return slot.entry;
}

}  // namespace tarvik::gfx::detail
