// The home screen's drawing: the backdrop, the rail of servers, the tab titles with the gear and
// the account chip, the current tab, the notice and the open dialog, all through the launcher's
// drawing kit. It reads the model and changes nothing in it.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "foundation/tasks/progress.h"
#include "game/render/canvas.h"
#include "ui/home/home.h"
#include "ui/launcherkit/kit.h"
#include "ui/launcherkit/scenery.h"

namespace tarvik::home {

// A memo key written into a buffer of its own, without allocating.
class Key {
 public:
  template <class... Args>
  explicit Key(fmt::format_string<Args...> format, Args&&... args) {
    const size_t needed = fmt::format_to_n(buffer_, sizeof buffer_, format, std::forward<Args>(args)...).size;
    whole_ = needed <= sizeof buffer_;
    size_ = std::min(needed, sizeof buffer_);
  }
  bool Whole() const { return whole_; }
  explicit operator std::string_view() const { return {buffer_, size_}; }

 private:
  char buffer_[480];
  size_t size_ = 0;
  bool whole_ = false;
};

class View {
 public:
  // The tips are the play screen's, shown while an install runs.
  View(launcherkit::Kit& kit, launcherkit::Backdrop& backdrop, std::vector<std::string> tips)
      : kit_(kit), backdrop_(backdrop), tips_(std::move(tips)) {}

  void Draw(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer, uint64_t frame);

 private:
  void rail(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer);
  void nav(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer);
  void play(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer, uint64_t frame);
  void before(const render::Canvas& dst, const Home& home, const Server& server,
              const widgets::Pointer& pointer);
  void row(const render::Canvas& dst, const Home& home, const Server& server,
           const widgets::Pointer& pointer);
  void playButton(const render::Canvas& dst, const Home& home, const Server& server,
                  const widgets::Pointer& pointer, uint64_t frame);
  void explore(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer, uint64_t frame);
  void serverCard(const render::Canvas& dst, const Home& home, const gfx::Rect& r, const Server& server,
                  const widgets::Pointer& pointer);
  void characters(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer,
                  uint64_t frame);
  void ownGames(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer, uint64_t frame);
  void gameCard(const render::Canvas& dst, const OwnGamesTab& own, const gfx::Rect& r,
                const localgame::Game& game, const widgets::Pointer& pointer);
  void pill(const render::Canvas& dst, const gfx::Rect& r, std::string_view label, gfx::Color color,
            const widgets::Pointer& pointer);
  void coverLabel(const render::Canvas& dst, std::string_view text, double x, double y, gfx::Color color);
  void busy(const render::Canvas& dst, const OwnGamesTab& own, const widgets::Pointer& pointer,
            uint64_t frame);
  void repoDialog(const render::Canvas& dst, const RepoDialog& repo, const widgets::Pointer& pointer,
                  uint64_t frame);
  void uploadDialog(const render::Canvas& dst, const UploadDialog& up, const widgets::Pointer& pointer,
                    uint64_t frame);
  void createForm(const render::Canvas& dst, const Home& home, const CreateForm& form,
                  const widgets::Pointer& pointer, uint64_t frame);
  void source(const render::Canvas& dst, const CreateForm& form, const std::string& point, int top,
              const widgets::Pointer& pointer);
  void option(const render::Canvas& dst, const Home& home, const CreateForm& form, const CreateForm::Row& row,
              const widgets::Pointer& pointer, uint64_t frame);
  void foot(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer);
  void picker(const render::Canvas& dst, const Home& home, const PackPicker& picker,
              const widgets::Pointer& pointer);
  void packCard(const render::Canvas& dst, const PackPicker& picker, const localgame::PackCard& card,
                const gfx::Rect& r, const widgets::Pointer& pointer);
  void packsIcon(const render::Canvas& dst, const gfx::Rect& area, bool usable);
  MeasureFn measurer() const;
  void dialog(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer, uint64_t frame);
  void settings(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer);
  void gear(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer);
  void badge(const render::Canvas& dst, std::string_view text, double x, double y, bool dot);
  void dashes(const render::Canvas& dst, const gfx::Rect& r, gfx::Color color);
  void lines(const render::Canvas& dst, std::string_view text, double x, double y, double width, double size,
             float weight, gfx::Color color, double step, size_t most = 100);

  // Texts made from a few values, kept under a key written on the stack: a frame that repeats
  // the last one builds no text. The key names everything the text depends on; a key too long
  // for its buffer is never kept. What is returned stays valid until the next frame begins (the
  // memo is only trimmed there).
  template <class Make>
  const std::string& memo(const Key& key, Make&& make) {
    if (!key.Whole()) return scratch_.emplace_back(make());
    if (auto found = memo_.find(std::string_view(key)); found != memo_.end()) return found->second;
    return memo_.emplace(std::string(std::string_view(key)), make()).first->second;
  }
  const std::vector<std::string>& wrapped(std::string_view text, double size, float weight, double width);

  launcherkit::Kit& kit_;
  launcherkit::Backdrop& backdrop_;
  std::vector<std::string> tips_;
  std::map<std::string, std::string, std::less<>> memo_;
  std::list<std::string> scratch_;
  std::list<std::vector<std::string>> wrapScratch_;
  std::map<std::string, std::vector<std::string>, std::less<>> wraps_;
  std::vector<const Server*> rail_;
  std::vector<const Character*> mine_;
};

// The corners of a rectangle, as the kit's shapes take them.
inline gfx::Point Lo(const gfx::Rect& r) { return {r.X0, r.Y0}; }
inline gfx::Point Hi(const gfx::Rect& r) { return {r.X1, r.Y1}; }

// A notice centred over the area right of the rail.
void Toast(launcherkit::Kit& kit, const render::Canvas& dst, std::string_view text, double y,
           gfx::Color color);
// A progress bar with its figures underneath; a moving stripe while the total is unknown.
void ProgressBar(launcherkit::Kit& kit, const render::Canvas& dst, gfx::Point min, gfx::Point max,
                 uint64_t frame, const tasks::Progress& progress);
// The procedural cover of a server card for a realm, w by h, top corners round.
gfx::Image Cover(launcherkit::Kit& kit, const render::Canvas& dst, int w, int h,
                 const launcherkit::Realm& realm);
// A gear of eight teeth with a hole, filled even-odd.
void Cog(const render::Canvas& dst, gfx::Color color, double cx, double cy, double r);

}  // namespace tarvik::home
