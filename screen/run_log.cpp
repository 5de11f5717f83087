// screen/run_log.cpp: the run log writer.
#include "screen/run_log.h"

#include "platform/cp437.h"
#include "run/failure.h"

namespace tarnvek {
namespace {

// Whether the log `name` ends inside an entry: its last byte is no LF. It
// is read through an open of its own, which lets the log's open write, as
// the log's open may not be able to read on every host.
bool endsInsideAnEntry(FileSystem& files, const std::string& name) {
  std::unique_ptr<File> reader = files.open(name, OpenMode::kRead, Deny::kNone);
  std::uint64_t size = reader->identity().size;
  char last = '\n';
  if (size > 0 && reader->readAt(size - 1, &last, 1) != 1) {
    last = '\n';
  }
  reader->close();
  return last != '\n';
}
}  // namespace

std::string logTextOf(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 1 && byte <= 31) || byte == 127) {
      c = '?';
    }
  }
  return safe;
}

void RunLog::showInstead(Console& console) {
  console_ = &console;
}

void RunLog::open(FileSystem& files, const std::string& name) {
  file_.reset();
  pendingFiles_ = nullptr;
  name_ = name;
  lineEndOwed_ = false;
  file_ = files.open(name, OpenMode::kAppend, Deny::kWrite);
  lineEndOwed_ = endsInsideAnEntry(files, name);
}

void RunLog::openWhenWritten(FileSystem& files, const std::string& name) {
  file_.reset();
  name_ = name;
  pendingFiles_ = &files;
}

void RunLog::openWhenWaited() {
  if (pendingFiles_ != nullptr) {
    FileSystem& files = *pendingFiles_;
    pendingFiles_ = nullptr;
    open(files, name_);
  }
}

void RunLog::close() {
  pendingFiles_ = nullptr;
  if (file_) {
    std::unique_ptr<File> file = std::move(file_);
    file->makeDurable();  // a failure here closes it quietly
    file->close();
  }
}

void RunLog::writeLog(const std::string& entry) {
  openWhenWaited();
  if (!isOpen()) {
    raiseFailure(
        failures::kBadFileNameOrNumber,
        "writing to the run log " + name_ + ", which could not be opened");
  }
  append(entry + "\r\n");
}

void RunLog::writeEntries(std::string_view entries) {
  if (!isOpen()) {
    raiseFailure(failures::kBadFileNameOrNumber, "writing to the run log");
  }
  append(entries);
}

void RunLog::append(std::string_view entries) {
  if (console_ != nullptr) {
    // One line per entry; an entry holds CRs of its own but never CR LF.
    std::size_t start = 0;
    while (start < entries.size()) {
      std::size_t end = entries.find("\r\n", start);
      std::string line;
      for (std::size_t at = start; at < end; ++at) {
        if (entries[at] != '\r' && entries[at] != '\n') {
          line += entries[at];
        }
      }
      // Code page 437 as the log holds it: the console shows it in its own.
      console_->writeErrorLine(line);
      start = end + 2;
    }
    return;
  }
  if (lineEndOwed_) {
    // In the same write as the entry: this run's first entry starts a line.
    std::string cut = "\r\n" + std::string(entries);
    file_->write(cut.data(), cut.size());
    lineEndOwed_ = false;
    return;
  }
  file_->write(entries.data(), entries.size());
}

}  // namespace tarnvek
