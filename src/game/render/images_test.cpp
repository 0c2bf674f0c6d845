#include "game/render/images.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "foundation/clock/clock.h"
#include "foundation/files/disk_tree.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_tree.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"
#include "platform/gfx/test_window.h"

namespace tarvik::render {
namespace {

using gfx::Color;
using gfx::Image;
using gfx::testing::GfxTest;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

std::string png(int w, int h, Color c) {
  image::Picture p(w, h);
  p.Fill(c);
  auto bytes = image::EncodePng(p);
  EXPECT_TRUE(bytes.has_value());
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// Only a PNG signature and its header chunk: enough for the size checks, not for decoding.
std::string pngHeader(uint32_t w, uint32_t h) {
  std::string s = "\x89PNG\r\n\x1a\n";
  s += std::string("\0\0\0\x0dIHDR", 8);
  for (uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  }
  s += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
  return s;
}

// A memory tree that counts how often it is asked.
class CountingTree final : public files::Tree {
 public:
  files::MemoryTree inner;
  mutable int reads = 0, stats = 0;

 private:
  Result<std::string> readFile(std::string_view name, size_t limit) const override {
    ++reads;
    return inner.ReadFile(name, limit);
  }
  Result<files::NodeType> stat(std::string_view name) const override {
    ++stats;
    return inner.Stat(name);
  }
  Result<std::vector<files::TreeEntry>> list(std::string_view folder) const override {
    return inner.List(folder);
  }
};

TEST(TwinPath, PutsTheMarkBeforeTheExtension) {
  struct Case {
    std::string_view path, want;
  };
  for (Case c : {Case{"graphics/12.png", "graphics/12@2x.png"}, Case{"ui/a.b/frame", "ui/a.b/frame@2x"},
                 Case{"graphics/12@2x.png", ""}, Case{"plain@2x", ""}, Case{"x.tar.png", "x.tar@2x.png"}}) {
    EXPECT_EQ(TwinPath(c.path), c.want) << c.path;
  }
}

TEST(Fits, RefusesPicturesOverTheLimitsFromTheirHeader) {
  files::MemoryTree tree;
  ASSERT_TRUE(tree.Add("most.png", pngHeader(8192, 4096)).has_value());
  ASSERT_TRUE(tree.Add("wide.png", pngHeader(8193, 1)).has_value());
  ASSERT_TRUE(tree.Add("big.png", pngHeader(6000, 6000)).has_value());
  ASSERT_TRUE(tree.Add("junk.png", "not a picture").has_value());
  EXPECT_TRUE(Fits(tree, "most.png").has_value());
  auto wide = Fits(tree, "wide.png");
  ASSERT_FALSE(wide.has_value());
  EXPECT_EQ(wide.error().Text(), "wide.png: 8193 \u00d7 1 pixels, more than an image may have");
  EXPECT_TRUE(wide.error().Is(image::kTooLarge));
  EXPECT_FALSE(Fits(tree, "big.png").has_value());
  EXPECT_FALSE(Fits(tree, "junk.png").has_value());
  EXPECT_TRUE(Fits(tree, "absent.png").error().Is(kNotFound));
}

class ImagesTest : public GfxTest {
 protected:
  void add(std::string_view name, int w, int h, Color c) {
    ASSERT_TRUE(tree_.inner.Add(name, png(w, h, c)).has_value());
  }
  int logLines() const {
    return static_cast<int>(std::count(console_.Text().begin(), console_.Text().end(), '\n'));
  }

  CountingTree tree_;
  clock::ManualWall wall_{clock::WallTime{0, 0}};
  files::StringWriter console_;
  log::Logger log_{wall_, &console_};
};

TEST_F(ImagesTest, FailuresAreLoggedOnceAndNeverReadAgain) {
  ASSERT_TRUE(tree_.inner.Add("graphics/7.png", "garbage").has_value());
  Images images(tree_, kImageBudget, &log_);
  for (std::string_view path :
       {"graphics/7.png", "graphics/8.png", "../secret.png", "/etc/x.png", "a\\b.png"}) {
    EXPECT_FALSE(images.Load(path)) << path;
    const int reads = tree_.reads, lines = logLines();
    EXPECT_FALSE(images.Load(path)) << path;
    EXPECT_EQ(tree_.reads, reads) << path << ": read again";
    EXPECT_EQ(logLines(), lines) << path << ": logged again";
  }
  EXPECT_EQ(logLines(), 5);
  EXPECT_NE(console_.Text().find("image graphics/8.png: "), std::string::npos) << console_.Text();
  EXPECT_FALSE(images.Load(""));
  EXPECT_FALSE(images.Sheet(8));
}

// A fresh missing path for every item of every frame: the cache remembers the latest failures
// only, and logs the first ones and one line that says the rest go unlogged.
TEST_F(ImagesTest, FailuresAreRememberedAndLoggedWithinBounds) {
  Images images(tree_, kImageBudget, &log_);
  const auto path = [](size_t i) { return fmt::format("ui/missing{}.png", i); };
  const size_t tries = kFailuresKept + 100;
  for (size_t i = 0; i < tries; ++i) EXPECT_FALSE(images.Load(path(i)));
  EXPECT_EQ(logLines(), kFailuresLogged + 1);
  EXPECT_NE(console_.Text().find("later failures are not logged"), std::string::npos);
  const auto asked = [&] { return tree_.reads + tree_.stats; };
  const int before = asked();
  EXPECT_FALSE(images.Load(path(tries - 1)));
  EXPECT_EQ(asked(), before) << "the latest failure is looked for again";
  EXPECT_FALSE(images.Load(path(0)));
  EXPECT_GT(asked(), before) << "the first failure is still remembered";
  EXPECT_EQ(logLines(), kFailuresLogged + 1);
  add("ui/missing1.png", 2, 2, Color{1, 2, 3, 255});
  EXPECT_TRUE(images.Load(path(1)));
}

// Pictures on disk whose size lies: the header is judged from the head of the file, so a file
// that claims gigabytes costs no more than its head, while a real picture larger than the head
// still loads whole.
TEST_F(ImagesTest, JudgesAPictureByItsHeadBeforeReadingItsBody) {
  const files::ScratchFolder scratch("images");
  const files::Path& folder = scratch.Root();
  const auto write = [&](std::string_view name, std::string_view head, uintmax_t size) {
    ASSERT_TRUE(files::WriteInPlace(folder / name, head).has_value());
    if (size > head.size()) std::filesystem::resize_file(folder / name, size);
  };
  constexpr uintmax_t kHuge = uintmax_t{4} << 30;
  image::Picture noise(600, 600);  // about 1.4 MB that do not compress: larger than the head
  uint32_t seed = 1;
  for (int y = 0; y < noise.Height(); ++y) {
    for (uint8_t& b : noise.Row(y)) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  }
  const auto noisy = image::EncodePng(noise);
  ASSERT_TRUE(noisy.has_value());
  ASSERT_GT(noisy->size(), image::kHeadBytes);
  write("zeros.png", "", kHuge);
  write("claims.png", pngHeader(16, 16), kHuge);
  write("big.png", pngHeader(6000, 6000), kHuge);
  write("small.png", png(4, 4, kRed), 0);
  write("noise.png", files::AsText(*noisy), 0);

  const struct {
    std::string_view name, error;
  } cases[] = {
      {"zeros.png", "image zeros.png: zeros.png: not a PNG, JPEG or TIFF picture"},
      {"claims.png", "image claims.png: read claims.png: more than 16779280 bytes"},
      {"big.png", "image big.png: big.png: 6000 \u00d7 6000 pixels, more than an image may have"},
  };
  const files::DiskTree disk(folder);
  Images images(disk, kImageBudget, &log_);
  const auto start = std::chrono::steady_clock::now();
  for (const auto& c : cases) {
    EXPECT_FALSE(images.Load(c.name)) << c.name;
    EXPECT_NE(console_.Text().find(c.error), std::string::npos) << console_.Text();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(Fits(disk, "big.png").has_value());
  EXPECT_EQ(images.Load("small.png").Width(), 4);
  EXPECT_EQ(images.Load("noise.png").Width(), 600);
}

TEST_F(ImagesTest, EvictsTheLeastRecentlyUsedAndKeepsTheLast) {
  add("a.png", 4, 4, kRed);  // 64 bytes each
  add("b.png", 4, 4, kGreen);
  add("c.png", 4, 4, kBlue);
  Images images(tree_, 130);
  Image a = images.Load("a.png");
  images.Load("b.png");
  images.Load("a.png");  // a is now the most recent
  images.Load("c.png");  // over budget: b goes
  EXPECT_TRUE(images.Holds("a.png"));
  EXPECT_FALSE(images.Holds("b.png"));
  EXPECT_TRUE(images.Holds("c.png"));
  EXPECT_EQ(images.Used(), 128);

  Images tiny(tree_, 10);  // smaller than any picture
  tiny.Load("a.png");
  tiny.Load("b.png");
  EXPECT_FALSE(tiny.Holds("a.png"));
  EXPECT_TRUE(tiny.Holds("b.png"));
  EXPECT_EQ(tiny.Used(), 64);
}

// The pictures of a tree that may be read again: one drawn only from its copy at its drawn size
// (a backdrop) lets the GPU drop its own pixels, which are read again from the file when they
// are needed, and are blank once the tree is gone. Those of any other tree keep their pixels.
TEST_F(ImagesTest, APictureTheGpuLetGoIsReadAgainFromItsFile) {
  auto shared = std::make_shared<CountingTree>();
  ASSERT_TRUE(shared->inner.Add("back.png", png(8, 6, kGreen)).has_value());
  add("back.png", 8, 6, kGreen);
  auto images = std::make_unique<Images>(std::shared_ptr<const files::Tree>(shared));
  Images others(tree_);
  const Image back = images->Load("back.png"), kept = others.Load("back.png");
  const auto idle = [&] {
    for (int frame = 0; frame < 70; ++frame) {
      auto bind = window_->Bind();
      for (const Image& picture : {back, kept}) {
        Image shown = Image::New(12, 9);
        gfx::DrawImage(shown, picture,
                       {.Geo = gfx::Matrix::Scaling(1.5, 1.5), .Sampling = gfx::Filter::Crisp});
      }
    }
  };
  idle();
  const int reads = shared->reads, otherReads = tree_.reads;
  {
    auto bind = window_->Bind();
    EXPECT_EQ(gfx::ReadPixels(back).At(3, 3), kGreen);
    EXPECT_EQ(gfx::ReadPixels(kept).At(3, 3), kGreen);
  }
  EXPECT_EQ(shared->reads, reads + 1);
  EXPECT_EQ(tree_.reads, otherReads);
  idle();
  images.reset();
  shared.reset();
  auto bind = window_->Bind();
  EXPECT_EQ(gfx::ReadPixels(back).At(3, 3), (Color{0, 0, 0, 0}));
}

TEST_F(ImagesTest, EvictedImagesStayValidWhileHeldAlsoByAPendingBatch) {
  auto bind = window_->Bind();
  add("a.png", 4, 4, kRed);
  add("b.png", 4, 4, kGreen);
  Images images(tree_, 10);
  Image target = Image::New(8, 8);
  Quads quads;
  quads.Begin(Canvas(target));
  scene::Sprite tinted{.Tinted = true, .Tints = {0xffffff, 0xffffff, 0xffffff, 0xffffff}};
  quads.Add(images.Load("a.png"), {0, 0, 4, 4}, 0, 0, 1, tinted);
  images.Load("b.png");  // evicts a while the batch still holds it
  ASSERT_FALSE(images.Holds("a.png"));
  quads.End();
  EXPECT_EQ(gfx::ReadPixels(target).At(1, 1), kRed);
}

TEST_F(ImagesTest, TwinsAreFoundNextToTheirPicturesAndMissingOnesRemembered) {
  add("graphics/1.png", 4, 4, kRed);
  add("graphics/1@2x.png", 8, 8, kGreen);
  add("graphics/2.png", 4, 4, kRed);
  Images images(tree_);
  Image one = images.Sheet(1);
  Image twin = images.TwinOf(one);
  ASSERT_TRUE(twin);
  EXPECT_EQ(twin.Width(), 8);
  EXPECT_EQ(images.OriginOf(twin), "graphics/1@2x.png");
  EXPECT_FALSE(images.TwinOf(twin)) << "a twin has no twin";

  Image two = images.Sheet(2);
  EXPECT_FALSE(images.TwinOf(two));
  const int stats = tree_.stats;
  EXPECT_FALSE(images.TwinOf(two));
  EXPECT_EQ(tree_.stats, stats) << "a missing twin is looked for once";

  // Pictures of another cache, evicted ones and strangers have no twin here.
  Images other(tree_);
  EXPECT_FALSE(other.TwinOf(one));
  EXPECT_FALSE(images.TwinOf(gfx::testing::solidImage(2, 2, kRed)));
  Images tiny(tree_, 10);
  Image first = tiny.Sheet(1);
  tiny.Sheet(2);
  EXPECT_FALSE(tiny.TwinOf(first));
}

}  // namespace
}  // namespace tarvik::render
