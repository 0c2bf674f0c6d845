#include "foundation/files/devices.h"

#include <gtest/gtest.h>

namespace tarvik::files {
namespace {

// The one table of device names that every check of names from outside is held to.
TEST(DeviceNames, AreFoundInAnyCaseElementAndExtension) {
  for (const std::string_view device :
       {"CON", "con", "Prn", "aux", "NUL", "nul.txt", "NUL.tar.gz", "com1", "COM9", "lpt1", "Lpt9.log",
        "con ", "a/nul", "a/COM3/b", "aux/x.png", "x/y/lpt5.dat", "CONIN$", "a/conout$", "ConOut$.log"}) {
    EXPECT_TRUE(NamesDevice(device)) << device;
  }
  for (const std::string_view plain :
       {"", "console", "nul_", "com", "com0", "com10", "lpt", "lpt0", "conx.txt", "a/nulx/b", "prnt", "xcon",
        "a/b.con", "auxiliary/x", "conin", "conin$$", "xconout$"}) {
    EXPECT_FALSE(NamesDevice(plain)) << plain;
  }
  // A superscript one, two or three stands for the digit.
  for (const std::string_view device : {"COM\u00b9", "client/lpt\u00b2.lua", "Com\u00b3 .txt"})
    EXPECT_TRUE(NamesDevice(device)) << device;
  for (const std::string_view plain : {"com\u00b4", "com\u00b9\u00b9", "lpt\u00b2x"})
    EXPECT_FALSE(NamesDevice(plain)) << plain;
  EXPECT_TRUE(IsDeviceName("COM1.anything"));
  EXPECT_FALSE(IsDeviceName("a/nul"));  // one element only
}

}  // namespace
}  // namespace tarvik::files
