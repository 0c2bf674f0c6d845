/*
 * Makes, writes and verifies the base before the mod is made and written; the stack check comes
 * last because it needs both folders on disk, and the first failure ends the run.
 */
#include "support/sample_world.h"

#include "sample/base.h"
#include "sample/verify.h"

namespace tarvik::testsupport {

Result<SampleWorld> WriteSampleWorld(const files::Path& dir) {
  const sample::World world = sample::MakeWorld();
  SampleWorld out{.Base = dir / sample::kBaseId, .Mod = dir / "mods" / sample::kModId};
  TRY(const sample::Output base, sample::MakeBase(world));
  TRY_VOID(base.Write(out.Base).transform([](int) {}));
  TRY_VOID(sample::VerifyBase(out.Base));
  TRY(const sample::Output mod, sample::MakeMod(world));
  TRY_VOID(mod.Write(out.Mod).transform([](int) {}));
  TRY_VOID(sample::VerifyStack(out.Base, out.Mod));
  return out;
}

}  // namespace tarvik::testsupport
