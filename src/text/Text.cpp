#include "text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "text/SystemText.h"

namespace {

// Writes cp as UTF-8 at p; returns the position after it.
char* EncodeUtf8(char* p, char32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (cp >> 18));
    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}

void AppendUtf16(CString& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// The number a C conversion function could read: the leading white space skipped, then the
// longest run of ASCII characters (no number contains anything else).
std::string AsciiPrefix(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  std::string ascii;
  for (; i < text.size() && text[i] > 0 && text[i] < 0x80; ++i) ascii += static_cast<char>(text[i]);
  return ascii;
}

void AppendAscii(CString& out, const char* s) {
  for (; *s; ++s) out += static_cast<char16_t>(static_cast<unsigned char>(*s));
}

// value by "%d", "%.Nd" or "%0.Nd" (the 0 flag means nothing beside a precision), written as
// printf writes it, given the flags and precision between the % and the d; false for any other
// directive. The dates of every row take this way instead of printf's.
bool AppendPlainInteger(CString& out, std::u16string_view between, std::int32_t value) {
  if (!between.empty() && between.front() == u'0') between.remove_prefix(1);
  std::size_t precision = 1;
  if (!between.empty()) {
    if (between.front() != u'.' || between.size() > 3) return false;
    precision = 0;
    for (char16_t c : between.substr(1)) {
      if (c < u'0' || c > u'9') return false;
      precision = precision * 10 + (c - u'0');
    }
  }
  AppendInteger(out, value, precision);
  return true;
}

}  // namespace

void AppendDigits(CString& out, std::uint64_t value, std::size_t minDigits) {
  char16_t digits[20];  // filled from the end
  std::size_t first = std::size(digits);
  for (; value > 0; value /= 10) digits[--first] = static_cast<char16_t>(u'0' + value % 10);
  const std::size_t count = std::size(digits) - first;
  if (count < minDigits) out.append(minDigits - count, u'0');
  out.append(digits + first, count);
}

void AppendInteger(CString& out, std::int64_t value, std::size_t minDigits) {
  if (value < 0) out += u'-';
  // Taken as unsigned, so that the smallest value has a magnitude too.
  const auto bits = static_cast<std::uint64_t>(value);
  AppendDigits(out, value < 0 ? ~bits + 1 : bits, minDigits);
}

CString YearMonthDay(std::int32_t year, std::int32_t month, std::int32_t day) {
  // Spelled directly, not through the formatter: most rows carry dates.
  CString text;
  text.reserve(10);
  AppendInteger(text, year, 4);
  text += u'-';
  AppendInteger(text, month, 2);
  text += u'-';
  AppendInteger(text, day, 2);
  return text;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf8(out, text);
  return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
  // At most three bytes per UTF-16 unit (a surrogate pair gives four for two).
  const std::size_t start = out.size();
  out.resize(start + text.size() * 3);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    p = EncodeUtf8(p, c);
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

DecodedUtf8 DecodeUtf8(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and what lies beyond Unicode are not UTF-8.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {0, 0};
  return {cp, length};
}

CString FromUtf8(std::string_view text) {
  CString out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto [cp, length] = DecodeUtf8(text);
    if (length == 0) {
      out += u'\uFFFD';
      text.remove_prefix(1);
      continue;
    }
    AppendUtf16(out, cp);
    text.remove_prefix(length);
  }
  return out;
}

bool IsUtf8(std::string_view text) { return ToUtf8(FromUtf8(text)) == text; }

// snprintf gets each directive of the format as it stands there, its flags, width and precision
// vetted by format_check and its conversion (d or f) matched to its argument's type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
CString FormatArgs(std::u16string_view format, std::span<const FormatArg> args) {
  ScopedCLocale cLocale;
  CString out;
  std::size_t expected = format.size();
  for (const FormatArg& arg : args)
    expected += std::holds_alternative<std::u16string_view>(arg)
                    ? std::get<std::u16string_view>(arg).size()
                    : 16;
  out.reserve(expected);
  auto next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    const format_check::Directive d = format_check::FindDirective(format, i);
    out.append(format.substr(i, d.percent - i));
    if (d.percent == format.size()) break;
    const char16_t conv = format[d.conversion];
    i = d.conversion + 1;
    if (conv == u'%') {
      out += u'%';
      continue;
    }
    // The directive's flags, width and precision as ASCII for snprintf.
    char directive[format_check::kMaxSpecLength + 3] = "%";
    std::size_t directiveLength = 1;
    for (std::size_t j = d.percent + 1; j < d.conversion; ++j)
      directive[directiveLength++] = static_cast<char>(format[j]);
    const FormatArg& arg = *next++;
    // Large enough for any double by "%f" (at most 309 digits before the point).
    char buf[512];
    if (conv == u'd' &&
        AppendPlainInteger(out, format.substr(d.percent + 1, d.conversion - d.percent - 1),
                           std::get<std::int32_t>(arg))) {
      continue;
    }
    if (conv == u'd') {
      directive[directiveLength++] = 'd';
      directive[directiveLength] = '\0';
      std::snprintf(buf, sizeof buf, directive, std::get<std::int32_t>(arg));
      AppendAscii(out, buf);
    } else if (conv == u'f' && d.conversion == d.percent + 1 &&
               std::isfinite(std::get<double>(arg))) {
      // A plain "%f": the same correctly rounded six decimals as printf's, without its cost.
      const std::to_chars_result written = std::to_chars(
          buf, buf + sizeof buf - 1, std::get<double>(arg), std::chars_format::fixed, 6);
      *written.ptr = '\0';
      AppendAscii(out, buf);
    } else if (conv == u'f') {
      directive[directiveLength++] = 'f';
      directive[directiveLength] = '\0';
      const int length = std::snprintf(buf, sizeof buf, directive, std::get<double>(arg));
      if (length < static_cast<int>(sizeof buf)) {
        AppendAscii(out, buf);
      } else {  // a width or precision asked for more
        std::string big(static_cast<std::size_t>(length) + 1, '\0');
        std::snprintf(big.data(), big.size(), directive, std::get<double>(arg));
        AppendAscii(out, big.c_str());
      }
    } else {
      std::u16string_view text = std::get<std::u16string_view>(arg);
      out.append(text.substr(0, text.find(u'\0')));
    }
  }
  return out;
}
#pragma GCC diagnostic pop

bool IsCSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

CString Trim(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsCSpace(text[b])) ++b;
  while (e > b && IsCSpace(text[e - 1])) --e;
  return CString(text.substr(b, e - b));
}

std::int32_t TextToInt(std::u16string_view text) {
  // As strtol reads it: white space, a sign, decimal digits. The magnitude stops growing just
  // past the 32-bit range, where the value is held anyway.
  constexpr std::int64_t kPastTheRange = std::int64_t{INT32_MAX} + 1;
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    magnitude = std::min(magnitude * 10 + (text[i] - u'0'), kPastTheRange);
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(std::min<std::int64_t>(magnitude, INT32_MAX));
}

double TextToReal(std::u16string_view text) {
  ScopedCLocale cLocale;
  std::string ascii = AsciiPrefix(text);
  return std::strtod(ascii.c_str(), nullptr);
}
