// platform/windows/text.cpp: code page 437 to and from UTF-16, through the
// glyph table the screen uses, so both directions agree with it.
#include "platform/windows/text.h"

#include <array>
#include <map>

#include "platform/cp437.h"

namespace tarnvek {
namespace {

// The one Unicode character of a short UTF-8 glyph.
wchar_t decodeUtf8(const std::string& glyph) {
  // Through unsigned char, since a signed char would extend its sign into the upper bits.
  auto byte = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(glyph[at]));
  };
  if (glyph.size() == 1) {
    return static_cast<wchar_t>(byte(0));
  }
  if (glyph.size() == 2) {
    return static_cast<wchar_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
  }
  // Three bytes: E2 96 88 gives 0x2000 | 0x580 | 0x08 = 0x2588.
  return static_cast<wchar_t>(((byte(0) & 0x0F) << 12) |
                              ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
}

struct Tables {
  std::array<wchar_t, 256> glyphs{};
  std::map<wchar_t, char> bytes;  // for 0x80-0xFF only
  Tables() {
    for (int c = 0; c < 256; ++c) {
      glyphs[c] = decodeUtf8(cp437ToUtf8(static_cast<unsigned char>(c)));
      if (c >= 0x80) {
        bytes.emplace(glyphs[c], static_cast<char>(c));
      }
    }
  }
};

// Built on the first call, then shared and never changed.
const Tables& tables() {
  static const Tables kTables;
  return kTables;
}

// MAX_PATH (260) less the terminating null.
constexpr std::size_t kLongestPlainPath = 259;

}  // namespace

std::wstring cp437ToWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (unsigned char c : text) {
    // Bytes below 0x80 keep their value, control characters included; cp437Glyph instead takes
    // those from the table as well.
    wide += c < 0x80 ? static_cast<wchar_t>(c) : tables().glyphs[c];
  }
  return wide;
}

// One character without a byte in the code page fails the whole text; an empty text gives an empty
// string.
std::optional<std::string> wideToCp437(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text) {
    if (c < 0x80) {
      narrow += static_cast<char>(c);
      continue;
    }
    auto found = tables().bytes.find(c);
    if (found == tables().bytes.end()) {
      return std::nullopt;
    }
    narrow += found->second;
  }
  return narrow;
}

// Converts each UTF-16 unit by itself, so a character stored as a surrogate pair becomes two
// question marks.
std::string wideToCp437Lossy(std::wstring_view text) {
  std::string narrow;
  for (wchar_t c : text) {
    std::optional<std::string> one = wideToCp437(std::wstring_view(&c, 1));
    narrow += one ? *one : std::string("?");
  }
  return narrow;
}

wchar_t cp437Glyph(unsigned char character) {
  return tables().glyphs[character];
}

std::wstring windowsPath(const std::string& hostPath) {
  std::wstring path = cp437ToWide(hostPath);
  for (wchar_t& c : path) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  // The slashes are turned first because Windows does not normalise a path behind this prefix. A
  // long \\server\share\x becomes \\?\UNC\server\share\x, its own two backslashes dropped.
  if (path.size() > kLongestPlainPath) {
    if (path.starts_with(L"\\\\")) {
      return L"\\\\?\\UNC\\" + path.substr(2);
    }
    return L"\\\\?\\" + path;
  }
  return path;
}

std::wstring withoutLongPathPrefix(std::wstring_view windowsPath) {
  std::wstring path(windowsPath);
  // Tested before the shorter prefix, which matches these paths too and would leave "UNC\server"
  // behind.
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    return L"\\\\" + path.substr(8);
  }
  if (path.starts_with(L"\\\\?\\")) {
    return path.substr(4);
  }
  return path;
}

std::optional<std::string> hostPathOf(std::wstring_view windowsPath) {
  std::wstring path = withoutLongPathPrefix(windowsPath);
  for (wchar_t& c : path) {
    if (c == L'\\') {
      c = L'/';
    }
  }
  // The drive letter is put in upper case, so "c:\dos" and "C:\dos" give the same host path,
  // "C:/dos"; the other names keep their case.
  if (path.size() >= 2 && path[1] == L':' && path[0] >= L'a' &&
      path[0] <= L'z') {
    path[0] = static_cast<wchar_t>(path[0] - L'a' + L'A');
  }
  if (path.size() == 2 && path[1] == L':') {
    path += L'/';  // "C:" alone would be the drive's current directory
  }
  return wideToCp437(path);
}

}  // namespace tarnvek
