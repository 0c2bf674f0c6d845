/*
 * Turns message records into frame bodies and back, through a table of kinds indexed by opcode.
 * EncodeTo finds the kind, writes the opcode byte and has the kind's write function put the fields
 * through a Writer; Decode has the read function pull them from a Reader. Writer and Reader hold
 * on to a fault, which the two entry points turn into error text once the record function returns.
 * The table is built on the first call of Kinds and is const from then on.
 */
#include "wire/protocol/codec.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/text/utf8.h"
#include "wire/protocol/registry.h"
#include "wire/protocol/wire_io.h"

namespace tarvik::protocol {

void Writer::Text(std::string_view text) {
  if (!Ok()) return;
  // Length and encoding share one fault, so 513 valid letters also end as "invalid string". The
  // check comes before the count is written, so a refused text adds no bytes.
  if (text.size() > kMaxText || !text::IsValidUtf8(text)) {
    fault_ = Fault::kInvalidString;
    return;
  }
  U16(uint16_t(text.size()));
  Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Writer::ByteString(std::span<const uint8_t> bytes) {
  if (!Ok()) return;
  if (bytes.size() > kMaxBytes) {
    fault_ = Fault::kBytesTooLong;
    return;
  }
  U16(uint16_t(bytes.size()));
  Raw(bytes.data(), bytes.size());
}

bool Writer::Count(size_t count) {
  if (!Ok()) return false;
  if (count > kMaxList) {
    fault_ = Fault::kListTooLong;
    return false;
  }
  U16(uint16_t(count));
  return true;
}

void Reader::Text(std::string& out) {
  const uint16_t size = U16();
  if (size > kMaxText) return fail(Fault::kOverLimit);
  if (!take(size)) return;
  // take has already moved at_ past the text, so its bytes begin size before at_.
  const std::string_view text(reinterpret_cast<const char*>(at_ - size), size);
  if (!text::IsValidUtf8(text)) return fail(Fault::kInvalidText);
  out.assign(text);
}

void Reader::ByteString(Bytes& out) {
  const uint16_t size = U16();
  if (size > kMaxBytes) return fail(Fault::kOverLimit);
  if (take(size)) out.assign(at_ - size, at_);
}

std::string_view FaultText(Writer::Fault fault) {
  static constexpr std::string_view kTexts[] = {"", "bytes too long", "list too long", "invalid string"};
  return kTexts[size_t(fault)];
}

std::string_view FaultText(Reader::Fault fault) {
  static constexpr std::string_view kTexts[] = {
      "", "message too short", "invalid boolean", "length over the limit", "invalid text", "trailing bytes",
  };
  return kTexts[size_t(fault)];
}

Result<> EncodeTo(MessageRef message, Bytes& out) {
  const Kind* kind = Kinds().Find(message.Opcode());
  // Matching opcodes are not enough: write gets an untyped pointer, so another record type with
  // the same opcode must be stopped before its memory is read as the registered type.
  if (kind == nullptr || kind->meta != &message.Meta()) {
    return Fail("unregistered message {}", message.Name());
  }
  const size_t start = out.size();
  out.push_back(message.Opcode());
  Writer writer(out);
  kind->write(message.Record(), writer);
  if (writer.Ok()) return {};
  // Drops the opcode and any fields written before the fault, keeping what out held on entry.
  out.resize(start);
  return Fail(Errorf("{}", FaultText(writer.GetFault())).Wrap(fmt::format("encode {}", message.Name())));
}

Result<Bytes> Encode(MessageRef message) {
  Bytes body;
  TRY_VOID(EncodeTo(message, body));
  return body;
}

Result<Message> Decode(std::span<const uint8_t> body) {
  if (body.empty()) return Fail(kMalformed, "message too short");
  const Kind* kind = Kinds().Find(body[0]);
  if (kind == nullptr) return Fail(kMalformed, "unknown opcode {}", body[0]);
  Reader reader(body.data() + 1, body.data() + body.size());
  void* record = kind->read(reader);
  if (record == nullptr) {
    const Error cause(kMalformed, std::string(FaultText(reader.GetFault())));
    return Fail(cause.Wrap(fmt::format("decode {}", kind->Name())));
  }
  return Message::Adopt(record, *kind->meta);
}

Result<> Registry::Add(std::span<const Kind> kinds) {
  std::array<bool, 256> taken{};
  // This pass only checks, so a refused group leaves the table unchanged. taken catches a
  // duplicate inside the group, which kinds_ does not hold yet.
  for (const Kind& kind : kinds) {
    if (kinds_[kind.Opcode()] != nullptr || taken[kind.Opcode()]) {
      return Fail("opcode {} registered twice", kind.Opcode());
    }
    taken[kind.Opcode()] = true;
  }
  // Keeps addresses into the caller's span, so the Kind objects must outlive the registry.
  for (const Kind& kind : kinds) kinds_[kind.Opcode()] = &kind;
  return {};
}

std::vector<const Kind*> Registry::All() const {
  std::vector<const Kind*> all;
  for (const Kind* kind : kinds_) {
    if (kind != nullptr) all.push_back(kind);
  }
  return all;
}

namespace {

Registry Build() {
  Registry registry;
  for (auto group :
       {SessionKinds(), WorldKinds(), ResourceKinds(), ActionKinds(), MapTilesKinds(), StudioKinds()}) {
    if (auto added = registry.Add(group); !added) {
      // Two kinds claiming one opcode is a fault of this program, found at start-up.
      std::fprintf(stderr, "%s\n", added.error().Text().c_str());
      std::abort();
    }
  }
  return registry;
}

}  // namespace

const Registry& Kinds() {
  static const Registry registry = Build();
  return registry;
}

}  // namespace tarvik::protocol
