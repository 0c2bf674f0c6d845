// Windows: the job object and the low-integrity token. A client that ends closes its handles,
// the job's among them, and the job's limit then ends the child: no parent-death signal is
// needed, so children start on the calling thread.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/os/standard.h"
#include "scripting/hostproc/confine.h"
#include "scripting/winjail/jail.h"

namespace tarvik::hostproc {
namespace {

class JobJail final : public Jail {
 public:
  explicit JobJail(std::unique_ptr<winjail::Job> job) : job_(std::move(job)) {}
  void Close() override {
    if (job_) (void)job_->Close();
    job_.reset();
  }

 private:
  std::unique_ptr<winjail::Job> job_;
};

}  // namespace

const std::string_view kWithoutJail = "it runs without Windows' job";
const std::string_view kWithoutLockdown = "it runs at the player's integrity";

Result<std::unique_ptr<Jail>> Confine(int pid) {
  TRY(auto job, winjail::Confine(pid));
  return std::unique_ptr<Jail>(std::make_unique<JobJail>(std::move(job)));
}

Result<os::Child> StartLasting(os::Command command) { return os::Child::Start(std::move(command)); }

Result<void> Lockdown() { return winjail::Lower(); }

std::unique_ptr<net::Stream> StandardInput() { return os::StandardInput(); }
std::unique_ptr<net::Stream> StandardOutput() { return os::StandardOutput(); }

void Exit(int code) {
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace tarvik::hostproc
