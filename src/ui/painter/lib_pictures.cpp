#include "ui/painter/lib_pictures.h"

#include "foundation/tasks/job.h"

namespace tarvik::painter {
namespace {

int64_t bytesOf(const image::Picture& p) { return int64_t(p.Width()) * p.Height() * 4; }

// The picture's pixels as a picture of their own with the top-left corner at (0, 0).
image::Picture copied(const image::Picture& from) {
  image::Picture out(from.Width(), from.Height());
  for (int y = 0; y < from.Height(); ++y) {
    const auto src = from.Row(from.Bounds().Y0 + y);
    const auto dst = out.Row(y);
    std::copy(src.begin(), src.end(), dst.begin());
  }
  return out;
}

}  // namespace

std::shared_ptr<LibPictures> LibPictures::New(Load load, tasks::Crew& crew, int64_t budget) {
  return std::make_shared<LibPictures>(std::move(load), crew, budget);
}

LibPictures::LibPictures(Load load, tasks::Crew& crew, int64_t budget)
    : load_(std::move(load)), crew_(crew), budget_(budget) {}

std::shared_ptr<LibPicture> LibPictures::Picture(std::string_view name) {
  std::unique_lock lock(mu_);
  if (const auto at = by_.find(std::string(name)); at != by_.end()) {
    order_.splice(order_.begin(), order_, at->second);
    return *at->second;
  }
  if (failed_.contains(name) || !load_) return nullptr;
  if (!queued_.contains(name)) {
    queued_.emplace(name);
    waiting_.emplace_back(name);
  }
  if (reading_) return nullptr;
  reading_ = true;
  lock.unlock();
  // The task holds the record: it may outlive every other handle, and then ends with its names.
  // Its result is nothing; the job is let go at once and its token is not consulted.
  tasks::Job<bool>::Start(crew_, [self = shared_from_this()](const tasks::StopToken&) -> Result<bool> {
    self->readAll();
    return true;
  }).Abandon();
  return nullptr;
}

void LibPictures::readAll() {
  for (;;) {
    std::string name;
    {
      std::scoped_lock lock(mu_);
      if (waiting_.empty()) {
        reading_ = false;
        return;
      }
      name = std::move(waiting_.back());
      waiting_.pop_back();
    }
    Result<image::Picture> read = load_(name);
    std::shared_ptr<LibPicture> kept;
    if (read && !read->Empty()) kept = std::make_shared<LibPicture>(LibPicture{name, copied(*read), {}});
    std::scoped_lock lock(mu_);
    queued_.erase(name);
    if (kept) {
      keepLocked(kept);
    } else {
      // A picture named afresh for each of many items would otherwise be remembered forever.
      if (failed_.size() >= kLibraryFailuresKept) failed_.clear();
      failed_.insert(std::move(name));
    }
  }
}

void LibPictures::Keep(const std::shared_ptr<LibPicture>& picture) {
  std::scoped_lock lock(mu_);
  keepLocked(picture);
}

void LibPictures::keepLocked(const std::shared_ptr<LibPicture>& picture) {
  if (const auto at = by_.find(picture->Name); at != by_.end()) {
    used_ -= bytesOf((*at->second)->Pixels);
    evicted_.push_back(std::move(*at->second));
    order_.erase(at->second);
    by_.erase(at);
  }
  used_ += bytesOf(picture->Pixels);
  order_.push_front(picture);
  by_[picture->Name] = order_.begin();
  while (used_ > budget_ && order_.size() >= 2) {
    std::shared_ptr<LibPicture> last = std::move(order_.back());
    order_.pop_back();
    by_.erase(last->Name);
    used_ -= bytesOf(last->Pixels);
    // Its GPU image, if it was painted, is let go on the frame loop.
    evicted_.push_back(std::move(last));
  }
}

std::vector<std::shared_ptr<LibPicture>> LibPictures::TakeEvicted() {
  std::scoped_lock lock(mu_);
  return std::exchange(evicted_, {});
}

std::vector<gfx::Image> LibPictures::TakeImages() {
  std::scoped_lock lock(mu_);
  std::vector<gfx::Image> images;
  for (const auto& held : {std::cref(order_)}) {
    for (const std::shared_ptr<LibPicture>& p : held.get()) images.push_back(std::exchange(p->Shown, {}));
  }
  for (const std::shared_ptr<LibPicture>& p : evicted_) images.push_back(std::exchange(p->Shown, {}));
  return images;
}

int64_t LibPictures::Used() const {
  std::scoped_lock lock(mu_);
  return used_;
}

bool LibPictures::Reading() const {
  std::scoped_lock lock(mu_);
  return reading_;
}

size_t LibPictures::Waiting() const {
  std::scoped_lock lock(mu_);
  return waiting_.size();
}

}  // namespace tarvik::painter
