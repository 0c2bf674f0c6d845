// Widgets fed by the server's scripts: each frame the play screen describes the layout's widgets
// to the interface as JSON, with every text widget showing the last text the server sent under
// its name, and turns a press of a widget button back into the call the server hears.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/uilayout/panel.h"

namespace tarvik::widgetfeed {

// The game's extension value under a name, or none when the server never sent one.
using ExtValue = std::function<std::optional<std::string_view>(std::string_view name)>;

// What a widget button sends: the play screen puts it into an ExtCall message.
struct Call {
  std::string Name;
  std::string Payload;
  bool operator==(const Call&) const = default;
};

// The JSON array of the widgets, in list order; the empty text when there are no widgets.
std::string WidgetsState(std::span<const uilayout::Widget> widgets, const ExtValue& ext);

// The call of the press "ext:N", given N: none unless N is the number of a button widget.
std::optional<Call> WidgetCall(std::span<const uilayout::Widget> widgets, std::string_view number);

}  // namespace tarvik::widgetfeed
