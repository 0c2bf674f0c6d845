#include "ui/screen/capture.h"

#include "foundation/files/file.h"
#include "platform/gfx/draw.h"
#include "platform/image/codec.h"

namespace tarvik::screen {

Result<> Capture::Update(const gfx::Input& input) {
  if (failed_) return Fail(*failed_);
  if (!done_) return game_.Update(input);
  return Fail(gfx::End());
}

void Capture::Draw(gfx::Image& screen) {
  game_.Draw(screen);
  ++drawn_;
  if (drawn_ < frame_ || done_) return;
  if (auto written = WritePng(path_, screen); !written) failed_ = written.error();
  done_ = true;
}

Result<> WritePng(const files::Path& path, const gfx::Image& screen) {
  // The picture is renamed over whatever the path names, which would replace a device, a pipe
  // or a socket as readily as an old picture: only a regular file may be there.
  if (auto info = files::Info(path); info && info->Type != files::FileType::kFile)
    return Fail(kInvalid, "screenshot: {} is not a regular file", files::ToUtf8(path));
  return image::WritePng(path, gfx::ReadPixels(screen)).transform_error(Wrap("screenshot"));
}

}  // namespace tarvik::screen
