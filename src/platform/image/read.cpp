#include <string>

#include "platform/image/codec.h"

namespace tarvik::image {
namespace {

Result<Header> checked(std::string_view name, const std::string& bytes) {
  return CheckHeader(std::as_bytes(std::span(bytes))).transform_error(Wrap(std::string(name)));
}

}  // namespace

Result<std::string> ReadPictureFile(const files::Tree& tree, std::string_view name) {
  TRY(std::string head, tree.ReadHead(name, kHeadBytes));
  TRY(const Header header, checked(name, head));
  if (head.size() < kHeadBytes) return head;  // the whole file
  TRY(std::string bytes, tree.ReadFile(name, FileLimit(header)));
  TRY_VOID(checked(name, bytes));  // the file may have changed since its head was read
  return bytes;
}

}  // namespace tarvik::image
