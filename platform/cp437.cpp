// platform/cp437.cpp: the 256-entry code page 437 to UTF-8 table.
#include "platform/cp437.h"

#include <cstddef>

#include "platform/byte_scan.h"

namespace tarnvek {

namespace {

// 0x01-0x1F and 0x7F are the glyphs the IBM PC showed for those codes,
// 0xFF the no-break space.
// clang-format off
constexpr const char* kGlyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 0x00
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 0x10
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  // 0x20
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  // 0x30
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  // 0x40
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 0x50
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",  // 0x60
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",  // 0x70
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 0x80
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 0x90
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // 0xA0
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // 0xB0
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // 0xC0
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // 0xD0
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // 0xE0
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",  // 0xF0
};
// clang-format on

}  // namespace

std::string cp437ToUtf8(unsigned char character) {
  return kGlyphs[character];
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char character : text) {
    appendCp437AsUtf8(out, static_cast<unsigned char>(character));
  }
  return out;
}

void appendCp437AsUtf8(std::string& out, unsigned char character) {
  out += kGlyphs[character];
}

namespace {

// The first byte that can begin a UTF-8 sequence of two or more bytes.
constexpr unsigned char kFirstUtf8Lead = 0xC2;

bool isContinuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

// The length of the valid UTF-8 sequence of two to four bytes that begins
// at `p`, or 0; the first continuation byte is held to the range that
// keeps out overlong forms, surrogates and values past U+10FFFF.
std::size_t utf8SequenceAt(const char* p, const char* end) {
  auto byte = [p](std::size_t at) { return static_cast<unsigned char>(p[at]); };
  unsigned char lead = byte(0);
  std::size_t size = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return 0;
  }
  if (end - p < static_cast<std::ptrdiff_t>(size) || byte(1) < low ||
      byte(1) > high) {
    return 0;
  }
  for (std::size_t at = 2; at < size; ++at) {
    if (!isContinuation(byte(at))) {
      return 0;
    }
  }
  return size;
}

}  // namespace

bool holdsUtf8Text(std::string_view text) {
  const char* end = text.data() + text.size();
  for (const char* p = findByteFrom(text.data(), end, kFirstUtf8Lead); p != end;
       p = findByteFrom(p + 1, end, kFirstUtf8Lead)) {
    if (utf8SequenceAt(p, end) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace tarnvek
