// The checks a file's new bytes pass before the workspace writes them, so that what the server
// or the client next loads does not break: JSON that reads as one value, Luau that compiles,
// TOML that parses and that the engine's own loaders take, map grids that decode. At most one
// problem is found; Check itself never fails, a failure of its own becomes the problem.
#pragma once

#include <string_view>
#include <vector>

#include "creator/studio/workspace.h"

namespace tarvik::studio {

std::vector<Problem> Check(std::string_view path, std::string_view bytes);

// The problem an error reads as: its text, and the number after its first "línea " or "line ".
Problem ProblemOf(const Error& error);

}  // namespace tarvik::studio
