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
  // A batch that reads one object at a time, as Ask names them: one git for every question of a
  // run. Each answer is small to ask for and read whole before the next, so nothing waits on a
  // full pipe without a writer of its own.
  static Result<std::unique_ptr<Batch>> OpenAsking(const Plumbing& git);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // The next object's size; it must be a blob. Its content is read with Read before the next.
  Result<int64_t> Next(const std::string& id);
  // Part of the current object's content; 0 at its end.
  Result<size_t> Read(std::span<uint8_t> buffer);
  // The whole current object.
  Result<std::string> ReadAll();

  // Asking: the object a name stands for (an id, or any name git takes, like "main^{commit}"),
  // of that type (an empty type takes any); nothing when there is none. Its content is read as
  // after Next. Objects written meanwhile are found: git looks again before it answers missing.
  struct Object {
    std::string ID;
    int64_t Size = 0;
  };
  Result<std::optional<Object>> Ask(std::string_view name, std::string_view type);

 private:
  Batch() = default;
  Result<void> fill();
  Result<std::string> line();
  Result<void> skipRest();  // of the current object, and the line feed after it
  static Result<std::unique_ptr<Batch>> start(const Plumbing& git);

  std::optional<os::Child> child_;
  std::unique_ptr<net::Stream> out_;
  std::unique_ptr<net::Stream> in_;  // asking only
  std::thread writer_;
  std::vector<uint8_t> buffer_;
  size_t start_ = 0, end_ = 0;
  int64_t left_ = 0;      // of the current object
  bool trailer_ = false;  // the line feed after the current object is still to be read
};

// A git command kept running for many requests, each answered with one line: `mktree --batch`
// (a tree's records, each ended by a NUL, then an empty one) and `hash-object --stdin-paths` (a
// path and a line feed). Git answers each before it reads the next, so nothing waits on a full
// pipe, and one start serves a whole fetch.
class Answering {
 public:
  static Result<std::unique_ptr<Answering>> Open(const Plumbing& git, std::vector<std::string> args);
  ~Answering();
  Answering(const Answering&) = delete;
  Answering& operator=(const Answering&) = delete;

  // The answer, without its line feed.
  Result<std::string> Ask(std::string_view request);

 private:
  Answering() = default;
  std::string shown_;
  std::optional<os::Child> child_;
  std::unique_ptr<net::Stream> in_, out_;
  std::string pending_;
};

// `entries`: "MODE TYPE ID\tNAME" records, each ended by a NUL; the id of the tree they make.
Result<std::string> MakeTree(Answering& mktree, std::string_view entries);

}  // namespace tarvik::gitremote
