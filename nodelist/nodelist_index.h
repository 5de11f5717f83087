// nodelist/nodelist_index.h: what the lookups have learnt of one nodelist
// file: for every phone number, what its first line gives. Filled as far as
// the lookups needed to read, and kept while the same file is found again,
// so that thousands of lookups cost about one pass over the nodelist.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file.h"
#include "platform/line_reader.h"

namespace tarnvek {

/// A corrected address: net and node.
struct NodelistHit {
  std::string net;
  std::string node;
};

/// The parts of a nodelist line a lookup needs; nothing for a comment, and
/// hasSixthField false for a line of fewer than six fields. The second field
/// of a Zone, Region or Host line (isKeywordLine) is the net of the lines
/// below it, and the line's own node is 0.
struct NodelistLine {
  bool isKeywordLine = false;
  std::string_view secondField;
  std::string_view sixthField;
  bool hasSixthField = false;
};
NodelistLine parseNodelistLine(std::string_view line);

/// An empty phone text, or "-Unpublished-" in any case, finds nothing.
bool isSearchablePhone(std::string_view phone);

class NodelistIndex {
 public:
  /// Whether the index was made from this very file.
  bool isFor(const std::string& name, const FileIdentity& identity) const;
  /// Starts afresh for another file.
  void reset(const std::string& name, const FileIdentity& identity);

  /// The first line whose sixth field is `phone`: its net and node, or
  /// nothing (no such line, or none of Zone, Region, Host above it). Reads
  /// on in `reader` (positioned at resumeOffset()) only as far as needed;
  /// an unsearchable phone reads to the end. Raises 62 for an empty file.
  /// `checkpoint`, when given, is called now and then between lines.
  std::optional<NodelistHit> find(std::string_view phone, LineReader& reader,
                                  const std::function<void()>& checkpoint = {});

  /// Where reading goes on.
  std::uint64_t resumeOffset() const { return resumeOffset_; }
  bool isComplete() const { return complete_; }

 private:
  struct Entry {
    bool hit = false;
    NodelistHit address;
  };
  /// Reads one line into the index; true when it gave `phone` its entry.
  bool takeLine(std::string_view phone);

  std::string name_;
  FileIdentity identity_;
  bool started_ = false;
  bool firstLineRead_ = false;
  bool complete_ = false;
  std::uint64_t resumeOffset_ = 0;
  bool haveKeywordNet_ = false;
  std::string keywordNet_;
  std::string line_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tarnvek
