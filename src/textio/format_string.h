// The reader of the format strings that describe formatted records.
//
// A format string is a list of items between parentheses, separated by
// commas; blanks are ignored anywhere and letters may be of either case:
//   "(1x,a,3f9.3)"     skip 1 column, one text, three reals 9 wide with 3 decimals
//   "( 1X , A )"       skip 1 column, one text
//   "(a,2x,f8.3)"      one text, skip 2 columns, one real 8 wide with 3 decimals
// The items:
//   nX     moves n columns right (X alone moves one)
//   rA     r texts (r = 1 when absent), each written with its own length
//   rFw.d  r reals, each w columns wide with d decimals
// Reading stops at the first thing that is none of these; the items before
// it stand and `complete` is false.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nestanova {

/// What an item of a format string does.
enum class FormatItemKind : uint8_t {
  skip,  ///< nX: takes no value
  text,  ///< A: takes a text
  real,  ///< Fw.d: takes a real
};

/// One item of a format string, with its repeat count.
struct FormatItem {
  FormatItemKind kind = FormatItemKind::skip;
  int repeat = 1;    ///< fields of this item (1 for skip)
  int width = 0;     ///< skip: the columns moved; real: the field width
  int decimals = 0;  ///< real: the decimals
};

/// The most items a format string may hold; the program's formats hold three.
constexpr int MaxFormatItems = 16;

/// A format string read into its items, without allocation.
struct FormatString {
  std::array<FormatItem, MaxFormatItems> items{};
  int count = 0;          ///< items read
  bool complete = false;  ///< the whole string, up to its closing parenthesis, was read
};

/// Reads a format string into its items.
///   "(1x,a,3f9.2)"  -> {skip 1}, {text ×1}, {real ×3, 9.2}; complete
///   "(1x,a"         -> {skip 1}, {text ×1}; not complete
///   "(1x,i5)"       -> {skip 1}; not complete
FormatString readFormat(std::string_view text);

}  // namespace nestanova
