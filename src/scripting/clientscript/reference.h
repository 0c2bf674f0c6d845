// The reference of what client scripts reach through the game service, the LocalPlayer's
// attributes, the store classes and the channel class: one row a member with its arguments,
// result, permission and a short description. The studio's document of the client-script API
// is written from these rows; the running engine never looks them up.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::clientscript {

struct Arg {
  std::string Name;
  std::string Type;
  bool Optional = false;
  friend bool operator==(const Arg&, const Arg&) = default;
};

struct Member {
  std::string_view Class;  // "Orvane", "Panel", "Spells", "Player", "Inventory slot", ...
  std::string_view Kind;   // "property", "event", "method" or "attribute"
  std::string_view Name;
  std::string_view Permission;  // empty: none
  std::vector<Arg> Args;
  std::string_view Returns;  // the result or value type; empty for none
  std::string_view Doc;
};

// An argument text ("x: number, n?: number") as its arguments: split at commas outside
// brackets, trimmed, empty pieces dropped, cut at the first ":", a trailing "?" marking an
// optional one.
std::vector<Arg> Args(std::string_view text);

// Every row, in the document's order.
std::span<const Member> Reference();

}  // namespace tarvik::clientscript
