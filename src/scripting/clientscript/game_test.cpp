#include "scripting/clientscript/game.h"

#include <gtest/gtest.h>

#include "scripting/clientscript/script_cases_test.h"

namespace tarvik::clientscript {
namespace {

TEST(InProcess, PassesTheScriptCases) { testing::RunScriptCases(InProcess); }

}  // namespace
}  // namespace tarvik::clientscript
