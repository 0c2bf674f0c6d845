// Ogg Vorbis sounds turned into what the mixer plays: 44100 Hz stereo float frames, whatever
// the file's own rate and channels. A Sound is decoded whole (short effects, heard many
// times); a Stream decodes as it plays (music, long loops) and may loop without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::mixer {

inline constexpr int kRate = 44100;
inline constexpr ErrorKind kBadSound{"mixer: bad sound"};
inline constexpr ErrorKind kTooLong{"mixer: too long to decode whole"};

// The longest sound decoded whole (10 minutes); longer ones are streamed.
inline constexpr size_t kMostWholeFrames = size_t{kRate} * 600;

// Interleaved stereo frames at kRate.
struct Sound {
  std::vector<float> Samples;  // left, right, left, right, ...
  size_t Frames() const { return Samples.size() / 2; }
};

class Stream {
 public:
  // Reads the file's headers; the bytes are kept by the stream.
  static Result<std::unique_ptr<Stream>> Open(std::vector<std::byte> file, bool loop);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Fills up to out.size() / 2 frames; fewer only at the end of a stream that does not loop
  // (or on a decoding error, which ends it).
  size_t Read(std::span<float> out);
  bool Ended() const;
  int SourceRate() const;
  int SourceChannels() const;
  // The frames at kRate that the file says it holds (its last page's position), or -1 when it
  // does not say. A damaged or hostile file may hold more or fewer.
  int64_t ClaimedFrames() const;

 private:
  struct Impl;
  explicit Stream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The whole file, decoded and converted: at most `mostFrames` frames, or it fails with kTooLong,
// judged from the length the file claims before any of it is decoded and again as it is.
Result<std::shared_ptr<const Sound>> Decode(std::span<const std::byte> file,
                                            size_t mostFrames = kMostWholeFrames);

}  // namespace tarvik::mixer
