// screen/run_log.cpp: the run log writer.
#include "screen/run_log.h"

#include "run/failure.h"

namespace tarnvek {

void RunLog::open(FileSystem& files, const std::string& name) {
  file_.reset();
  name_ = name;
  file_ = files.open(name, OpenMode::kAppend, Deny::kWrite);
}

void RunLog::close() {
  if (file_) {
    std::unique_ptr<File> file = std::move(file_);
    file->makeDurable();  // a failure here closes it quietly
    file->close();
  }
}

void RunLog::writeLog(const std::string& entry) {
  if (!file_) {
    raiseFailure(
        failures::kBadFileNameOrNumber,
        "writing to the run log " + name_ + ", which could not be opened");
  }
  std::string line = entry + "\r\n";
  file_->write(line.data(), line.size());
}

}  // namespace tarnvek
