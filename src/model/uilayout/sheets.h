// Sheets: small forms of a base's own, with pictures, labels, boxes, answers that the server's
// scripts send, fields to type in or choose from, and buttons that compose one line from them.
// This is the file's half; the open sheet belongs to the play screen.
#pragma once

#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "model/uilayout/blocks.h"
#include "model/uilayout/values.h"

namespace tarvik::uilayout {

struct SheetField {
  uilayout::Field Field;
  std::string Name;  // "{name}" in a button's action stands for the field's value
  int64_t Max = 0;   // 0 or less means 100
  bool Lines = false;
  std::vector<std::string> Options;  // when not empty: a drop-down list of these
  bool operator==(const SheetField&) const = default;
  // The most characters that can be typed.
  int64_t Limit() const { return Max > 0 ? Max : 100; }
  static constexpr auto Fields(auto& f) {
    return f.Embed(&SheetField::Field), f("name", "Name", &SheetField::Name),
           f("max", "Max", &SheetField::Max), f("lines", "Lines", &SheetField::Lines),
           f("options", "Options", &SheetField::Options);
  }
};

struct SheetButton {
  Control Button;
  std::string Action;  // "close", or "line:" or "type:" and a text with placeholders
  bool Close = false;
  bool Clear = false;
  bool operator==(const SheetButton&) const = default;
  // The action with each "{name}" replaced by that field's value, trimmed; an unknown name gives
  // the empty text. One pass from left to right: a value is never expanded again.
  std::string Line(const Values& values) const;
  static constexpr auto Fields(auto& f) {
    return f.Embed(&SheetButton::Button), f("action", "Action", &SheetButton::Action),
           f("close", "Close", &SheetButton::Close), f("clear", "Clear", &SheetButton::Clear);
  }
};

struct Sheet {
  std::string Name;
  int64_t X = 0, Y = 0;
  std::string Ask;  // sent as an ExtCall name when the sheet opens
  std::vector<Picture> Images;
  std::vector<uilayout::Label> Labels;
  std::vector<Answer> Answers;
  std::vector<SheetField> Inputs;  // the key "fields"
  std::vector<SheetButton> Buttons;
  Control Close;
  std::vector<Box> Boxes;
  bool operator==(const Sheet&) const = default;
  Point Origin() const { return {X, Y}; }
  Result<void> Check(std::string_view prefix) const;
  static constexpr auto Fields(auto& f) {
    return f("name", "Name", &Sheet::Name), f("x", "X", &Sheet::X), f("y", "Y", &Sheet::Y),
           f("ask", "Ask", &Sheet::Ask), f("images", "Images", &Sheet::Images),
           f("labels", "Labels", &Sheet::Labels), f("answers", "Answers", &Sheet::Answers),
           f("fields", "Fields", &Sheet::Inputs), f("buttons", "Buttons", &Sheet::Buttons),
           f("close", "Close", &Sheet::Close), f("boxes", "Boxes", &Sheet::Boxes);
  }
};

// Each "{name}" of an action whose name is a-z, 0-9 and "_" (possibly empty), in order.
std::vector<std::string_view> ActionPlaceholders(std::string_view action);

}  // namespace tarvik::uilayout
