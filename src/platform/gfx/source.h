// Pictures whose pixels can be had again from where they came from.
#pragma once

#include <functional>
#include <optional>

#include "platform/gfx/image.h"
#include "platform/image/picture.h"

namespace tarvik::gfx {

// Gives an image made from a picture a way to have its pixels again, such as decoding its file
// anew. While it is drawn whole only from its copy at the size it is drawn crisp (an interface
// backdrop at a scale that is not whole), the GPU lets its own texture go; drawn any other way,
// read or drawn onto, it is made again from `source`, on the frame loop's thread. A source that
// gives nothing, or pixels of another size, leaves the image blank from then on. Set it before
// the image is first drawn.
void SetSource(const Image& image, std::function<std::optional<image::Picture>()> source);

}  // namespace tarvik::gfx
