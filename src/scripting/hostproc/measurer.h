// Text measured with the embedded text face, regular or bold, as the client draws it. It needs
// no window and no GPU, so the script host measures with the very faces of the client; the host
// makes one before its lock-down, as loading the faces is start-up work.
#pragma once

#include <memory>

#include "foundation/error/error.h"
#include "platform/font/builtin.h"
#include "scripting/dmgui/draw.h"

namespace tarvik::hostproc {

class FaceMeasurer final : public dmgui::TextMeasurer {
 public:
  static Result<std::unique_ptr<FaceMeasurer>> Load();
  explicit FaceMeasurer(font::Typefaces faces) : faces_(std::move(faces)) {}
  // Width of the widest line, height one size per line. A font whose name holds "Bold" (or
  // "Heavy", "Black") is the bold weight. A size that is not a finite positive number measures
  // nothing.
  dm::Vector2 Measure(std::string_view text, std::string_view font, double size) const override;

 private:
  font::Typefaces faces_;
};

}  // namespace tarvik::hostproc
