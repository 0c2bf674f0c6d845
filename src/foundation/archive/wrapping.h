// The name a wrapping goes by in this library's error texts, which the inflating and the
// compressing halves share.
#pragma once

#include "foundation/archive/deflate.h"

namespace tarvik::archive {

const char* NameOf(Wrapping wrapping);

}  // namespace tarvik::archive
