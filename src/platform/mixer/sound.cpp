/*
 * Ogg Vorbis bytes held in memory become 44100 Hz stereo frames here. Data is pulled through in
 * stages: Read asks sourceFrame for single frames, which calls refill when its buffer is used up,
 * and refill has vorbisfile decode from the bytes through the callbacks. Decode is a client of the
 * same path: it opens a stream that does not loop and reads it to its end under a frame limit. A
 * stream carries its position between calls and takes no lock.
 */
#include "platform/mixer/sound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace tarvik::mixer {
namespace {

// vorbisfile reads through these callbacks from the bytes the stream owns.
struct Source {
  std::vector<std::byte> bytes;
  size_t at = 0;
};

// Follows fread: the result counts whole items, not bytes, and 0 means the end. The copy is cut to
// the bytes left, so `at` cannot pass the end.
size_t readBytes(void* into, size_t size, size_t count, void* source) {
  auto* s = static_cast<Source*>(source);
  const size_t n = std::min(size * count, s->bytes.size() - s->at);
  if (n == 0) return 0;
  std::memcpy(into, s->bytes.data() + s->at, n);
  s->at += n;
  return size == 0 ? 0 : n / size;
}

// Follows fseek: a target outside 0..size returns -1 and leaves the position alone; the end itself
// is allowed.
int seekBytes(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<Source*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->at)
                                          : static_cast<ogg_int64_t>(s->bytes.size());
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(s->bytes.size())) return -1;
  s->at = static_cast<size_t>(to);
  return 0;
}

long tellBytes(void* source) { return static_cast<long>(static_cast<Source*>(source)->at); }

}  // namespace

// vorbisfile keeps a pointer to `source`, so an Impl must stay at one address once opened; it
// lives on the heap and only its unique_ptr moves.
struct Stream::Impl {
  Source source;
  OggVorbis_File file{};
  // Set only after a successful open, since ov_clear must not run on a file whose open failed.
  bool opened = false;
  bool loop = false;
  bool ended = false;
  int rate = 0;
  int channels = 0;
  // Resampling by linear interpolation between the two source frames around the position.
  double step = 1;   // source frames per output frame
  double phase = 0;  // position between prev and next, 0..1
  float prev[2] = {0, 0};
  float next[2] = {0, 0};
  bool primed = false;
  std::vector<float> pending;  // decoded stereo source frames not yet used
  // Counts frames, while `pending` holds two floats for each.
  size_t used = 0;

  ~Impl() {
    if (opened) ov_clear(&file);
  }

  // Decodes more source frames into `pending`; false at the true end.
  bool refill() {
    pending.clear();
    used = 0;
    // The second attempt is for the read after a rewind. The bound also keeps a looping file that
    // yields no frames from spinning here forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
      float** pcm = nullptr;
      int section = 0;
      const long n = ov_read_float(&file, &pcm, 1024, &section);
      if (n > 0) {
        const vorbis_info* info = ov_info(&file, section);
        const int ch = info ? info->channels : channels;
        // Left and right of the usual channel orders: mono doubled; L C R ... takes the third.
        const int right = ch == 1 ? 0 : (ch == 3 || ch >= 5) ? 2 : 1;
        pending.reserve(static_cast<size_t>(n) * 2);
        for (long i = 0; i < n; ++i) {
          pending.push_back(pcm[0][i]);
          pending.push_back(pcm[right][i]);
        }
        return true;
      }
      if (n < 0 && n != OV_HOLE) return false;  // a broken stream ends here
      if (n == OV_HOLE) continue;
      if (!loop || ov_pcm_seek(&file, 0) != 0) return false;
    }
    return false;
  }

  bool sourceFrame(float out[2]) {
    if (used * 2 >= pending.size() && !refill()) return false;
    out[0] = pending[used * 2];
    out[1] = pending[used * 2 + 1];
    ++used;
    return true;
  }
};

Stream::Stream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Stream::~Stream() = default;

Result<std::unique_ptr<Stream>> Stream::Open(std::vector<std::byte> file, bool loop) {
  auto impl = std::make_unique<Impl>();
  impl->source.bytes = std::move(file);
  impl->loop = loop;
  // No close callback: the bytes belong to Impl and go with it.
  const ov_callbacks callbacks{readBytes, seekBytes, nullptr, tellBytes};
  const int err = ov_open_callbacks(&impl->source, &impl->file, nullptr, 0, callbacks);
  if (err != 0) return Fail(kBadSound, "mixer: not an Ogg Vorbis file (error {})", err);
  impl->opened = true;
  const vorbis_info* info = ov_info(&impl->file, -1);
  if (info == nullptr || info->rate <= 0 || info->channels <= 0) {
    return Fail(kBadSound, "mixer: Vorbis stream without a rate or channels");
  }
  impl->rate = static_cast<int>(info->rate);
  impl->channels = info->channels;
  // A 22050 Hz file gives 0.5, so each source frame spans two output frames; 48000 Hz gives about
  // 1.09, so now and then a source frame is passed over.
  impl->step = static_cast<double>(impl->rate) / kRate;
  return std::unique_ptr<Stream>(new Stream(std::move(impl)));
}

// Each output frame is a blend of `prev` and `next` weighted by `phase`. These outlive the call,
// so consecutive reads join without a seam whatever their sizes.
size_t Stream::Read(std::span<float> out) {
  Impl& s = *impl_;
  const size_t want = out.size() / 2;
  size_t made = 0;
  if (s.ended) return 0;
  if (!s.primed) {
    if (!s.sourceFrame(s.prev)) {
      s.ended = true;
      return 0;
    }
    // A source of a single frame has no second one to blend towards, so the first stands in for
    // both.
    if (!s.sourceFrame(s.next)) std::copy_n(s.prev, 2, s.next);
    s.primed = true;
  }
  while (made < want) {
    const float t = static_cast<float>(s.phase);
    out[made * 2] = s.prev[0] + (s.next[0] - s.prev[0]) * t;
    out[made * 2 + 1] = s.prev[1] + (s.next[1] - s.prev[1]) * t;
    ++made;
    s.phase += s.step;
    // A loop rather than a test, because a step above 1 can cross several source frames: at 88200
    // Hz the step is 2 and each output frame consumes two.
    while (s.phase >= 1) {
      s.phase -= 1;
      std::copy_n(s.next, 2, s.prev);
      if (!s.sourceFrame(s.next)) {
        s.ended = true;
        return made;
      }
    }
  }
  return made;
}

bool Stream::Ended() const { return impl_->ended; }
int Stream::SourceRate() const { return impl_->rate; }
int Stream::SourceChannels() const { return impl_->channels; }

int64_t Stream::ClaimedFrames() const {
  const ogg_int64_t source = ov_pcm_total(&impl_->file, -1);
  if (source < 0) return -1;
  // At most 2^63 / 44100 frames of any rate: the product stays in range.
  const auto frames = static_cast<long double>(source) * kRate / impl_->rate;
  // Saturates, because converting a floating value beyond the range of int64_t is undefined.
  return frames >= static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(frames);
}

Result<std::shared_ptr<const Sound>> Decode(std::span<const std::byte> file, size_t mostFrames) {
  TRY(auto stream, Stream::Open(std::vector<std::byte>(file.begin(), file.end()), false));
  const auto tooLong = [&](uint64_t frames) {
    return Fail(kTooLong, "mixer: {} frames or more, and at most {} are decoded whole ({:.1f} s)", frames,
                mostFrames, static_cast<double>(mostFrames) / kRate);
  };
  const int64_t claimed = stream->ClaimedFrames();
  // This comes before the reserve below, so a huge claim cannot cause a huge allocation. A claim
  // of 0 or -1 passes, and the check in the loop then does the limiting.
  if (claimed > 0 && static_cast<uint64_t>(claimed) > mostFrames) return tooLong(uint64_t(claimed));
  auto sound = std::make_shared<Sound>();
  // The resampling may give a frame more than the claim.
  if (claimed > 0) sound->Samples.reserve((static_cast<size_t>(claimed) + 1) * 2);
  std::vector<float> chunk(size_t{4096} * 2);
  while (!stream->Ended()) {
    const size_t n = stream->Read(chunk);
    // The claim may be too low, so the running total is checked before each chunk is added.
    if (sound->Frames() + n > mostFrames) return tooLong(sound->Frames() + n);
    sound->Samples.insert(sound->Samples.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(n * 2));
  }
  return std::shared_ptr<const Sound>(std::move(sound));
}

}  // namespace tarvik::mixer
