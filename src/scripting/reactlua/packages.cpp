/*
 * Wraps the package files embedded in the program in a new tree for each caller, mounted as "pkg".
 */
#include "scripting/reactlua/packages.h"

#include "foundation/files/embedded.h"

TARVIK_EMBEDDED(ReactLuaPackages)

namespace tarvik::reactlua {

std::shared_ptr<const files::Tree> Packages() {
  return std::make_shared<files::EmbeddedTree>(embedded::ReactLuaPackages());
}

void Mount(script::Runtime& runtime) { runtime.Mount("pkg", Packages()); }

}  // namespace tarvik::reactlua
