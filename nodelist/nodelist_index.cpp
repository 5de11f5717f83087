// nodelist/nodelist_index.cpp: reading a nodelist once for many lookups.
#include "nodelist/nodelist_index.h"

#include "platform/dos_names.h"

namespace tarnvek {
namespace {

// The text between the comma at index `comma` and the next one, or the rest of the line: in
// "Host,120,Name" comma 4 gives "120".
std::string_view fieldAfter(std::string_view line, std::size_t comma) {
  std::size_t end = line.find(',', comma + 1);
  return line.substr(comma + 1, end == std::string_view::npos
                                    ? std::string_view::npos
                                    : end - comma - 1);
}

}  // namespace

// The fields returned are views into `line`, so they hold only while its text stays unchanged.
NodelistLine parseNodelistLine(std::string_view line) {
  NodelistLine parsed;
  if (line.starts_with(';')) {
    return parsed;
  }
  parsed.isKeywordLine = line.starts_with("Zone,") ||
                         line.starts_with("Region,") ||
                         line.starts_with("Host,");
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) {
    return parsed;
  }
  parsed.secondField = fieldAfter(line, comma);
  // Four steps lead from the first comma to the fifth, which the sixth field follows.
  for (int field = 2; field < 6; ++field) {
    comma = line.find(',', comma + 1);
    if (comma == std::string_view::npos) {
      return parsed;
    }
  }
  parsed.sixthField = fieldAfter(line, comma);
  parsed.hasSixthField = true;
  return parsed;
}

bool isSearchablePhone(std::string_view phone) {
  return !phone.empty() && !sameNameIgnoringCase(phone, "-Unpublished-");
}

bool NodelistIndex::isFor(const std::string& name,
                          const FileIdentity& identity) const {
  // `started_` keeps an index that was never reset from matching an empty name and a default
  // identity.
  return started_ && name == name_ && identity == identity_;
}

void NodelistIndex::reset(const std::string& name,
                          const FileIdentity& identity) {
  *this = NodelistIndex();
  name_ = name;
  identity_ = identity;
  started_ = true;
}

bool NodelistIndex::takeLine(std::string_view phone) {
  NodelistLine parsed = parseNodelistLine(line_);
  // Done before the phone is tested, so a keyword line without a usable phone still sets the net
  // for the lines below it.
  if (parsed.isKeywordLine) {
    keywordNet_ = dosUpper(parsed.secondField);
    haveKeywordNet_ = true;
  }
  if (!parsed.hasSixthField || !isSearchablePhone(parsed.sixthField)) {
    return false;
  }
  // The key is a copy, since the view points into `line_`, which the next read overwrites.
  auto [entry, inserted] =
      entries_.try_emplace(std::string(parsed.sixthField), Entry());
  if (!inserted) {
    return false;  // the first line of a phone number wins
  }
  // Without a keyword line above, the entry stays with `hit` false: it still claims the phone, so
  // a later line cannot supply an address.
  if (haveKeywordNet_) {
    entry->second.hit = true;
    entry->second.address.net = keywordNet_;
    // After "Host,120,..." a line ",7,..." gets net 120, node 7; the Host line itself gets 120 and
    // 0.
    entry->second.address.node = parsed.isKeywordLine
                                     ? std::string("0")
                                     : std::string(parsed.secondField);
  }
  return parsed.sixthField == phone;
}

std::optional<NodelistHit> NodelistIndex::find(
    std::string_view phone, LineReader& reader,
    const std::function<void()>& checkpoint) {
  bool searchable = isSearchablePhone(phone);
  auto known = [this, &phone]() -> std::optional<NodelistHit> {
    auto entry = entries_.find(std::string(phone));
    if (entry == entries_.end() || !entry->second.hit) {
      return std::nullopt;
    }
    return entry->second.address;
  };
  if (searchable && entries_.contains(std::string(phone))) {
    return known();
  }
  if (complete_) {
    return std::nullopt;
  }
  // An empty text never equals a stored phone, so an unsearchable one makes the loop run to the
  // end.
  std::string_view wanted = searchable ? phone : std::string_view();
  bool found = false;
  if (!firstLineRead_) {
    // The old lookup read a line before it tested for the end, so an empty
    // nodelist is "Input past end of file".
    reader.readLine(line_);
    // Set only once the read has returned: if it throws, the next call tries the first line again.
    firstLineRead_ = true;
    found = takeLine(wanted);
    resumeOffset_ = reader.position();
  }
  constexpr std::uint64_t kLinesBetweenCheckpoints = 4096;
  std::uint64_t lines = 0;
  while (!found && !reader.atEnd()) {
    if (checkpoint && ++lines % kLinesBetweenCheckpoints == 0) {
      checkpoint();
    }
    reader.readLine(line_);
    found = takeLine(wanted);
    // Saved after each line, so an exception from `checkpoint` leaves offset and entries in step.
    resumeOffset_ = reader.position();
  }
  if (!found) {
    // From now on a phone without an entry is answered without reading.
    complete_ = true;
    resumeOffset_ = reader.position();
    return std::nullopt;
  }
  return known();
}

}  // namespace tarnvek
