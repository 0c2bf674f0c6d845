#include "platform/gfx/device.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

namespace tarvik::gfx::detail {
namespace {

thread_local Device* current = nullptr;

// A steady clock in seconds, for telling the driver's share of drawing from ours.
double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SDL_BlendMode custom(SDL_BlendFactor src, SDL_BlendFactor dst, SDL_BlendFactor srcAlpha,
                     SDL_BlendFactor dstAlpha) {
  return SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, srcAlpha, dstAlpha,
                                    SDL_BLENDOPERATION_ADD);
}

// Every blend works on premultiplied colours.
SDL_BlendMode sdlBlend(Blend blend) {
  switch (blend) {
    case Blend::SourceOver:
      return custom(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDFACTOR_ONE,
                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
    case Blend::Additive:
      return custom(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE);
    case Blend::DestinationOut:
      return custom(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDFACTOR_ZERO,
                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
    case Blend::DestinationIn:
      return custom(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ZERO,
                    SDL_BLENDFACTOR_SRC_ALPHA);
    case Blend::Copy:
      return custom(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO);
  }
  return SDL_BLENDMODE_NONE;
}

// The brightening pass of a colour scale above 1: adds colour, leaves alpha alone.
SDL_BlendMode excessBlend() {
  return custom(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
}

// SDL applies a texture's filter at once, not with the draws already queued: changing it must
// first send those, or they would be drawn with the new filter.
void setFilter(SDL_Renderer* renderer, SDL_Texture* texture, SDL_ScaleMode mode) {
  SDL_ScaleMode now;
  if (SDL_GetTextureScaleMode(texture, &now) == 0 && now == mode) return;
  SDL_RenderFlush(renderer);
  SDL_SetTextureScaleMode(texture, mode);
}

// Whether the renderer can blend premultiplied colours (the software renderer cannot).
bool blendsCustom(SDL_Renderer* renderer) {
  SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 1, 1);
  if (probe == nullptr) return false;
  bool ok = true;
  for (Blend b : {Blend::SourceOver, Blend::DestinationIn, Blend::DestinationOut}) {
    ok = ok && SDL_SetTextureBlendMode(probe, sdlBlend(b)) == 0;
  }
  ok = ok && SDL_SetRenderDrawBlendMode(renderer, sdlBlend(Blend::Copy)) == 0;
  SDL_DestroyTexture(probe);
  return ok;
}

// glFramebufferTexture2D, through which both of SDL's GL renderers draw onto a texture.
using AttachTexture = void (*)(unsigned target, unsigned attachment, unsigned textarget, unsigned texture,
                               int level);
constexpr unsigned kGlFramebuffer = 0x8D40, kGlColorAttachment0 = 0x8CE0, kGlTexture2D = 0x0DE1;

// The detaching function when the renderer draws onto textures through GL framebuffers.
void* attachFunction(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return nullptr;
  const std::string_view name = info.name;
  if (name == "opengl") return SDL_GL_GetProcAddress("glFramebufferTexture2DEXT");
  if (name == "opengles2") return SDL_GL_GetProcAddress("glFramebufferTexture2D");
  return nullptr;
}

}  // namespace

Root::~Root() {
  auto g = grave.lock();
  if (!g) return;  // the renderer is gone, and its textures with it
  if (texture) g->Bury(texture);
  for (auto& e : enlarged) g->Bury(e.texture);
  for (auto& e : scaled) {
    if (e.texture) g->Bury(e.texture);
  }
}

std::optional<Rect> Atlas::Place(int w, int h) {
  if (w > width_ || h > height_) return std::nullopt;
  if (x_ + w > width_) {
    y_ += shelf_;
    x_ = 0;
    shelf_ = 0;
  }
  if (y_ + h > height_) return std::nullopt;
  Rect r = Rect::Sized(x_, y_, w, h);
  x_ += w + 1;  // a blank texel between neighbours keeps linear sampling from bleeding
  shelf_ = std::max(shelf_, h + 1);
  return r;
}

Result<std::unique_ptr<Device>> Device::Create(SDL_Window* window, bool vsync) {
  std::unique_ptr<Device> device(new Device());
  const Uint32 flags =
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  const int drivers = SDL_GetNumRenderDrivers();
  for (int i = -1; i < drivers && device->renderer_ == nullptr; ++i) {
    if (i >= 0) {
      SDL_RendererInfo info;
      if (SDL_GetRenderDriverInfo(i, &info) != 0 || std::string_view(info.name) == "software") {
        continue;
      }
    }
    SDL_Renderer* r = SDL_CreateRenderer(window, i, flags);
    if (r == nullptr) continue;
    if (blendsCustom(r)) {
      device->renderer_ = r;
    } else {
      SDL_DestroyRenderer(r);
    }
  }
  if (device->renderer_ == nullptr) {
    return Fail("gfx: no renderer here can blend premultiplied colours ({})", SDL_GetError());
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(device->renderer_, &info);
  device->maxTexture_ = std::max(1024, std::min(info.max_texture_width, info.max_texture_height));
  device->attach_ = attachFunction(device->renderer_);
  device->glyphAtlas_ = Atlas(std::min(2048, device->maxTexture_), kAtlasFirstHeight);
  device->maskAtlas_ = device->glyphAtlas_;
  device->glyphTexture_ = device->makeTexture(device->glyphAtlas_.Width(), device->glyphAtlas_.Height());
  // The mask atlas is made on the first mask: many screens never fill a path.
  if (!device->glyphTexture_) {
    return Fail("gfx: cannot make the atlas textures: {}", SDL_GetError());
  }
  return device;
}

Device::~Device() {
  if (current == this) current = nullptr;
  // Destroying the renderer releases every texture it made; images that outlive the device
  // find their graveyard gone and release nothing.
  grave_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

Device* Device::Current() { return current; }
Device::Scope::Scope(Device* device) : previous_(current) { current = device; }
Device::Scope::~Scope() { current = previous_; }

SDL_Texture* Device::makeTexture(int w, int h) {
  touch();
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                     std::max(w, 1), std::max(h, 1));
  if (t == nullptr) return nullptr;
  live_.emplace(t, std::pair{std::max(w, 1), std::max(h, 1)});
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, t);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, previous);
  return t;
}

void Device::copyPlain(SDL_Texture* from, const Rect& area) {
  const SDL_Rect to{area.X0, area.Y0, area.Width(), area.Height()};
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
  setFilter(renderer_, from, SDL_ScaleModeNearest);
  SDL_SetTextureColorMod(from, 255, 255, 255);
  SDL_SetTextureAlphaMod(from, 255);
  SDL_RenderCopy(renderer_, from, nullptr, &to);
}

SDL_Texture* Device::growAtlas(Atlas& atlas, SDL_Texture* old, bool keep) {
  const int before = atlas.Height(), most = std::min(atlas.Width(), maxTexture_);
  if (before >= most) return nullptr;
  Flush();
  SDL_Texture* t = makeTexture(atlas.Width(), std::min(2 * before, most));
  if (t == nullptr) return nullptr;
  atlas.SetHeight(std::min(2 * before, most));
  if (keep) {
    SDL_SetRenderTarget(renderer_, t);
    copyPlain(old, Rect::Sized(0, 0, atlas.Width(), before));
  }
  if (old) grave_->Bury(old);
  return t;
}

SDL_Texture* Device::TextureOf(Root& root) {
  if (root.window) return nullptr;
  // Asked for every batch: the common answer costs no lock and no reference count. The pixels
  // to upload come only with a new image, so a texture made and filled stays so.
  if (root.texture != nullptr) {
    if (owns(root)) {
      root.ownUsedAt = frame_;
      return root.texture;
    }
    // Made by a device that is gone (or another one): its texture is not ours to use.
    root.texture = nullptr;
    root.enlarged.clear();
    root.scaled.clear();
    root.away = Root::Away::No;
  } else if ((!root.enlarged.empty() || !root.scaled.empty()) && !owns(root)) {
    root.enlarged.clear();
    root.scaled.clear();
    root.away = Root::Away::No;
  }
  Flush();
  root.texture = makeTexture(root.width, root.height);
  if (root.texture == nullptr) return nullptr;
  root.grave = grave_;
  root.ownUsedAt = frame_;
  const Root::Away away = std::exchange(root.away, Root::Away::No);
  if (away == Root::Away::InEnlarged) {
    auto it = std::find_if(root.enlarged.begin(), root.enlarged.end(),
                           [&](const Root::Enlarged& e) { return e.generation == root.generation; });
    if (it != root.enlarged.end()) {
      copyWhole(root, it->texture, root.texture, root.width, root.height);
      return root.texture;
    }
  }
  std::optional<image::Picture> upload;
  bool again = false;  // the same pixels as before the texture was let go: its copies hold
  if (away == Root::Away::InSource) {
    again = true;
    if (root.source) upload = root.source();
    // Drawn only from its copies again for a while, it lets the texture go again.
    watch(root);
  } else {
    std::lock_guard lock(root.mu);
    upload.swap(root.pending);
  }
  if (upload && again && (upload->Width() != root.width || upload->Height() != root.height)) upload.reset();
  if (upload && !upload->Empty()) {
    Flush();
    const Rect& b = upload->Bounds();
    SDL_Rect area{0, 0, b.Width(), b.Height()};
    SDL_UpdateTexture(root.texture, &area, upload->Row(b.Y0).data(), b.Width() * 4);
    if (!again) root.sourced = ++root.generation;
  } else if (again) {
    // The source is gone: the picture is blank from now on, and its copies are made again.
    ++root.generation;
  }
  return root.texture;
}

void Device::Quad(Root& target, const Rect& clip, SDL_Texture* texture, Blend blend, bool linear,
                  const std::array<PointF, 4>& corners, float u0, float v0, float u1, float v1,
                  const ColorScale& k) {
  if (clip.Empty()) return;
  const bool brightens =
      (blend == Blend::SourceOver || blend == Blend::Additive) && std::max({k.R, k.G, k.B}) > 1;
  if (!brightens) {
    // Every glyph and picture comes here: without brightening passes the quad goes straight
    // into the batch, as Triangles would put it there.
    const Room room = Reserve({&target, clip, texture, blend, linear, false}, 4, 6);
    if (!room) return;
    const ColorBytes c = ColorBytes::Of(k.R, k.G, k.B, k.A);
    const float u[4] = {u0, u0, u1, u1}, v[4] = {v0, v1, v1, v0};
    for (size_t i = 0; i < 4; ++i) {
      room.vertices[i] = {static_cast<float>(corners[i].X), static_cast<float>(corners[i].Y), c, u[i], v[i]};
    }
    for (size_t i = 0; i < 6; ++i) room.indices[i] = room.first + static_cast<int>(kQuadIndices[i]);
    return;
  }
  const QueuedVertex v[4] = {
      {static_cast<float>(corners[0].X), static_cast<float>(corners[0].Y), u0, v0, k.R, k.G, k.B, k.A},
      {static_cast<float>(corners[1].X), static_cast<float>(corners[1].Y), u0, v1, k.R, k.G, k.B, k.A},
      {static_cast<float>(corners[2].X), static_cast<float>(corners[2].Y), u1, v1, k.R, k.G, k.B, k.A},
      {static_cast<float>(corners[3].X), static_cast<float>(corners[3].Y), u1, v0, k.R, k.G, k.B, k.A}};
  Triangles(target, clip, texture, blend, linear, v, kQuadIndices);
}

void Device::Triangles(Root& target, const Rect& clip, SDL_Texture* texture, Blend blend, bool linear,
                       std::span<const QueuedVertex> vertices, std::span<const uint32_t> indices) {
  if (clip.Empty() || vertices.empty() || indices.empty()) return;
  BatchKey key{&target, clip, texture, blend, linear, false};
  append(key, vertices, indices, 0);
  if (blend != Blend::SourceOver && blend != Blend::Additive) return;
  // SDL's vertex colours stop at 1: what lies above is added in further passes.
  float most = 1;
  for (const QueuedVertex& v : vertices) most = std::max({most, v.r, v.g, v.b});
  key.excess = true;
  for (int pass = 1; most > static_cast<float>(pass); ++pass) append(key, vertices, indices, pass);
}

Device::Room Device::reserveSlow(const BatchKey& key, size_t vertices, size_t indices) {
  Batch& b = batch_;
  if (!continues(key, vertices)) {
    Flush();
    b.into = TargetOf(*key.target);
    if (b.into == nullptr) return {};
    b.key = key;
  }
  const size_t first = b.vertices, firstIndex = b.indices;
  b.vertices += vertices;
  b.indices += indices;
  if (b.vertices > b.vertexStore.size()) b.vertexStore.resize(std::max(b.vertices, 2 * b.vertexStore.size()));
  if (b.indices > b.indexStore.size()) b.indexStore.resize(std::max(b.indices, 2 * b.indexStore.size()));
  key.target->generation++;
  return {b.vertexStore.data() + first, b.indexStore.data() + firstIndex, static_cast<int>(first)};
}

void Device::append(const BatchKey& key, std::span<const QueuedVertex> vertices,
                    std::span<const uint32_t> indices, int pass) {
  const size_t valid = static_cast<size_t>(
      std::count_if(indices.begin(), indices.end(), [&](uint32_t i) { return i < vertices.size(); }));
  const Room room = Reserve(key, vertices.size(), valid);
  if (!room) return;
  const float shift = static_cast<float>(pass);
  GpuVertex* out = room.vertices;
  for (const QueuedVertex& v : vertices) {
    if (key.excess) {
      *out++ = {v.x, v.y, {ByteOf(v.r - shift), ByteOf(v.g - shift), ByteOf(v.b - shift), 255}, v.u, v.v};
    } else {
      *out++ = {v.x, v.y, ColorBytes::Of(v.r, v.g, v.b, v.a), v.u, v.v};
    }
  }
  int* index = room.indices;
  for (uint32_t i : indices) {
    if (i < vertices.size()) *index++ = room.first + static_cast<int>(i);
  }
}

void Device::Flush() {
  Batch& b = batch_;
  if (b.key.target == nullptr || b.indices == 0) {
    b.key.target = nullptr;
    return;
  }
  if (b.into != nullptr) {
    if (framing_) {
      HeldFrame& f = held_;
      f.batches.push_back({b.key, b.into, b.vertices, b.indices});
      f.vertices.insert(f.vertices.end(), b.vertexStore.begin(), b.vertexStore.begin() + b.vertices);
      f.indices.insert(f.indices.end(), b.indexStore.begin(), b.indexStore.begin() + b.indices);
    }
    if (!holding_) {
      touched_ = touched_ || !framing_;
      send(b.key, b.into, b.vertexStore.data(), b.vertices, b.indexStore.data(), b.indices);
    }
  }
  b.key.target = nullptr;
  b.vertices = 0;
  b.indices = 0;
}

void Device::send(const BatchKey& key, SDL_Texture* into, const GpuVertex* vertices, size_t vertexCount,
                  const int* indices, size_t indexCount) {
  const double start = nowSeconds();
  if (into == kWindowTarget) {
    targetWindow();
  } else {
    SDL_SetRenderTarget(renderer_, into);
  }
  const Rect& c = key.clip;
  SDL_Rect clip{c.X0, c.Y0, c.Width(), c.Height()};
  SDL_RenderSetClipRect(renderer_, &clip);
  const SDL_BlendMode mode = key.excess ? excessBlend() : sdlBlend(key.blend);
  if (SDL_Texture* texture = key.texture) {
    SDL_SetTextureBlendMode(texture, mode);
    setFilter(renderer_, texture, key.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, mode);
  }
  ++batches_;
  triangles_ += indexCount / 3;
  constexpr int kStride = sizeof(GpuVertex);
  SDL_RenderGeometryRaw(renderer_, key.texture, &vertices->x, kStride,
                        reinterpret_cast<const SDL_Color*>(&vertices->rgba), kStride, &vertices->u, kStride,
                        static_cast<int>(vertexCount), indices, static_cast<int>(indexCount), sizeof(int));
  driverSeconds_ += nowSeconds() - start;
}

bool Device::HeldFrame::Repeats(const HeldFrame& other) const {
  // Vertices are compared as bytes: a frame equal bit for bit draws the same pixels.
  static_assert(sizeof(GpuVertex) == 5 * sizeof(float));
  return batches == other.batches && vertices.size() == other.vertices.size() && indices == other.indices &&
         std::memcmp(vertices.data(), other.vertices.data(), vertices.size() * sizeof(GpuVertex)) == 0;
}

void Device::sendHeld() {
  const GpuVertex* v = held_.vertices.data();
  const int* i = held_.indices.data();
  for (const HeldFrame::Entry& e : held_.batches) {
    send(e.key, e.into, v, e.vertices, i, e.indices);
    v += e.vertices;
    i += e.indices;
  }
}

void Device::touch() {
  touched_ = true;
  if (!holding_) return;
  // The rest of the frame goes out as drawn, after what it held so far; its batches are still
  // noted, so that the next frame can be compared with this one.
  holding_ = false;
  sendHeld();
}

void Device::HoldFrame() {
  Flush();
  held_.Clear();
  framing_ = holding_ = true;
}

bool Device::SendFrame(bool force) {
  Flush();
  const bool comparable = holding_ && !force && !touched_ && sentValid_;
  const bool repeated = comparable && held_.Repeats(sent_);
  const bool within = comparable && !repeated && changedSinceSent();
  if (within) {
    sendHeldWithin();
  } else if (holding_ && !repeated) {
    sendHeld();
  }
  framing_ = holding_ = false;
  if (repeated || (within && changed_.empty())) {
    // Nothing the frame draws differs from what its target holds.
    if (within) std::swap(held_, sent_);
    ++framesRepeated_;
    return false;
  }
  if (within) ++framesWithin_;
  // What touched the GPU during the frame belongs to it: a next frame of the same batches
  // leaves every target as this one did.
  std::swap(held_, sent_);
  sentValid_ = true;
  touched_ = false;
  ++framesSent_;
  return true;
}

void Device::SetFilter(SDL_Texture* texture, bool linear) {
  setFilter(renderer_, texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void Device::EndFrame() {
  Flush();
  SDL_RenderFlush(renderer_);
  for (SDL_Texture* t : frameTextures_) destroy(t);
  frameTextures_.clear();
  shrinkMaskAtlas();
  dropUnenlarged();
  ++frame_;
  maskAtlas_.Reset();
  std::vector<SDL_Texture*> dead;
  {
    std::lock_guard lock(grave_->mu);
    dead.swap(grave_->textures);
  }
  for (SDL_Texture* t : dead) destroy(t);
}

void Device::shrinkMaskAtlas() {
  const int height = maskAtlas_.Height();
  const int used = std::max(maskUsed_, maskAtlas_.Used());
  // At its first height it goes once a run of frames has drawn no mask at all (a screen whose
  // shapes are pictures drawn once), and is made again by the next mask.
  const bool quiet = height > kAtlasFirstHeight ? used <= height / 2 : maskTexture_ != nullptr && used == 0;
  maskUsed_ = 0;
  maskQuiet_ = quiet ? maskQuiet_ + 1 : 0;
  if (maskQuiet_ < kQuietFramesToShrink) return;
  maskQuiet_ = 0;
  if (height > kAtlasFirstHeight) maskAtlas_.SetHeight(height / 2);
  // Made again at the new height by the next mask.
  if (maskTexture_) destroy(maskTexture_);
  maskTexture_ = nullptr;
}

void Device::destroy(SDL_Texture* texture) {
  // SDL's GL renderers keep one framebuffer for each texture size and leave the last texture
  // drawn onto attached to it, and an attached texture outlives its deletion: every texture made
  // here is drawn onto (cleared) once, so each size would keep its last dropped texture's pixels
  // for the rest of the run. Detaching it first lets the driver free them.
  if (attach_ != nullptr) {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_RenderFlush(renderer_);
    if (SDL_SetRenderTarget(renderer_, texture) == 0) {
      reinterpret_cast<AttachTexture>(attach_)(kGlFramebuffer, kGlColorAttachment0, kGlTexture2D, 0, 0);
    }
    SDL_SetRenderTarget(renderer_, previous == texture ? nullptr : previous);
  }
  SDL_DestroyTexture(texture);
  live_.erase(texture);
}

std::vector<std::pair<int, int>> Device::LiveTextures() const {
  std::vector<std::pair<int, int>> sizes;
  sizes.reserve(live_.size());
  for (const auto& [texture, size] : live_) sizes.push_back(size);
  std::ranges::sort(sizes, [](const auto& a, const auto& b) {
    return int64_t{a.first} * a.second > int64_t{b.first} * b.second ||
           (int64_t{a.first} * a.second == int64_t{b.first} * b.second && a < b);
  });
  return sizes;
}

image::Picture Device::Read(Root& root, const Rect& bounds) {
  image::Picture out(bounds);
  SDL_Texture* texture = TargetOf(root);
  Flush();
  touch();
  if (texture == nullptr || bounds.Empty()) return out;
  SDL_Rect area{bounds.X0, bounds.Y0, bounds.Width(), bounds.Height()};
  // A window image is read from what the window is about to show; the area read is in the
  // window's pixels, not the viewport's.
  if (texture == kWindowTarget) {
    targetWindow();
    area.x += windowAt_.X0;
    area.y += windowAt_.Y0;
  } else {
    SDL_SetRenderTarget(renderer_, texture);
  }
  SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, out.Row(bounds.Y0).data(),
                       bounds.Width() * 4);
  return out;
}

void Device::Write(Root& root, const image::Picture& pixels) {
  SDL_Texture* texture = TextureOf(root);  // none for the window
  Flush();
  touch();
  // SDL holds back queued draws onto a target when its texture is updated: send them first.
  SDL_RenderFlush(renderer_);
  const Rect& b = pixels.Bounds();
  if (b.Empty()) return;
  // A window image takes the pixels through a texture of the frame's, copied into the window.
  if (root.window) {
    texture = makeTexture(b.Width(), b.Height());
    if (texture != nullptr) frameTextures_.push_back(texture);
  }
  if (texture == nullptr) return;
  SDL_Rect area{b.X0, b.Y0, b.Width(), b.Height()};
  // Rows of a picture are contiguous only when it is a whole store; copy to be sure.
  std::vector<uint8_t> rows(static_cast<size_t>(b.Width()) * b.Height() * 4);
  for (int y = b.Y0; y < b.Y1; ++y) {
    auto row = pixels.Row(y);
    std::copy(row.begin(), row.end(), rows.begin() + static_cast<ptrdiff_t>(y - b.Y0) * b.Width() * 4);
  }
  if (!root.window) {
    SDL_UpdateTexture(texture, &area, rows.data(), b.Width() * 4);
  } else {
    SDL_UpdateTexture(texture, nullptr, rows.data(), b.Width() * 4);
    targetWindow();
    copyPlain(texture, b);
  }
  ++root.generation;
}

void Device::targetWindow() {
  SDL_SetRenderTarget(renderer_, nullptr);
  const SDL_Rect view{windowAt_.X0, windowAt_.Y0, windowAt_.Width(), windowAt_.Height()};
  SDL_RenderSetViewport(renderer_, &view);
}

bool Device::ResendInto(Root& into) {
  if (!sentValid_ || into.window) return false;
  const auto here = [&](SDL_Texture* t) { return t == nullptr || t == kWindowTarget || live_.contains(t); };
  bool window = false;
  for (const HeldFrame::Entry& e : sent_.batches) {
    window = window || e.into == kWindowTarget;
    if (!here(e.into) || !here(e.key.texture) || e.key.texture == kWindowTarget) return false;
  }
  if (!window) return false;
  SDL_Texture* target = TextureOf(into);
  if (target == nullptr) return false;
  Flush();
  touch();
  const GpuVertex* v = sent_.vertices.data();
  const int* i = sent_.indices.data();
  for (const HeldFrame::Entry& e : sent_.batches) {
    send(e.key, e.into == kWindowTarget ? target : e.into, v, e.vertices, i, e.indices);
    v += e.vertices;
    i += e.indices;
  }
  ++into.generation;
  return true;
}

Device::Placed Device::PlaceMask(int w, int h, std::span<const uint8_t> alpha) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < alpha.size(); ++i) {
    std::fill_n(rgba.begin() + static_cast<ptrdiff_t>(i * 4), 4, alpha[i]);
  }
  if (maskTexture_ == nullptr) {
    maskTexture_ = makeTexture(maskAtlas_.Width(), maskAtlas_.Height());
    if (maskTexture_ == nullptr) return {};
  }
  // The atlas grows for small masks only. A taller mask takes a texture of its own for the
  // frame, so that the few large paths of a picture drawn once (a backdrop) do not leave an
  // atlas of the largest size behind for the rest of the run.
  const bool small = h <= kTallestAtlasMask;
  std::optional<Rect> slot = small ? maskAtlas_.Place(w, h) : std::nullopt;
  // The frame's masks so far are drawn from the old texture, which lasts to the end of the
  // frame: the taller one need not hold them.
  while (!slot && small) {
    SDL_Texture* taller = growAtlas(maskAtlas_, maskTexture_, false);
    if (taller == nullptr) break;
    maskTexture_ = taller;
    slot = maskAtlas_.Place(w, h);
  }
  if (!slot && small) {
    // Full: draw what uses the atlas, then start it again.
    Flush();
    maskUsed_ = maskAtlas_.Height();
    maskAtlas_.Reset();
    slot = maskAtlas_.Place(w, h);
  }
  if (slot) maskUsed_ = std::max(maskUsed_, maskAtlas_.Used());
  SDL_Texture* texture = maskTexture_;
  float tw = static_cast<float>(maskAtlas_.Width());
  float th = static_cast<float>(maskAtlas_.Height());
  if (!slot) {
    texture = makeTexture(w, h);
    if (texture == nullptr) return {};
    frameTextures_.push_back(texture);
    slot = Rect{0, 0, w, h};
    tw = static_cast<float>(w);
    th = static_cast<float>(h);
  }
  SDL_Rect area{slot->X0, slot->Y0, w, h};
  touch();
  SDL_UpdateTexture(texture, &area, rgba.data(), w * 4);
  return {texture, slot->X0 / tw, slot->Y0 / th, slot->X1 / tw, slot->Y1 / th};
}

bool Device::uploadGlyph(int w, int h, std::span<const uint8_t> alpha, Rect& placed) {
  std::optional<Rect> slot = glyphAtlas_.Place(w, h);
  while (!slot) {
    SDL_Texture* taller = growAtlas(glyphAtlas_, glyphTexture_, true);
    if (taller == nullptr) break;
    glyphTexture_ = taller;
    slot = glyphAtlas_.Place(w, h);
  }
  if (!slot) {
    Flush();
    glyphAtlas_.Reset();
    glyphs_.clear();
    glyphSlots_.fill({});
    slot = glyphAtlas_.Place(w, h);
    if (!slot) return false;
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < alpha.size(); ++i) {
    std::fill_n(rgba.begin() + static_cast<ptrdiff_t>(i * 4), 4, alpha[i]);
  }
  SDL_Rect area{slot->X0, slot->Y0, w, h};
  touch();
  SDL_UpdateTexture(glyphTexture_, &area, rgba.data(), w * 4);
  placed = *slot;
  return true;
}

}  // namespace tarvik::gfx::detail
