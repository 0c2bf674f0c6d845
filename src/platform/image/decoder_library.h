// Inside the package: the picture decoders' functions that Decode calls, as one table. On Linux
// their library is loaded at the first picture decoded, so that a process that decodes none (the
// launcher's home screen) maps neither it nor the half-dozen format libraries it brings (TIFF,
// JPEG, WebP and theirs); elsewhere it is linked as usual and the table holds its functions.
#pragma once

#include <SDL_image.h>

#include "foundation/error/error.h"
#include "platform/os/shared_library.h"

namespace tarvik::image::detail {

#define TARVIK_DECODER_FUNCTIONS(X) \
  X(Init, IMG_Init)                 \
  X(LoadTypedRW, IMG_LoadTyped_RW)

struct Decoders {
  TARVIK_DECODER_FUNCTIONS(TARVIK_LIBRARY_FIELD)
};

// The table, with the decoders' own start-up made (which is not safe to race); loaded at the first
// call and kept for the rest of the run. Fails when the library cannot be loaded or lacks a
// function.
Result<const Decoders*> LoadDecoders();

}  // namespace tarvik::image::detail
