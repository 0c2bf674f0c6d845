/*
 * Gives the shell its account and server directory by passing each call on to an idclient::Client.
 * Arguments and results go through unchanged, errors included, and nothing is cached or retried
 * here. The adapter holds no session: callers pass it with each call that needs one.
 */
#include "online/idclient/client.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {
namespace {

class ClientDirectory final : public Directory {
 public:
  explicit ClientDirectory(const idclient::Client& client) : c_(client) {}
  Result<std::vector<idclient::Character>> Characters(const Context& x, const std::string& session) override {
    return c_.Characters(x, session);
  }
  Result<std::string> CreateAccount(const Context& x, const std::string& email, const std::string& name,
                                    const std::string& password) override {
    return c_.CreateAccount(x, email, name, password);
  }
  Result<std::string> Entry(const Context& x, const std::string& session,
                            const std::string& server) override {
    return c_.Entry(x, session, server);
  }
  Result<void> Forgot(const Context& x, const std::string& email) override { return c_.Forgot(x, email); }
  Result<idclient::Session> LogIn(const Context& x, const std::string& email,
                                  const std::string& password) override {
    return c_.LogIn(x, email, password);
  }
  Result<void> LogOut(const Context& x, const std::string& session) override { return c_.LogOut(x, session); }
  Result<void> Reset(const Context& x, const std::string& email, const std::string& code,
                     const std::string& password) override {
    return c_.Reset(x, email, code, password);
  }
  // The one call whose name differs from the client's: a code goes in and a single server comes
  // back.
  Result<Server> Lookup(const Context& x, const std::string& code) override { return c_.Server(x, code); }
  Result<std::vector<Server>> Servers(const Context& x) override { return c_.Servers(x); }
  Result<void> Verify(const Context& x, const std::string& email, const std::string& code) override {
    return c_.Verify(x, email, code);
  }

 private:
  // Not owned: the client must outlive the directory.
  const idclient::Client& c_;
};

}  // namespace

// The caller owns the adapter but not the client behind it, so the directory has to be destroyed,
// or at least no longer used, before the client goes away.
std::unique_ptr<Directory> DirectoryOf(const idclient::Client& client) {
  return std::make_unique<ClientDirectory>(client);
}

}  // namespace tarvik::shell
