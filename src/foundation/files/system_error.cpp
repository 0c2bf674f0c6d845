/*
 * Turns a system error code into an Error with readable text and, where the table has a row for
 * the code, a kind that callers can test for.
 */
#include <cctype>

#include "foundation/files/lock.h"
#include "foundation/files/system.h"

namespace tarvik::files::sys {
namespace {

struct KindRow {
  std::errc code;
  const ErrorKind* kind;
};

const KindRow kKinds[] = {
    {std::errc::no_such_file_or_directory, &kNotFound},
    {std::errc::file_exists, &kExists},
    {std::errc::permission_denied, &kPermission},
    {std::errc::operation_not_permitted, &kPermission},
    {std::errc::resource_unavailable_try_again, &kLockHeld},
    {std::errc::operation_would_block, &kLockHeld},
};

}  // namespace

Error SystemError(std::error_code code, std::string_view op, std::string_view name) {
  std::string reason = code.message();
  // The cast matters because tolower is undefined for negative char values.
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  std::string text = fmt::format("{} {}: {}", op, name, reason);
  // Comparing with std::errc goes by meaning, so codes of different categories can match one row.
  // A code without a row keeps its text but gets no kind or number.
  for (const KindRow& row : kKinds) {
    if (code == row.code) return Error(*row.kind, std::move(text), code.value());
  }
  return Error(std::move(text));
}

}  // namespace tarvik::files::sys
