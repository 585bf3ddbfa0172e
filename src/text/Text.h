#pragma once
// Text as the rest of the program sees it: UTF-16 code units, like the wide strings of the
// original Windows program. Lengths and comparisons are in code units.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

using CString = std::u16string;

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD. Stops at nothing: a U+0000 is kept.
std::string ToUtf8(std::u16string_view text);
// The same, appended to out (whose storage is reused).
void AppendUtf8(std::string& out, std::u16string_view text);
// UTF-8 to UTF-16; an invalid byte sequence becomes U+FFFD.
CString FromUtf8(std::string_view text);
// The code point at the start of text (which is not empty) and its length in bytes; length 0
// when the text does not start with a valid UTF-8 sequence.
struct DecodedUtf8 {
  char32_t cp;
  std::size_t length;
};
DecodedUtf8 DecodeUtf8(std::string_view text);
// Whether text is valid UTF-8 (and so names exactly what its UTF-16 form names).
bool IsUtf8(std::string_view text);
// Appends the decimal digits of value, with zeros before them up to minDigits (none for a 0
// when minDigits is 0).
void AppendDigits(CString& out, std::uint64_t value, std::size_t minDigits);
// Appends value as printf's "%.Nd" writes it for N = minDigits: a minus sign when it is
// negative, then its digits as AppendDigits writes them.
void AppendInteger(CString& out, std::int64_t value, std::size_t minDigits);
// The date as "%0.4d-%0.2d-%0.2d" writes its year, month and day.
CString YearMonthDay(std::int32_t year, std::int32_t month, std::int32_t day);

// One argument of the formatter: an integer for "%d", a real for "%f", a text for "%s".
using FormatArg = std::variant<std::int32_t, double, std::u16string_view>;

namespace format_check {

enum class Kind { kNone, kInt, kReal, kText };

// The most characters of flags, width and precision a directive may have: the formatter copies
// them to a fixed buffer for snprintf.
inline constexpr std::size_t kMaxSpecLength = 16;

constexpr bool IsSpecChar(char16_t c) {
  return c == u'0' || c == u'-' || c == u'.' || (c >= u'1' && c <= u'9');
}

// Where the next '%' at or after a position stands (the format's size when none does) and
// where its conversion character stands, after the flags, width and precision.
struct Directive {
  std::size_t percent;
  std::size_t conversion;
};
constexpr Directive FindDirective(std::u16string_view format, std::size_t from) {
  const std::size_t percent = std::min(format.find(u'%', from), format.size());
  std::size_t conversion = percent + 1;
  while (conversion < format.size() && IsSpecChar(format[conversion])) ++conversion;
  return {percent, conversion};
}

// "%d" takes integers whose every value fits in 32 bits; characters and bool are no numbers.
template <typename T>
concept IntArg =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
    !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
    !std::same_as<T, char32_t> && (std::is_signed_v<T> ? sizeof(T) <= 4 : sizeof(T) < 4);
template <typename T>
concept TextArg = std::convertible_to<const T&, std::u16string_view>;

template <typename T>
constexpr Kind kKindOf = IntArg<T>                 ? Kind::kInt
                         : std::same_as<T, double> ? Kind::kReal
                         : TextArg<T>              ? Kind::kText
                                                   : Kind::kNone;
// A std::array stands for a run of directives, one per element.
template <typename T>
struct Slots {
  static constexpr std::size_t count = 1;
  static constexpr Kind kind = kKindOf<T>;
};
template <typename T, std::size_t N>
struct Slots<std::array<T, N>> {
  static constexpr std::size_t count = N;
  static constexpr Kind kind = kKindOf<T>;
};
template <typename... Args>
constexpr std::size_t kSlotCount = (Slots<Args>::count + ... + 0);

// Not constexpr: reaching one while checking a format stops the build, naming the fault.
inline void UnknownDirective() {}
inline void MoreDirectivesThanArguments() {}
inline void MoreArgumentsThanDirectives() {}
inline void ArgumentDoesNotMatchDirective() {}

// Matches the directives, in order, with the kinds of the arguments.
template <typename... Args>
consteval void Check(std::u16string_view format) {
  constexpr std::size_t count = kSlotCount<Args...>;
  std::array<Kind, count> kinds{};
  [[maybe_unused]] std::size_t filled = 0;  // a format without values fills nothing
  ((std::fill_n(kinds.begin() + filled, Slots<Args>::count, Slots<Args>::kind),
    filled += Slots<Args>::count),
   ...);
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size();) {
    const Directive d = FindDirective(format, i);
    if (d.percent == format.size()) break;
    if (d.conversion == format.size() || d.conversion - d.percent - 1 > kMaxSpecLength)
      UnknownDirective();
    const char16_t conversion = format[d.conversion];
    const bool hasSpec = d.conversion > d.percent + 1;
    i = d.conversion + 1;
    if (conversion == u'%' && !hasSpec) continue;
    const Kind kind = conversion == u'd'               ? Kind::kInt
                      : conversion == u'f'             ? Kind::kReal
                      : conversion == u's' && !hasSpec ? Kind::kText
                                                       : Kind::kNone;
    if (kind == Kind::kNone) UnknownDirective();
    if (next == count) MoreDirectivesThanArguments();
    if (kinds[next++] != kind) ArgumentDoesNotMatchDirective();
  }
  if (next != count) MoreArgumentsThanDirectives();
}

// Appends an argument, or each element of a run, as the formatter takes it.
template <typename T>
void Add(FormatArg*& out, const T& arg) {
  if constexpr (kKindOf<T> == Kind::kInt)
    *out++ = static_cast<std::int32_t>(arg);
  else if constexpr (kKindOf<T> == Kind::kReal)
    *out++ = arg;
  else
    *out++ = std::u16string_view(arg);
}
template <typename T, std::size_t N>
void Add(FormatArg*& out, const std::array<T, N>& run) {
  for (const T& arg : run) Add(out, arg);
}

// The arguments as the formatter takes them, each element of a run on its own.
template <typename... Args>
std::array<FormatArg, kSlotCount<Args...>> ArgList(const Args&... args) {
  std::array<FormatArg, kSlotCount<Args...>> list;
  [[maybe_unused]] FormatArg* out = list.data();  // a format without values adds nothing
  (Add(out, args), ...);
  return list;
}

}  // namespace format_check

// A format whose directives the compiler has matched with the argument types, in order.
template <typename... Args>
class FormatString {
 public:
  template <typename T>
  requires std::convertible_to<const T&, std::u16string_view>
  consteval FormatString(const T& text) : m_text(text) { format_check::Check<Args...>(m_text); }
  std::u16string_view Text() const { return m_text; }

 private:
  std::u16string_view m_text;
};

// The formatter behind Format; its arguments match the format's directives.
CString FormatArgs(std::u16string_view format, std::span<const FormatArg> args);

// printf-style formatting on UTF-16 text. Understands the directives the program uses:
// "%d" with an optional flag "0", width and precision (as in "%0.4d"), "%f" (six decimals),
// "%s" (the text up to its first U+0000, as printf does) and "%%". Numbers are formatted
// in the C locale whatever the process locale is. A std::array argument fills as many
// directives as it has elements.
template <typename... Args>
CString Format(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
  return FormatArgs(format.Text(), format_check::ArgList(args...));
}

// The C library's white space of the C locale: space, \t, \n, \v, \f, \r.
bool IsCSpace(char16_t c);
// Removes C-locale white space at both ends.
CString Trim(std::u16string_view text);

// The content of a quoted SQL text, each doubled quote ('') read as one, handed to take in runs.
// A quote standing alone, which would end the text there, is handed on as it stands and makes
// the answer false.
template <typename Take>
bool UndoubleQuotes(std::u16string_view quoted, Take&& take) {
  bool paired = true;
  std::size_t run = 0;  // where the text not yet handed on begins
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != u'\'') continue;
    if (i + 1 == quoted.size() || quoted[i + 1] != u'\'') {
      paired = false;
      continue;
    }
    take(quoted.substr(run, i + 1 - run));  // up to the pair's first quote
    ++i;
    run = i + 1;
  }
  take(quoted.substr(run));
  return paired;
}

// wcstol(text, nullptr, 10) clamped to the 32-bit range, as on a platform with 32-bit long.
std::int32_t TextToInt(std::u16string_view text);
// wcstod(text, nullptr) in the C locale; 0.0 when the text holds no number.
double TextToReal(std::u16string_view text);

// The system's words for an error number, as strerror gives them, safe while other threads run.
std::string SystemErrorText(int number);
