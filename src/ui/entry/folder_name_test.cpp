#include "ui/entry/folder_name.h"

#include <gtest/gtest.h>

namespace tarvik::entry {
namespace {

TEST(FolderName, EachRunOfOtherCharactersBecomesOneUnderscore) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"Ferrow-1.2_b", "Ferrow-1.2_b"},
      {"mi server/2", "mi_server_2"},
      {"a  /\\ b", "a_b"},
      {"juego.example.org:7666", "juego.example.org_7666"},
      {"../..", ".._.."},
      {"..", "_"},  // a name of dots alone would name the folder above or the folder itself
      {".", "_"},
      {"Años\tdos", "A_os_dos"},
      {"ñ", "_"},
      {"", ""},
  };
  for (const auto& each : cases) EXPECT_EQ(FolderName(each.in), each.out) << each.in;
}

}  // namespace
}  // namespace tarvik::entry
