// A script engine as the client drives it, once a frame, wherever it runs: in this process or in
// the script host process. Screens and the launcher hold engines through this interface and
// start them through a Starter, so that they need no script engine themselves.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "scripting/exchange/input.h"
#include "scripting/exchange/output.h"
#include "scripting/exchange/package.h"
#include "scripting/exchange/store.h"

namespace tarvik::exchange {

class Engine {
 public:
  virtual ~Engine() = default;
  // Switches the scripts off for good and lets their resources go; a second call does nothing.
  virtual void Close() = 0;
  // One frame. Always answers, also when off: then with Unanswered(in).
  virtual Output Frame(const Input& in) = 0;
  virtual bool Off() const = 0;
  // As Close, for an engine whose owner keeps it a while longer.
  virtual void SwitchOff() = 0;
};

// Makes an engine for the packages, with the store kept from the last visit and the interface
// settings (none for a game's own scripts without an interface).
using Starter = std::function<Result<std::unique_ptr<Engine>>(
    const std::vector<Package>& packages, const Store& store, const std::optional<UI>& ui)>;

}  // namespace tarvik::exchange
