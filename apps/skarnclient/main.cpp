// skarnclient: the launcher, the game process and the script host, chosen at start.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/buildinfo/buildinfo.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/window.h"
#include "platform/image/codec.h"
#include "title_screen.h"

namespace {

namespace bi = tarvik::buildinfo;
using namespace tarvik;

// Wraps a game: after its first drawn frame, writes the screen image as a PNG and ends the
// loop on the next update (with the write's error, when it failed).
class Capture : public gfx::Game {
 public:
  Capture(gfx::Game& game, std::string path) : game_(game), path_(std::move(path)) {}

  Result<> Update(const gfx::Input& input) override {
    if (!done_) return game_.Update(input);
    if (!written_) return Fail(written_.error());
    return Fail(gfx::End());
  }
  void Draw(gfx::Image& screen) override {
    game_.Draw(screen);
    if (done_) return;
    written_ = image::WritePng(path_, gfx::ReadPixels(screen));
    done_ = true;
  }
  gfx::Size Layout(int w, int h) override { return game_.Layout(w, h); }

 private:
  gfx::Game& game_;
  std::string path_;
  bool done_ = false;
  Result<> written_;
};

int usage(const char* problem) {
  std::fprintf(stderr, "skarnclient: %s\nusage: skarnclient [--version] [--screenshot FILE]\n", problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("skarnclient %.*s (%.*s)\n", static_cast<int>(bi::Or(bi::EngineCode()).size()),
                  bi::Or(bi::EngineCode()).data(), static_cast<int>(bi::Or(bi::Revision()).size()),
                  bi::Or(bi::Revision()).data());
      return 0;
    }
    if (std::strcmp(argv[i], "--screenshot") == 0) {
      if (i + 1 >= argc) return usage("--screenshot needs a file name");
      screenshot = argv[++i];
      continue;
    }
    return usage((std::string("unknown option ") + argv[i]).c_str());
  }

  auto faces = font::LoadBuiltin();
  if (!faces) {
    std::fprintf(stderr, "skarnclient: %s\n", faces.error().Text().c_str());
    return 1;
  }
  auto window =
      gfx::Window::Open({.Title = "Tarvik", .Width = 1024, .Height = 600, .VSync = screenshot.empty()});
  if (!window) {
    std::fprintf(stderr, "skarnclient: %s\n", window.error().Text().c_str());
    return 1;
  }
  skarnclient::TitleScreen title(std::move(*faces), window->get(), std::string(bi::Or(bi::EngineCode())));
  Capture capture(title, screenshot);
  gfx::Game& game = screenshot.empty() ? static_cast<gfx::Game&>(title) : capture;
  if (auto ran = (*window)->Run(game); !ran) {
    std::fprintf(stderr, "skarnclient: %s\n", ran.error().Text().c_str());
    return 1;
  }
  return 0;
}
