// What the bridge's tests share: whether this system makes the local sockets the host listens on.
#pragma once

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/net/dial.h"

namespace tarvik::bridge::testing {

// Why this system makes no local sockets here, or nothing when it does; probed once. Tests of a
// listening host skip with it.
inline const std::optional<std::string>& LocalSocketsRefused() {
  static const std::optional<std::string> refused = []() -> std::optional<std::string> {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tarvik-bridge-probe-" + std::to_string(std::random_device{}()));
    auto listener = net::ListenLocal(path.string());
    if (!listener) return "this system makes no local sockets: " + listener.error().Text();
    listener->reset();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return std::nullopt;
  }();
  return refused;
}

}  // namespace tarvik::bridge::testing
