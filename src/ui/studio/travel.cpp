/*
 * Turns a target string into a "goto" request and sends it from a background step. That step
 * returns a closure which gets the studio back and puts the reply, or the error, into the notice;
 * a target of another form starts no step at all.
 */
#include "ui/studio/travel.h"

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {
namespace {

int64_t numberOr0(std::string_view text) { return text::ParseInt(text).value_or(0); }

}  // namespace

void GoTo(Studio& studio, std::string_view target) {
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view kind = target.substr(0, colon), rest = target.substr(colon + 1);
  studio::Request request{.Op = "goto"};
  if (kind == "at") {
    const size_t a = rest.find(':');
    const size_t b = a == std::string_view::npos ? a : rest.find(':', a + 1);
    // Exactly three parts are accepted: in "at:5:10:20" the rest is "5:10:20", so a is 1, b is 4
    // and the middle piece is "10"; two or four parts send nothing.
    if (b == std::string_view::npos || rest.find(':', b + 1) != std::string_view::npos) return;
    request.Map = numberOr0(rest.substr(0, a));
    request.X = numberOr0(rest.substr(a + 1, b - a - 1));
    request.Y = numberOr0(rest.substr(b + 1));
  } else if (kind == "npc") {
    request.Kind = "npc";
    request.Num = numberOr0(rest);
  } else {
    return;
  }
  const Studio* caller = &studio;
  studio.Later([caller, request](const tasks::StopToken& stop) -> Studio::Done {
    Result<studio::Reply> reply = caller->Call(stop, kCallLimit, request);
    return [reply = std::move(reply)](Studio& s) {
      if (!reply) return s.Say("No pude ir: " + reply.error().Text(), true);
      s.Say(fmt::format("Fuiste al mapa {} ({}, {}).", reply->Map, reply->X, reply->Y), false);
    };
  });
}

}  // namespace tarvik::studiomode
