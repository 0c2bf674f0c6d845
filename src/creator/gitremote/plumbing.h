// Git's plumbing as the helper uses it: commands run to their end with their input given, and
// one long `cat-file --batch` whose requests are written from a thread of their own while its
// answers are read, so that neither side waits on a full pipe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "foundation/error/error.h"
#include "platform/net/stream.h"
#include "platform/os/process.h"

namespace tarvik::gitremote {

struct Plumbing {
  std::string Git = "git";
  // Standard output of the command; its standard error, trimmed, in the error.
  Result<std::string> Run(std::vector<std::string> args, std::string input = {}) const;
};

class Batch {
 public:
  // Starts reading these objects, in this order.
  static Result<std::unique_ptr<Batch>> Open(const Plumbing& git, std::vector<std::string> ids);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // The next object's size; it must be a blob. Its content is read with Read before the next.
  Result<int64_t> Next(const std::string& id);
  // Part of the current object's content; 0 at its end.
  Result<size_t> Read(std::span<uint8_t> buffer);
  // The whole current object.
  Result<std::string> ReadAll();

 private:
  Batch() = default;
  Result<void> fill();
  Result<std::string> line();

  std::optional<os::Child> child_;
  std::unique_ptr<net::Stream> out_;
  std::thread writer_;
  std::vector<uint8_t> buffer_;
  size_t start_ = 0, end_ = 0;
  int64_t left_ = 0;      // of the current object
  bool trailer_ = false;  // the line feed after the current object is still to be read
};

// One `mktree --batch` for many trees: each is written whole, then its id is read back.
class TreeWriter {
 public:
  static Result<std::unique_ptr<TreeWriter>> Open(const Plumbing& git);
  ~TreeWriter();
  TreeWriter(const TreeWriter&) = delete;
  TreeWriter& operator=(const TreeWriter&) = delete;

  // `entries`: "MODE TYPE ID\tNAME" records, each ended by a NUL.
  Result<std::string> Make(std::string_view entries);

 private:
  TreeWriter() = default;
  std::optional<os::Child> child_;
  std::unique_ptr<net::Stream> in_, out_;
  std::string pending_;
};

}  // namespace tarvik::gitremote
