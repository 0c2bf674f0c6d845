// The game folders whose pictures may be read again after the GPU lets them go.
#pragma once

#include <memory>

#include "foundation/files/tree.h"

namespace tarvik::render {

// Lets the image caches that read `files` give their pictures a way to be read again from it
// (see gfx::SetSource): a picture drawn only from its copy at its drawn size (an interface
// backdrop) then costs the GPU no texture of its own size. The tree is held weakly: once it is
// gone, a picture that was let go is blank.
void MayReadAgain(const std::shared_ptr<const files::Tree>& files);

}  // namespace tarvik::render
