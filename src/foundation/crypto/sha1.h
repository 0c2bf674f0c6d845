// SHA-1, for the names git gives its objects. It is no longer safe against a chosen collision,
// so nothing of ours trusts content by it: what arrives is checked by SHA-256.
#pragma once

#include "foundation/crypto/hasher.h"

namespace tarvik::crypto {

using Sha1 = Hasher<DigestKind::Sha1, 20>;
using Sha1Digest = Sha1::Digest;

}  // namespace tarvik::crypto
