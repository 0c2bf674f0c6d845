#include "online/selfupdate/running.h"

#include "foundation/buildinfo/buildinfo.h"

namespace tarvik::selfupdate {

BuildRecord OwnRecord() {
  return {std::string(buildinfo::Revision()), buildinfo::Modified(), std::string(buildinfo::RevisionTime())};
}

std::string Running() {
  const BuildRecord record = OwnRecord();
  return record.Modified ? std::string() : record.Revision;
}

text::Time Built(const BuildRecord& record) {
  if (record.Revision.empty() || record.Modified) return {};
  auto time = text::ParseRfc3339(record.Time);
  return time ? time->UTC() : text::Time();
}

text::Time RunningBuilt() { return Built(OwnRecord()); }

}  // namespace tarvik::selfupdate
