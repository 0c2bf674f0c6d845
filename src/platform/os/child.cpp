// The portable half of a Child: the threads that serve fed and sunk pipes, and Wait, which lets
// them finish within the grace after the child ended.
#include "platform/os/child_state.h"

namespace tarvik::os {

// Joins whatever Wait has not joined already, since destroying a joinable thread terminates the
// program. The threads also use this state through `done`, so they must end before its members go.
Child::State::~State() {
  for (auto& server : servers) {
    if (server.joinable()) server.join();
  }
}

void Child::State::Attach(std::unique_ptr<net::Stream> ours[3], const Command& command) {
  const Redirect* redirects[3] = {&command.input, &command.output, &command.error};
  for (int which = 0; which < 3; ++which) {
    if (!ours[which]) continue;
    if (redirects[which]->how == Redirect::How::kPipe) {
      pipes[which] = std::move(ours[which]);
    } else {
      Serve(std::shared_ptr<net::Stream>(std::move(ours[which])), *redirects[which]);
    }
  }
}

void Child::State::Serve(std::shared_ptr<net::Stream> pipe, const Redirect& redirect) {
  // The state keeps a share of the pipe so that Wait can close it while the thread is still using
  // it.
  served.push_back(pipe);
  {
    std::lock_guard lock(servedMutex);
    // Counted before the thread starts; counted inside it, Wait could see zero and close the pipe
    // before it was served.
    ++servedRunning;
  }
  auto done = [this] {
    std::lock_guard lock(servedMutex);
    --servedRunning;
    servedEnded.notify_all();
  };
  if (redirect.how == Redirect::How::kFeed) {
    servers.emplace_back([pipe = std::move(pipe), bytes = redirect.text, done] {
      (void)pipe->Write(bytes);  // a child that stops reading early is its own business
      // Closing gives the child the end of its input; without it, a child that reads to the end
      // would wait on.
      pipe->Close();
      done();
    });
    return;
  }
  servers.emplace_back([pipe = std::move(pipe), sink = redirect.sink, done] {
    uint8_t buffer[65536];
    for (;;) {
      auto got = pipe->Read(buffer);
      if (!got) break;
      sink(std::string_view(reinterpret_cast<const char*>(buffer), *got));
    }
    done();
  });
}

Result<void> CheckDetachable(const Command& command) {
  for (const Redirect* redirect : {&command.input, &command.output, &command.error}) {
    if (redirect->how != Redirect::How::kNull && redirect->how != Redirect::How::kAppend &&
        redirect->how != Redirect::How::kInherit) {
      return Fail(kInvalid, "exec: {}: a detached child has no pipes", command.program);
    }
  }
  return {};
}

Child::Child(std::shared_ptr<State> state) : state_(std::move(state)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

Child::~Child() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  // A child dropped before it was reaped is still waited for in the background, by a thread
  // holding its own share of the state. The temporary Child there finds `reaped` set when it is
  // destroyed, so no further thread starts.
  if (!state_->reaped) std::thread([state = state_] { Child(state).Wait(); }).detach();
}

int Child::Pid() const { return state_->pid; }
std::unique_ptr<net::Stream> Child::TakeInput() { return std::move(state_->pipes[0]); }
std::unique_ptr<net::Stream> Child::TakeOutput() { return std::move(state_->pipes[1]); }
std::unique_ptr<net::Stream> Child::TakeError() { return std::move(state_->pipes[2]); }

Exit Child::Wait() {
  State& state = *state_;
  std::lock_guard waiting(state.waitMutex);
  if (state.exit) return *state.exit;
  const Exit exit = ReapChild(state);
  {
    std::unique_lock lock(state.servedMutex);
    // A process the child started may hold the pipes open after it, so the wait is bounded. With a
    // grace of 0 only the count is checked, and threads still running are cut off by the closing
    // below.
    state.servedEnded.wait_for(lock, state.pipeGrace, [&] { return state.servedRunning == 0; });
  }
  // Closing comes before joining, to release a thread still blocked in a read or write.
  for (auto& pipe : state.served) pipe->Close();
  for (auto& server : state.servers) {
    if (server.joinable()) server.join();
  }
  state.exit = exit;
  return exit;
}

}  // namespace tarvik::os
