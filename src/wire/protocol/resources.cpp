/*
 * Lists the record types of two opcode groups, from which walk::kKinds makes the rows that the
 * registry collects.
 */
#include "wire/protocol/resources.h"

#include "wire/protocol/walk.h"

namespace tarvik::protocol {

std::span<const Kind> ResourceKinds() {
  return walk::kKinds<ExtCall, GetManifest, GetChunk, ScriptCall, GetArtifacts, Watch, Deed, Ext, Manifest,
                      Chunk, ScriptMessage, Artifacts>;
}

std::span<const Kind> StudioKinds() { return walk::kKinds<StudioCall, StudioReply>; }

}  // namespace tarvik::protocol
