// Number texts of the bridge, until the shared text package offers them.
#pragma once

#include <string>

namespace tarvik::luau::detail {

// The shortest digits that read back to x, in %g form (exponent below -4 or from 6 up: 1e-05,
// 1.2345675e+06; else plain: 0.0001, 123456.5). Finite x only.
std::string ShortestG(double x);

}  // namespace tarvik::luau::detail
