/*
 * Rewrites text so that a terminal shows it instead of acting on it. ForTerminal decodes one code
 * point at a time and copies, escapes or drops it, then WithHebrewLineEnds goes over the result
 * line by line.
 */
#include "cli/TerminalText.h"

#include <algorithm>
#include <cstdio>

#include "text/Text.h"

namespace {

// prefix, then value in at least digits upper-case hex digits.
void AppendEscape(std::string& out, const char* prefix, int digits, unsigned value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%s%0*X", prefix, digits, value);
  out += buffer;
}

// utf8 with a right-to-left mark after each line that holds Hebrew and ends in punctuation.
std::string WithHebrewLineEnds(std::string_view utf8) {
  static constexpr std::string_view kRightToLeftMark = "\xE2\x80\x8F";
  static constexpr std::string_view kPunctuation = ".:!?,;)";
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::size_t end = std::min(utf8.find('\n'), utf8.size());
    const std::string_view line = utf8.substr(0, end);
    out.append(line);
    // Hebrew letters are D7 xx in UTF-8.
    if (line.find('\xD7') != std::string_view::npos && !line.empty() &&
        kPunctuation.find(line.back()) != std::string_view::npos)
      out.append(kRightToLeftMark);
    if (end < utf8.size()) out += '\n';
    // On the last line end equals the size, so end + 1 is clamped to keep remove_prefix within the
    // view.
    utf8.remove_prefix(std::min(end + 1, utf8.size()));
  }
  return out;
}

}  // namespace

std::string ForTerminal(std::string_view utf8, bool keepLineBreaks) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const auto [cp, length] = DecodeUtf8(utf8);
    // Only one byte is consumed, so decoding resumes at the very next byte and valid text after a
    // bad one survives.
    if (length == 0) {
      AppendEscape(out, "\\x", 2, static_cast<unsigned char>(utf8[0]));
      utf8.remove_prefix(1);
      continue;
    }
    const bool isolate = cp >= 0x2066 && cp <= 0x2069;
    const bool control = cp < 0x20 || cp == 0x7F;
    const bool lineBreak = cp == '\n' && keepLineBreaks;
    const bool escapedUnicode = (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
                                cp == 0x2028 || cp == 0x2029;
    if (control && !lineBreak)
      AppendEscape(out, "\\x", 2, static_cast<unsigned>(cp));
    else if (escapedUnicode)
      AppendEscape(out, "\\u", 4, static_cast<unsigned>(cp));
    else if (!isolate)
      out.append(utf8.substr(0, length));
    utf8.remove_prefix(length);
  }
  // The marks come last, once line breaks are settled: a break that was not kept is now the text
  // \x0A and ends no line.
  return WithHebrewLineEnds(out);
}
