// The React-Lua library as npm lays it out (package folders with their package.json files and
// Luau sources), carried inside the program, to be mounted for scripts under the alias "pkg".
#pragma once

#include <memory>

#include "foundation/files/tree.h"
#include "scripting/script/runtime.h"

namespace tarvik::reactlua {

// A view of the installed packages: "@jsdotlua/react/package.json", "symbol-luau/src/...".
std::shared_ptr<const files::Tree> Packages();
// Mounts them under "pkg", where their own requires ("@pkg/@jsdotlua/shared") look.
void Mount(script::Runtime& runtime);

}  // namespace tarvik::reactlua
