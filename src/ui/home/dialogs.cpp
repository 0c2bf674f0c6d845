// The screen's one dialog slot: install progress, originals folder, account menu, credits,
// download cache and settings. While one is open it takes all of the screen's input.
#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "ui/home/home.h"
#include "ui/home/layout.h"

namespace tarvik::home {

std::string DownloadSize(int64_t bytes) {
  // A negative count reads 0 KB and a positive one at least 1 KB: 1 byte gives (1 + 999) / 1000 =
  // 1. The unit goes by the bytes, not the rounded figure, so 999001 still reads 1000 KB.
  if (bytes >= 1'000'000) return fmt::format("{:.0f} MB", double(bytes) / 1e6);
  return fmt::format("{} KB", (std::max<int64_t>(bytes, 0) + 999) / 1000);
}

std::string SizeWords(int64_t bytes) {
  // Below one GiB the count is cut, not rounded: one byte short of it reads 1023 MB.
  if (bytes < kGiB) return fmt::format("{} MB", bytes / (int64_t{1} << 20));
  std::string out = fmt::format("{:.1f} GB", double(bytes) / double(kGiB));
  if (const size_t dot = out.find('.'); dot != std::string::npos) out[dot] = ',';
  return out;
}

std::string CacheWords(int64_t used, int64_t limit, bool measured, const std::optional<Error>& error) {
  // Tested before the error, so one left from an earlier measurement stays hidden while a new one
  // runs.
  if (!measured) return "Midiendo...";
  if (error) return "No se pudo medir: " + error->Text() + ".";
  return "Ocupa " + SizeWords(used) + " de " + std::to_string(limit / kGiB) + " GB";
}

int QuietAt(const gfx::Rect& slider, int x) {
  // The max keeps a slider without width from dividing by zero. On a slider from 100 to 300, x 150
  // is a share of 0.25, five steps of twenty, so the result is 100 - 25 = 75.
  const double share = std::clamp(double(x - slider.X0) / std::max(1, slider.X1 - slider.X0), 0.0, 1.0);
  return 100 - 5 * int(std::round(20 * share));
}

gfx::Rect Home::MenuBox() const {
  // The heights follow the rows of MenuItems(): the third ends at 178 and the second at 138, each
  // 12 above the box's edge. A new row needs both boxes changed.
  return services_.HasCache() ? gfx::Rect{794, 58, 1000, 190} : gfx::Rect{794, 58, 1000, 150};
}

std::vector<Home::Item> Home::MenuItems() const {
  std::vector<std::string_view> labels{"Créditos"};
  if (services_.HasCache()) labels.push_back("Caché de descargas");
  labels.push_back("Salir de la cuenta");
  std::vector<Item> out;
  for (size_t i = 0; i < labels.size(); ++i) {
    const int y = 68 + 40 * int(i);
    out.push_back({labels[i], {802, y, 992, y + 30}});
  }
  return out;
}

void Home::openCache() {
  dialog = Dialog::Cache;
  // An earlier job's late result must not be taken by poll() as the new measurement.
  cache.Work.Abandon();
  cache.Limit = services_.CacheLimit ? services_.CacheLimit() : 2 * kGiB;
  cache.Used = 0;
  cache.Measured = false;
  cache.Err.reset();
  if (!services_.CacheUsage) return;
  const auto usage = services_.CacheUsage;
  cache.Work = tasks::Job<int64_t>::Start(crew_, [usage](const tasks::StopToken&) { return usage(); });
}

// Picks the nearest step beyond the current limit, which need not be a step itself: from 3 GiB, up
// gives 5 and down gives 2.
void Home::changeLimit(bool up) {
  int64_t next = 0;
  if (up) {
    next = kLimitSteps[std::size(kLimitSteps) - 1];
    for (int64_t step : kLimitSteps) {
      if (step > cache.Limit) {
        next = step;
        break;
      }
    }
  } else {
    next = kLimitSteps[0];
    for (int64_t step : kLimitSteps) {
      if (step < cache.Limit) next = step;
    }
  }
  // Nothing starts at the end of the steps, nor while a measurement or an earlier change is
  // running, so two changes never overlap.
  if (next == cache.Limit || cache.Work.Pending() || !services_.SetCacheLimit) return;
  cache.Limit = next;
  cache.Measured = false;
  const auto set = services_.SetCacheLimit;
  const auto usage = services_.CacheUsage;
  cache.Work =
      tasks::Job<int64_t>::Start(crew_, [set, usage, next](const tasks::StopToken&) -> Result<int64_t> {
        // Set and measured in one job, so the figure is taken under the new limit. If setting
        // fails, the job ends there and poll() keeps the error in cache.Err.
        TRY_VOID(set(next));
        if (!usage) return int64_t{0};
        return usage();
      });
}

Home::Step Home::updateDialog(const gfx::Input& input, const widgets::Pointer& pointer) {
  const bool escape = input.JustPressed(gfx::Key::Escape);
  const bool alt = input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt);
  const bool enter = input.JustPressed(gfx::Key::Return) && !alt;
  switch (dialog) {
    case Dialog::Install:
      if (escape || widgets::Clicked(pointer, kInstallCancel.Rect)) {
        // Stop reaches the context given to Ready; Abandon drops the result, so poll() cannot hand
        // over to a game after the cancel.
        install.Cancel.Stop();
        install.Task.Abandon();
        dialog = Dialog::None;
        Say("Descarga cancelada.", false);
      }
      break;
    case Dialog::Originals:
      originals.Update(input);
      if (widgets::Clicked(pointer, kOriginalsUse.Rect) || enter) {
        // Again for the server and character the install was first started for.
        selected = install.For.Server.ID;
        // start() reads the folder from this dialog's field and, if the server's visit is done,
        // puts the install dialog in its place.
        start();
      } else if (widgets::Clicked(pointer, kOriginalsCancel.Rect) || escape) {
        dialog = Dialog::None;
      }
      break;
    case Dialog::Menu: {
      for (const Item& item : MenuItems()) {
        if (!widgets::Clicked(pointer, item.Rect)) continue;
        // Rows are told apart by their text, which must match MenuItems() exactly: a label not
        // tested here leaves the account.
        if (item.Label == "Créditos") {
          dialog = Dialog::Credits;
          creditsPress = true;
        } else if (item.Label == "Caché de descargas") {
          openCache();
        } else {
          LeaveAccount();
        }
        return Step::Go;
      }
      if (escape || widgets::ClickedOutside(pointer, MenuBox())) dialog = Dialog::None;
      break;
    }
    case Dialog::Credits:
      // The release of the click that opened the credits is not a click to close them.
      if (creditsPress && input.JustReleased(gfx::Button::Left)) {
        creditsPress = false;
      } else if (escape || enter || input.JustReleased(gfx::Button::Left)) {
        dialog = Dialog::None;
      }
      // Also covers a release that was not seen here; otherwise the next click would be swallowed.
      if (!pointer.Held) creditsPress = false;
      break;
    case Dialog::Cache:
      if (widgets::Clicked(pointer, kCacheLess.Rect)) {
        changeLimit(false);
      } else if (widgets::Clicked(pointer, kCacheMore.Rect)) {
        changeLimit(true);
      } else if (widgets::Clicked(pointer, kCacheDone.Rect) || escape || enter) {
        dialog = Dialog::None;
      }
      break;
    case Dialog::Settings:
      updateSettings(input, pointer, escape);
      break;
    case Dialog::None:
      break;
  }
  return Step::Go;
}

void Home::updateSettings(const gfx::Input& input, const widgets::Pointer& pointer, bool escape) {
  if (pointer.Pressed) sliding = 0;
  // Row 0 is the music and row 1 the sound; sliding holds the row plus one, so that 0 means no
  // drag.
  for (int row = 0; row < 2; ++row) {
    const SettingsRow& r = kSettingsRows[size_t(row)];
    if (widgets::Clicked(pointer, r.Switch)) {
      change([row](clientcore::Prefs& p) {
        bool& mute = row == 0 ? p.MuteMusic : p.MuteSound;
        mute = !mute;
      });
    } else if (widgets::Clicked(pointer,
                                {r.Slider.X0 - 10, r.Slider.Y0 - 10, r.Slider.X1 + 10, r.Slider.Y1 + 10})) {
      sliding = row + 1;
    }
  }
  if (!pointer.Held) {
    sliding = 0;
  } else if (sliding > 0) {
    // Only x counts, so a drag goes on when the cursor leaves the track. The preferences change
    // only when the step does, not on every frame the button is held.
    const int quiet = QuietAt(kSettingsRows[size_t(sliding - 1)].Slider, pointer.Cursor.X);
    const int64_t stored = sliding == 1 ? Prefs().QuietMusic : Prefs().QuietSound;
    if (quiet != stored) {
      const bool music = sliding == 1;
      change([music, quiet](clientcore::Prefs& p) { (music ? p.QuietMusic : p.QuietSound) = quiet; });
    }
  }
  const bool alt = input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt);
  if (widgets::Clicked(pointer, kSettingsDone.Rect) || escape ||
      (input.JustPressed(gfx::Key::Return) && !alt)) {
    dialog = Dialog::None;
    sliding = 0;
  }
}

}  // namespace tarvik::home
