/*
 * Runs git commands and keeps long-lived ones talking over pipes. Batch holds header lines and
 * object contents in one byte buffer: a header sets left_ and trailer_, Read spends left_, and
 * skipRest drops what remains with its line feed, so that the next header starts at the right
 * byte. A batch gets its names either from a writer thread at the start or one at a time through
 * in_, and both kinds are then read the same way. Answering is the simpler exchange of one request
 * for one line, which MakeTree uses.
 */
#include "creator/gitremote/plumbing.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/numbers.h"
#include "foundation/text/words.h"

namespace tarvik::gitremote {

Result<std::string> Plumbing::Run(std::vector<std::string> args, std::string input) const {
  // Built before the arguments are moved into the command, because both error paths below name the
  // whole command line.
  std::string shown = "git";
  for (const std::string& arg : args) shown += " " + arg;
  os::Command command{.program = Git, .args = std::move(args), .input = os::Redirect::Feed(std::move(input))};
  TRY(os::Output output, os::Run(std::move(command)).transform_error(Wrap(shown)));
  if (auto checked = output.Check(); !checked) {
    const std::string_view said = text::TrimSpace(output.err);
    return Fail(checked.error().Wrap(fmt::format("{}: {}", shown, said.empty() ? output.exit.Text() : said)));
  }
  return std::move(output.out);
}

Result<std::unique_ptr<Batch>> Batch::start(const Plumbing& git) {
  std::unique_ptr<Batch> batch(new Batch());
  os::Command command{.program = git.Git,
                      .args = {"cat-file", "--batch"},
                      .input = os::Redirect::Pipe(),
                      .output = os::Redirect::Pipe(),
                      .error = os::Redirect::Inherit()};
  TRY(os::Child child, os::Child::Start(std::move(command)).transform_error(Wrap("git cat-file")));
  batch->child_.emplace(std::move(child));
  batch->out_ = batch->child_->TakeOutput();
  batch->buffer_.resize(1 << 16);
  return batch;
}

Result<std::unique_ptr<Batch>> Batch::OpenAsking(const Plumbing& git) {
  TRY(std::unique_ptr<Batch> batch, start(git));
  batch->in_ = batch->child_->TakeInput();
  return batch;
}

Result<std::unique_ptr<Batch>> Batch::Open(const Plumbing& git, std::vector<std::string> ids) {
  TRY(std::unique_ptr<Batch> batch, start(git));
  // in_ stays empty for a batch opened this way, and that is how Ask knows to refuse it.
  std::shared_ptr<net::Stream> in(batch->child_->TakeInput().release());
  batch->writer_ = std::thread([in, ids = std::move(ids)] {
    std::string chunk;
    for (const std::string& id : ids) {
      chunk += id;
      chunk += '\n';
      // Ids go out in chunks of at least 16 KiB. A 40-digit id with its line feed takes 41 bytes,
      // so a write happens every 400 ids.
      if (chunk.size() >= 1 << 14) {
        if (!in->Write({reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()})) break;
        chunk.clear();
      }
    }
    if (!chunk.empty()) (void)in->Write({reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()});
    // The end of its input tells git that no more ids come.
    in->Close();
  });
  return batch;
}

Batch::~Batch() {
  if (in_) in_->Close();
  if (out_) out_->Close();
  // The kill comes before the join: the writer may be blocked on a pipe git no longer empties, and
  // only the end of git lets that write return.
  if (child_) child_->Kill();
  if (writer_.joinable()) writer_.join();
  if (child_) child_->Wait();
}

Result<void> Batch::fill() {
  if (start_ > 0 && start_ == end_) start_ = end_ = 0;
  // Unread bytes move to the front once the buffer is filled to its end. With 65536 bytes and
  // start_ at 65000, 536 bytes move and 65000 become free; the buffer doubles only if all of it is
  // unread.
  if (end_ == buffer_.size()) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  TRY(size_t got, out_->Read({buffer_.data() + end_, buffer_.size() - end_}));
  end_ += got;
  return {};
}

Result<std::string> Batch::line() {
  while (true) {
    // Taken anew in each round, since fill may move the bytes or reallocate the buffer.
    const uint8_t* begin = buffer_.data() + start_;
    const uint8_t* found = std::find(begin, begin + (end_ - start_), uint8_t('\n'));
    if (found != begin + (end_ - start_)) {
      std::string text(reinterpret_cast<const char*>(begin), found - begin);
      start_ += text.size() + 1;
      return text;
    }
    if (end_ - start_ > 4096) return Fail("git cat-file: an answer line too long");
    TRY_VOID(fill().transform_error(Wrap("git cat-file ended early")));
  }
}

Result<void> Batch::skipRest() {
  while (left_ > 0) {  // the rest of an object the caller did not read
    uint8_t skip[4096];
    TRY(size_t got, Read(skip));
    if (got == 0) break;
  }
  // An empty line here proves that the content had the size its header gave. Anything else means
  // the stream is out of step, and no later header could be trusted.
  if (trailer_) {
    TRY(std::string rest, line());
    if (!rest.empty()) return Fail("git cat-file: an object without its end");
    trailer_ = false;
  }
  return {};
}

Result<std::optional<Batch::Object>> Batch::Ask(std::string_view name, std::string_view type) {
  if (!in_) return Fail("git cat-file: this batch does not take questions");
  // A line feed inside the name would make two requests of one, and every later answer would
  // belong to the wrong question.
  if (name.empty() || name.find_first_of("\n\r") != std::string_view::npos) return std::optional<Object>();
  TRY_VOID(skipRest());
  const std::string request = std::string(name) + "\n";
  TRY_VOID(in_->Write({reinterpret_cast<const uint8_t*>(request.data()), request.size()})
               .transform_error(Wrap("git cat-file")));
  TRY(std::string header, line());
  const auto words = text::SplitWords(header);
  // "NAME missing" (or "ambiguous"), else "ID TYPE SIZE" and the content.
  if (words.size() == 2 || (words.size() > 2 && header.ends_with(" missing"))) return std::optional<Object>();
  if (words.size() != 3) return Fail("git cat-file: unexpected answer {:?} for {}", header, name);
  TRY(int64_t size, text::ParseInt(words[2], 0, INT64_MAX));
  // Set before the type is compared, so that an object of the wrong type, though answered as
  // nothing, still has its content skipped by the next call.
  left_ = size;
  trailer_ = true;
  if (!type.empty() && words[1] != type) return std::optional<Object>();
  return std::optional<Object>(Object{.ID = std::string(words[0]), .Size = size});
}

Result<int64_t> Batch::Next(const std::string& id) {
  TRY_VOID(skipRest());
  TRY(std::string header, line());
  const auto words = text::SplitWords(header);
  if (words.size() == 2 && words[1] == "missing") return Fail("el objeto {} no está en el repositorio", id);
  // Answers come in the order of the ids given to Open, so Next must be called in that order; a
  // different id here means the two have parted.
  if (words.size() != 3 || words[0] != id)
    return Fail("git cat-file: unexpected answer {:?} for {}", header, id);
  if (words[1] != "blob") return Fail("el objeto {} no es un archivo", id);
  TRY(int64_t size, text::ParseInt(words[2], 0, INT64_MAX));
  left_ = size;
  trailer_ = true;
  return size;
}

Result<size_t> Batch::Read(std::span<uint8_t> buffer) {
  if (left_ == 0 || buffer.empty()) return size_t(0);
  if (start_ == end_) TRY_VOID(fill().transform_error(Wrap("git cat-file ended early")));
  // Bounded by left_ so that the line feed after the content stays in the buffer: with 10 bytes
  // left and 11 buffered, 10 are taken. A result shorter than the caller's buffer is therefore
  // normal, and only 0 means the end.
  const size_t take = std::min({buffer.size(), end_ - start_, size_t(left_)});
  std::memcpy(buffer.data(), buffer_.data() + start_, take);
  start_ += take;
  left_ -= int64_t(take);
  return take;
}

Result<std::string> Batch::ReadAll() {
  std::string all;
  all.reserve(size_t(left_));
  uint8_t chunk[1 << 15];
  while (true) {
    TRY(size_t got, Read(chunk));
    if (got == 0) return all;
    all.append(reinterpret_cast<const char*>(chunk), got);
  }
}

Result<std::unique_ptr<Answering>> Answering::Open(const Plumbing& git, std::vector<std::string> args) {
  std::unique_ptr<Answering> answering(new Answering());
  // Needs at least one argument, and must come before args is moved into the command.
  answering->shown_ = "git " + args.front();
  os::Command command{.program = git.Git,
                      .args = std::move(args),
                      .input = os::Redirect::Pipe(),
                      .output = os::Redirect::Pipe(),
                      .error = os::Redirect::Inherit()};
  TRY(os::Child child, os::Child::Start(std::move(command)).transform_error(Wrap(answering->shown_)));
  answering->child_.emplace(std::move(child));
  answering->in_ = answering->child_->TakeInput();
  answering->out_ = answering->child_->TakeOutput();
  return answering;
}

Answering::~Answering() {
  if (in_) in_->Close();
  if (out_) out_->Close();
  if (child_) {
    child_->Kill();
    child_->Wait();
  }
}

Result<std::string> Answering::Ask(std::string_view request) {
  TRY_VOID(in_->Write({reinterpret_cast<const uint8_t*>(request.data()), request.size()})
               .transform_error(Wrap(shown_)));
  while (true) {
    // Bytes that arrived after the line feed stay in pending_ for the next request.
    if (const size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string answer = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return answer;
    }
    if (pending_.size() > 4096) return Fail("{}: an answer line too long", shown_);
    uint8_t chunk[256];
    TRY(size_t got, out_->Read(chunk).transform_error(Wrap(shown_ + " ended early")));
    if (got == 0) return Fail("{} ended early", shown_);
    pending_.append(reinterpret_cast<const char*>(chunk), got);
  }
}

Result<std::string> MakeTree(Answering& mktree, std::string_view entries) {
  std::string request(entries);
  request += '\0';  // an empty record ends the tree
  TRY(std::string id, mktree.Ask(request));
  return std::string(text::TrimSpace(id));
}

}  // namespace tarvik::gitremote
