// The sheets the sample world draws and the graphics cut from them: a growing animation table
// and the pictures it cuts from, numbered as the game files number them (graphics/N.png).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "model/content/anim.h"
#include "platform/image/picture.h"

namespace tarvik::sample {

class Atlas {
 public:
  // A new transparent sheet; numbers count from 1.
  int64_t NewSheet(int w, int h);
  image::Picture& Sheet(int64_t n) { return sheets_.at(n); }
  const std::map<int64_t, image::Picture>& Sheets() const { return sheets_; }

  // The next free graphic cut from a sheet, or made of frames of others.
  int64_t Cut(int64_t sheet, int x, int y, int w, int h);
  int64_t Animate(std::vector<int64_t> frames, int64_t speed);
  // A graphic at a number of its own choosing (the rain curtain's fixed number).
  void CutAt(int64_t number, int64_t sheet, int x, int y, int w, int h);

  content::Anim& Anim() { return anim_; }
  const content::Anim& Anim() const { return anim_; }
  int64_t LastGraphic() const { return next_ - 1; }

  // The picture of a still graphic (the first frame of an animation); empty when none.
  image::Picture Picture(int64_t graphic) const;

 private:
  content::Anim anim_;
  std::map<int64_t, image::Picture> sheets_;
  int64_t next_ = 1;
};

}  // namespace tarvik::sample
