/*
 * Collects log lines and error reports, cutting long texts at kLineLimit bytes. Log lines go
 * straight to the output, while reports wait in reports_ until Flush; once full() holds, both are
 * merely counted.
 */
#include "foundation/text/utf8.h"
#include "scripting/clientscript/frame.h"

namespace tarvik::clientscript {

std::string LogSink::Cut(std::string_view text) {
  if (text.size() <= kLineLimit) return std::string(text);
  // The cut may split a character; invalid sequences are dropped rather than replaced.
  const std::string_view head = text.substr(0, kLineLimit);
  std::string out;
  // The extra three bytes hold the ellipsis in UTF-8.
  out.reserve(kLineLimit + 3);
  for (size_t at = 0; at < head.size();) {
    const text::Decoded d = text::DecodeAt(head, at);
    if (d.Valid) out.append(head.substr(at, d.Size));
    at += d.Size;
  }
  return out + "…";
}

void LogSink::Print(std::string_view kind, std::string_view text) {
  if (kind == "error") return Report(text);
  if (full()) {
    ++cut_;
    return;
  }
  out_.Log.push_back(std::string(kind) + ": " + Cut(text));
}

void LogSink::Report(std::string_view text) {
  if (full()) {
    ++cut_;
    return;
  }
  reports_.push_back(Cut(text));
}

void LogSink::Flush() {
  for (std::string& r : reports_) out_.Reports.push_back(std::move(r));
  reports_.clear();
  // Pushed without asking full(), so the warning appears even when the limit was reached.
  if (cut_ > 0) out_.Log.push_back(fmt::format("warn: {} more lines cut", cut_));
  cut_ = 0;
}

}  // namespace tarvik::clientscript
