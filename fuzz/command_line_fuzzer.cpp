// fuzz/command_line_fuzzer.cpp: the command line and the environment
// turned into settings, step by step as a run takes them. Only failure 5
// may be raised; no word of the rest begins with "--", the command text is
// upper case and ends in a blank, every word begins with "/" and is, in
// upper case, the word typed when that does, and no pointlist name holds a
// blank.
// Input: the command line, then optionally "%%" lines with FD and TASK.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dos_names.h"
#include "run/command_line.h"
#include "tests/virtual_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tarnvek;
  std::vector<std::string> parts = fuzz::splitParts(data, size, 3);
  CommandLineParts commandLine = takeLongWords(parts[0]);
  for (std::size_t start = 0; start < commandLine.rest.size();) {
    FUZZ_CHECK(commandLine.rest.compare(start, 2, "--") != 0);
    start = commandLine.rest.find_first_not_of(
        ' ',
        std::min(commandLine.rest.find(' ', start), commandLine.rest.size()));
  }
  for (const std::string& word : commandLine.unknownWords) {
    FUZZ_CHECK(word.starts_with("--") && word.find(' ') == std::string::npos);
  }
  VirtualEnvironment environment;
  environment.variables["FD"] = parts.size() > 1 ? parts[1] : "C:\\FD";
  if (parts.size() > 2) {
    environment.variables["TASK"] = parts[2];
  }

  RunSettings settings;
  if (isCommandLineEmpty(commandLine.rest)) {
    FUZZ_CHECK(commandLine.rest.find_first_not_of(' ') == std::string::npos);
    return 0;
  }
  formCommandText(settings, commandLine.rest);
  const std::string& text = settings.commandText;
  FUZZ_CHECK(text.ends_with(" ") && text != " ");
  FUZZ_CHECK(text[0] != ' ');
  for (char c : text) {
    FUZZ_CHECK(c < 'a' || c > 'z');
  }

  try {
    readEnvironment(settings, environment);
    FUZZ_CHECK(settings.fdDirectory.size() >= 2);
    FUZZ_CHECK(settings.fdDrive == settings.fdDirectory[0]);
  } catch (const Failure& failure) {
    FUZZ_EXPECT_FAILURE(failure, failures::kIllegalFunctionCall);
    FUZZ_CHECK(settings.fdDirectory.size() < 2);
    return 0;
  }

  try {
    splitCommandWords(settings);
  } catch (const Failure& failure) {
    FUZZ_EXPECT_FAILURE(failure, failures::kIllegalFunctionCall);
  }
  for (std::size_t k = 0; k < settings.commandWords.size(); ++k) {
    const std::string& word = settings.commandWords[k];
    const std::string& typed = settings.typedWords[k];
    FUZZ_CHECK(word.empty() || word[0] == '/');
    FUZZ_CHECK(!typed.starts_with('/') || dosUpper(typed) == word);
  }
  if (applySwitchWords(settings)) {
    return 0;  // the help screen; nothing more is taken
  }
  try {
    takeListNames(settings);
  } catch (const Failure& failure) {
    FUZZ_EXPECT_FAILURE(failure, failures::kIllegalFunctionCall);
  }
  for (const std::string& name : settings.pointlistNames) {
    FUZZ_CHECK(name.find(' ') == std::string::npos && name.size() <= 200);
  }
  return 0;
}
