// The helper's saved session: what a run given one keeps, and what a later run without one finds.
#include "creator/gitremote/session.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"

namespace tarvik::gitremote {
namespace {

class SessionTest : public files::TestFolder {
 protected:
  Result<Session> from(std::optional<std::string> token, std::optional<std::string> service) {
    return SessionFrom(token, service, folder());
  }
  files::Path folder() const { return root() / "git-remote-tarvik"; }
  std::string saved() const { return files::Read(folder() / "session.json").value_or(""); }
};

TEST_F(SessionTest, AGivenSessionIsKeptAndWrittenOnlyWhenItChanges) {
  const std::string service = "https://id.tarvik.example";
  ASSERT_EQ(from("primero", service).value().Token, "primero");
  const std::string first = saved();
  ASSERT_NE(first, "");
  EXPECT_EQ(first.find("primero"), std::string::npos);  // the token is protected

  // The same session again leaves the file as it was (a new write seals the token anew).
  EXPECT_EQ(from("primero", service).value().Token, "primero");
  EXPECT_EQ(saved(), first);

  struct Case {
    const char* name;
    std::string token, service;
  };
  const Case changes[] = {
      {"another token", "segundo", service},
      {"another service", "segundo", "https://otro.tarvik.example"},
  };
  for (const Case& change : changes) {
    SCOPED_TRACE(change.name);
    const std::string before = saved();
    ASSERT_EQ(from(change.token, change.service).value().Token, change.token);
    EXPECT_NE(saved(), before);
    const Session found = from(std::nullopt, std::nullopt).value();
    EXPECT_EQ(found.Token, change.token);
    EXPECT_EQ(found.Service, change.service);
  }
}

}  // namespace
}  // namespace tarvik::gitremote
