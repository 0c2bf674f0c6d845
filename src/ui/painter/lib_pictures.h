// The asset library's pictures as the interface shows them while the studio has its library
// open: read on one background task, newest request first, kept within a byte budget with the
// least recently used evicted. The frame loop never waits: a picture not read yet is simply
// absent that frame and shows in a later one.
//
// The record is shared: the reader task holds it too, so dropping the studio's handle while a
// read runs is safe; the task finishes its waiting names and ends. GPU images of pictures are
// made on the frame loop only, and those of evicted pictures are let go there (Settle).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/tasks/crew.h"
#include "platform/gfx/image.h"
#include "platform/image/picture.h"

namespace tarvik::painter {

inline constexpr int64_t kLibraryBudget = int64_t{48} << 20;
// Names that failed are not read again, up to this many.
inline constexpr size_t kLibraryFailuresKept = 4096;

struct LibPicture {
  std::string Name;
  image::Picture Pixels;  // top-left corner at (0, 0); never changes once kept
  gfx::Image Shown;       // made on its first painting, on the frame loop
};

class LibPictures : public std::enable_shared_from_this<LibPictures> {
 public:
  // Reads the picture of a name: "lib/" and an asset id, or "prefab/", a prefab's id, a slash and
  // a variant number. Called on the reader task, without the lock.
  using Load = std::function<Result<image::Picture>(std::string_view name)>;

  // `crew` counts the reader task; it must outlive the record's use.
  static std::shared_ptr<LibPictures> New(Load load, tasks::Crew& crew, int64_t budget = kLibraryBudget);
  // Use New: the reader task needs a shared handle.
  LibPictures(Load load, tasks::Crew& crew, int64_t budget);

  // The picture, or null while it is not read yet or cannot be read; on the frame loop. A miss
  // queues the name once and starts the reader when none runs.
  std::shared_ptr<LibPicture> Picture(std::string_view name);
  // Adds a read picture and evicts down to the budget, never the newest one.
  void Keep(const std::shared_ptr<LibPicture>& picture);
  // Hands over the pictures evicted since the last call, for the frame loop to drop.
  std::vector<std::shared_ptr<LibPicture>> TakeEvicted();
  // On the frame loop, when the record is let go: the GPU images of the kept pictures, taken out
  // of them, so that none is released wherever the record's last handle happens to go.
  std::vector<gfx::Image> TakeImages();

  int64_t Used() const;
  bool Reading() const;
  size_t Waiting() const;

 private:
  // The reader task's loop: until no name waits.
  void readAll();
  void keepLocked(const std::shared_ptr<LibPicture>& picture);

  const Load load_;
  tasks::Crew& crew_;
  const int64_t budget_;

  mutable std::mutex mu_;
  int64_t used_ = 0;
  std::list<std::shared_ptr<LibPicture>> order_;  // most recently used first
  std::unordered_map<std::string, std::list<std::shared_ptr<LibPicture>>::iterator> by_;
  std::vector<std::string> waiting_;  // the newest last
  std::set<std::string, std::less<>> queued_;
  std::set<std::string, std::less<>> failed_;  // forgotten all at once past kLibraryFailuresKept
  std::vector<std::shared_ptr<LibPicture>> evicted_;
  bool reading_ = false;
};

}  // namespace tarvik::painter
