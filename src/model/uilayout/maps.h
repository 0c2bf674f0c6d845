// The parts of the layout that the engine itself draws or writes: the minimap, the world map
// window with its geometry (which rectangle the map's picture takes, which pixel a tile falls on,
// which tile lies under a pixel), and how numbers are written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "model/uilayout/values.h"

namespace tarvik::uilayout {

struct MinimapMarkers {
  std::string Self, Creature, Citizen, Criminal;
  bool operator==(const MinimapMarkers&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("self", "Self", &MinimapMarkers::Self), f("creature", "Creature", &MinimapMarkers::Creature),
           f("citizen", "Citizen", &MinimapMarkers::Citizen),
           f("criminal", "Criminal", &MinimapMarkers::Criminal);
  }
};

struct Minimap {
  uilayout::Area Area;
  std::string Marker;   // the player's dot; red when empty
  std::string Picture;  // "{map}" stands for the map's number
  bool Follow = false;  // show the part around the player
  MinimapMarkers Markers;
  bool operator==(const Minimap&) const = default;
  std::string PictureOf(const Values& values) const { return Fill(Picture, values); }
  Result<void> Check() const;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &Minimap::Area), f("marker", "Marker", &Minimap::Marker),
           f("picture", "Picture", &Minimap::Picture), f("follow", "Follow", &Minimap::Follow),
           f("markers", "Markers", &Minimap::Markers);
  }
};

struct WorldMarker {
  int64_t Side = 0;  // diameter, at least 2
  std::string Color, Border;
  bool operator==(const WorldMarker&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("side", "Side", &WorldMarker::Side), f("color", "Color", &WorldMarker::Color),
           f("border", "Border", &WorldMarker::Border);
  }
};

// The note written beside the player's mark.
struct HereNote {
  std::string Text, Flipped;
  int64_t FlipX = 0, DX = 0, FlippedDX = 0, DY = 0;
  double Size = 0;
  std::string Color;
  bool operator==(const HereNote&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("text", "Text", &HereNote::Text), f("flipped", "Flipped", &HereNote::Flipped),
           f("flip_x", "FlipX", &HereNote::FlipX), f("dx", "DX", &HereNote::DX),
           f("flipped_dx", "FlippedDX", &HereNote::FlippedDX), f("dy", "DY", &HereNote::DY),
           f("size", "Size", &HereNote::Size), f("color", "Color", &HereNote::Color);
  }
};

// The coordinates under the mouse; "{x}" and "{y}" stand for them.
struct Note {
  std::string Text;
  int64_t DX = 0, DY = 0;
  double Size = 0;
  std::string Color;
  bool operator==(const Note&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("text", "Text", &Note::Text), f("dx", "DX", &Note::DX), f("dy", "DY", &Note::DY),
           f("size", "Size", &Note::Size), f("color", "Color", &Note::Color);
  }
};

struct PictureButton {
  uilayout::Area Area;
  std::string Picture, Hover, Down;
  bool operator==(const PictureButton&) const = default;
  bool IsSet() const { return Area.IsSet() || !Picture.empty() || !Hover.empty() || !Down.empty(); }
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &PictureButton::Area), f("picture", "Picture", &PictureButton::Picture),
           f("hover", "Hover", &PictureButton::Hover), f("down", "Down", &PictureButton::Down);
  }
};

struct MapButton {
  int64_t Map = 0;
  PictureButton Button;
  bool operator==(const MapButton&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("map", "Map", &MapButton::Map), f.Embed(&MapButton::Button);
  }
};

struct WindowButton {
  std::string Action;
  PictureButton Button;
  bool operator==(const WindowButton&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("action", "Action", &WindowButton::Action), f.Embed(&WindowButton::Button);
  }
};

struct WorldMap {
  int64_t X = 0, Y = 0;
  std::string Background;
  std::string Picture;  // "{map}" stands for the number of the map shown
  uilayout::Area Area;  // the box that holds the whole map, in window coordinates
  std::string Fit;      // empty: stretched; "contain": the map keeps its proportion
  WorldMarker Marker;
  HereNote Here;
  Note Coords;
  PictureButton Close;
  std::vector<MapButton> Maps;
  std::vector<uilayout::Label> Labels;
  std::vector<WindowButton> Buttons;
  bool operator==(const WorldMap&) const = default;

  std::string PictureOf(const Values& values) const { return Fill(Picture, values); }
  Point Window() const { return {X, Y}; }
  // The rectangle of `box` that a map of w x h tiles takes.
  Rectangle MapRect(Rectangle box, int64_t w, int64_t h) const;
  // The pixel of tile (x, y), counted from 1.
  Point PixelOf(Rectangle box, int64_t w, int64_t h, int64_t x, int64_t y) const;
  // The tile under a pixel, or none outside the map's rectangle.
  std::optional<Point> TileAt(Rectangle box, int64_t w, int64_t h, int64_t px, int64_t py) const;
  Result<void> Check() const;

  static constexpr auto Fields(auto& f) {
    return f("x", "X", &WorldMap::X), f("y", "Y", &WorldMap::Y),
           f("background", "Background", &WorldMap::Background), f("picture", "Picture", &WorldMap::Picture),
           f("area", "Area", &WorldMap::Area), f("fit", "Fit", &WorldMap::Fit),
           f("marker", "Marker", &WorldMap::Marker), f("here", "Here", &WorldMap::Here),
           f("coords", "Coords", &WorldMap::Coords), f("close", "Close", &WorldMap::Close),
           f("maps", "Maps", &WorldMap::Maps), f("labels", "Labels", &WorldMap::Labels),
           f("buttons", "Buttons", &WorldMap::Buttons);
  }
};

// How gold, experience and percentages are written.
struct Numbers {
  std::string Thousands;  // between groups of three digits; empty for none
  std::string Decimal;    // empty: a full stop
  bool operator==(const Numbers&) const = default;
  std::string Int(int64_t n) const;
  std::string Decimals(int decimals, double x) const;
  static constexpr auto Fields(auto& f) {
    return f("thousands", "Thousands", &Numbers::Thousands), f("decimal", "Decimal", &Numbers::Decimal);
  }
};

}  // namespace tarvik::uilayout
