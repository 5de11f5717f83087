// platform/dos_names.cpp: DOS name comparison and patterns.
#include "platform/dos_names.h"

#include <algorithm>

namespace tarnvek {

// Folds only the 26 ASCII letters, whatever the locale, so bytes above 127 compare exactly in
// sameNameIgnoringCase and matchesPattern.
char dosUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string dosUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = dosUpper(c);
  }
  return upper;
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (dosUpper(a[i]) != dosUpper(b[i])) {
      return false;
    }
  }
  return true;
}

// A dot is an ordinary character here, so "*.*" does not match "README".
bool matchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative glob with one back-up point for the last '*' seen.
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starPattern = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    // A '*' of the pattern is a wildcard even where the name holds a '*'.
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' ||
                dosUpper(pattern[p]) == dosUpper(name[n]))) {
      ++n;
      ++p;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      // The last '*' takes one more character and the rest is retried: "AAB" against "*AB" fails
      // at the second A, then matches from n = 1.
      n = ++starName;
    } else {
      return false;
    }
  }
  // With the name used up, only stars can match nothing: "A" fits "A**" but not "A?".
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

bool isValidDosName(std::string_view name, bool allowPatterns) {
  // Unsigned, since a negative char from 128 up would count as below 32. An empty name passes.
  return std::ranges::none_of(name, [allowPatterns](unsigned char c) {
    bool pattern = c == '*' || c == '?';
    return c < 32 || c == 127 || c == '"' || c == '<' || c == '>' || c == '|' ||
           (pattern && !allowPatterns);
  });
}

}  // namespace tarnvek
