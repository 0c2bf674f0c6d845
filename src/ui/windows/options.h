// The options window: the classic list of five toggles with the help rows, or a base's own
// dialog of check boxes, buttons, sliders and percentages bound to the preferences. Every change
// goes through the application's change of preferences, which applies and saves them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/json/writer.h"
#include "game/clientcore/prefs.h"
#include "model/uilayout/options.h"
#include "ui/windows/record.h"
#include "ui/windows/windows.h"

namespace tarvik::windows {

struct OptionToggle {
  std::string_view Label;
  bool (*On)(const clientcore::Prefs&);
  void (*Flip)(clientcore::Prefs&);
};
// Música, Sonidos, Pantalla completa, Nombres, Consejos al entrar, in that order.
extern const std::array<OptionToggle, 5> kOptionToggles;

// A slider's level of a preference name: "music_volume" the music's, any other the sounds'.
double LevelOf(const clientcore::Prefs& prefs, std::string_view pref);
// The quietness that a level stores: 100 - round(level * 100), the level clamped to 0..1.
int64_t QuietnessOf(double level);

struct SliderParts {
  Rectangle Back, Next, Track, Thumb;
};
SliderParts SliderPartsOf(const Rectangle& rect, double level);

class OptionsWindow {
 public:
  explicit OptionsWindow(const Context& context) : c_(context) {}

  bool IsOpen() const { return open_; }
  void Open();
  void Close();
  // The "options" record, or "optionsBase" with the layout's dialog.
  void Write(json::Writer& w) const;
  void Press(std::string_view rest);
  // The window's keyboard, while it is open.
  void Keys();
  // Where the base dialog lies: its own point, or centred on the interface's screen.
  uilayout::Point Origin() const;

 private:
  void writeBase(json::Writer& w, const uilayout::Dialog& dialog) const;
  void pressBase(const uilayout::Dialog& dialog, std::string_view rest);
  // One frame of a slider drag; true while one goes on.
  bool drag(const uilayout::Dialog& dialog);
  void setLevel(std::string_view pref, double level);
  // What a dialog button does; true when the window closes.
  bool action(std::string_view action);

  const Context& c_;
  bool open_ = false;
  int64_t drag_ = 0;  // the dragged item's index plus one
};

}  // namespace tarvik::windows
