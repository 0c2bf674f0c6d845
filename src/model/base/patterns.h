// The fixed text forms of base and mod manifests: ids, versions, engine ranges, pack references
// and SHA-256 texts. Each test takes the whole text; letters are ASCII only.
#pragma once

#include <string_view>

namespace tarvik::base {

// One word, or two joined by one "/"; a word starts with [a-z0-9] and goes on with [a-z0-9._-].
bool IsId(std::string_view text);
// "major.minor.patch": three decimal numbers without leading zeros.
bool IsVersion(std::string_view text);
// A first constraint with an optional operator (>=, >, <=, <, =, ^) written right before a
// version of one to three numbers, then constraints after commas (white space allowed around the
// comma only), each with an operator other than ^.
bool IsEngineRange(std::string_view text);
// "author/name@version", the version one number or three.
bool IsPackRef(std::string_view text);
// 64 lower-case hexadecimal digits.
bool IsSha256(std::string_view text);

}  // namespace tarvik::base
