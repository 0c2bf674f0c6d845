// The artifact store's signature lines and their verification: a file of one kind is signed,
// under the domain line of its kind, by a publishing key that this program trusts. The program
// trusts the one key it was built with; an empty keyring trusts nothing.
//
// A signature line: "vexal-sig 1 <key id> <64-byte signature in base64>", at most 1024 bytes
// with an optional trailing LF. A key id is the hexadecimal text of the first 8 bytes of the
// SHA-256 of the 32 key bytes.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "foundation/crypto/ed25519.h"
#include "foundation/error/error.h"

namespace tarvik::artifacts {

inline constexpr ErrorKind kUnsigned{"it is not signed"};
inline constexpr ErrorKind kBadSignature{"its signature is not valid"};

inline constexpr std::string_view kMinimumName = "motor/minimum.json";
inline constexpr std::string_view kLatestName = "motor/latest.json";

// Public keys by key id.
using Keyring = std::map<std::string, crypto::PublicKey, std::less<>>;

std::string KeyID(const crypto::PublicKey& key);

// The built-in trusted keys, parsed once on first use; each call gives a fresh copy. A broken
// table is a defect of the build and stops the program.
Keyring TrustedKeys();

// The built-in table parsed into a keyring: keys in base64 by their ids.
Result<Keyring> ParseKeys(const std::map<std::string, std::string, std::less<>>& table);

// Verifies a signature of `bytes` under `domain`: ErrUnsigned for an empty or blank signature,
// else a failure wrapping ErrBadSignature.
Result<void> Verify(const Keyring& keys, std::string_view domain, std::string_view bytes,
                    std::string_view signature);

// The three kinds, each under its domain line and with its prefix.
Result<void> VerifyEngineManifest(const Keyring& keys, std::string_view bytes, std::string_view signature);
Result<void> VerifyMinimum(const Keyring& keys, std::string_view bytes, std::string_view signature);
Result<void> VerifyLatest(const Keyring& keys, std::string_view bytes, std::string_view signature);

}  // namespace tarvik::artifacts
