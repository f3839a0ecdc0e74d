// The failures of nestanova, each named by its class and subclass, with the
// words the program's users read for it: the class names of the console
// report, and the meaning that nestanova-summary's notes and messages give.
//
// Every failure raised anywhere is one of the named codes below; no other
// file writes a class or subclass as a number.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <string_view>

namespace nestanova {

/// A failure: its class (1 to 13) and its subclass (0 to 255).
///   {4, 2}   division by zero
///   {10, 78} the raw-data file does not exist
struct RuntimeErrorCode {
  uint8_t failureClass = 0;
  uint8_t subclass = 0;
  friend bool operator==(RuntimeErrorCode, RuntimeErrorCode) = default;
};

namespace failure {

// Stored arithmetic (base/real.h).
inline constexpr RuntimeErrorCode SumOutOfRange{3, 0};      ///< a sum or difference beyond the binary32 range
inline constexpr RuntimeErrorCode ProductOutOfRange{3, 1};  ///< a product or quotient beyond it
inline constexpr RuntimeErrorCode DivisionByZero{4, 2};
inline constexpr RuntimeErrorCode RootOfNegative{4, 34};    ///< square root of a negative value

// Values read by the free-form reader (textio/free_form_reader.h).
inline constexpr RuntimeErrorCode NoDigits{9, 37};
inline constexpr RuntimeErrorCode InvalidIntegerCharacter{9, 39};
inline constexpr RuntimeErrorCode IntegerOverflow{9, 42};   ///< an integer or a repeat count above 2147483647
inline constexpr RuntimeErrorCode InvalidRealCharacter{9, 49};
inline constexpr RuntimeErrorCode ZeroRepeatCount{9, 65};
inline constexpr RuntimeErrorCode ExponentTooLarge{9, 67};  ///< a written exponent of 32000 or more
inline constexpr RuntimeErrorCode RealOutOfRange{9, 68};

// Input lines and files.
inline constexpr RuntimeErrorCode LineTooLong{10, 39};
inline constexpr RuntimeErrorCode ReadAfterEndOfFile{10, 47};
inline constexpr RuntimeErrorCode EndOfFile{10, 52};
inline constexpr RuntimeErrorCode FileNotFound{10, 78};
inline constexpr RuntimeErrorCode ReadRefused{11, 3};
inline constexpr RuntimeErrorCode SourceUnusable{11, 124};  ///< a read from a file that could not be opened

// The report file and the console (textio/record_writer.h).
inline constexpr RuntimeErrorCode ReplaceFailed{11, 125};  ///< the existing report file cannot be made anew
inline constexpr RuntimeErrorCode LineLost{11, 127};       ///< a record's characters refused or cut
inline constexpr RuntimeErrorCode LineEndLost{11, 128};    ///< its characters stored, the line end refused or cut
inline constexpr RuntimeErrorCode CreateFailed{11, 139};   ///< the missing report file cannot be created

}  // namespace failure

/// A named failure and what it means, in the words of nestanova-summary.
struct FailureMeaning {
  RuntimeErrorCode code;
  std::string_view text;
};

/// Every named failure with its meaning.
inline constexpr FailureMeaning FailureMeanings[] = {
    {failure::SumOutOfRange, "value out of the single-precision range"},
    {failure::ProductOutOfRange, "value out of the single-precision range"},
    {failure::DivisionByZero, "division by zero"},
    {failure::RootOfNegative, "square root of a negative value"},
    {failure::NoDigits, "not a number"},
    {failure::InvalidIntegerCharacter, "not a number"},
    {failure::IntegerOverflow, "number above 2147483647"},
    {failure::InvalidRealCharacter, "not a number"},
    {failure::ZeroRepeatCount, "repeat count of 0"},
    {failure::ExponentTooLarge, "exponent of 32000 or more"},
    {failure::RealOutOfRange, "beyond the single-precision range"},
    {failure::LineTooLong, "line too long"},
    {failure::ReadAfterEndOfFile, "end of file"},
    {failure::EndOfFile, "end of file"},
    {failure::FileNotFound, "file not found"},
    {failure::ReadRefused, "read refused"},
    {failure::SourceUnusable, "file not open"},
    {failure::ReplaceFailed, "report file cannot be made anew"},
    {failure::LineLost, "line lost"},
    {failure::LineEndLost, "line end lost"},
    {failure::CreateFailed, "report file cannot be created"},
};

/// Each code is named once.
constexpr bool eachCodeNamedOnce() {
  for (size_t i = 0; i < std::size(FailureMeanings); ++i) {
    for (size_t j = i + 1; j < std::size(FailureMeanings); ++j) {
      if (FailureMeanings[i].code == FailureMeanings[j].code) return false;
    }
  }
  return true;
}
static_assert(eachCodeNamedOnce(), "a failure code is named twice");

/// The meaning of `code`; empty for a code that is not named above.
///   {4, 2} -> "division by zero"     {10, 52} -> "end of file"     {1, 1} -> ""
constexpr std::string_view failureMeaning(RuntimeErrorCode code) {
  for (const FailureMeaning& m : FailureMeanings) {
    if (m.code == code) return m.text;
  }
  return {};
}

/// The name of each failure class, indexed by the class (1 to 13; entry 0 is
/// unused). A console report writes it after "Class N -- " and before " ERROR".
///   FailureClassNames[4]  -> "FLOATING POINT DOMAIN"
///   FailureClassNames[11] -> "OPERATING SYSTEM FILE"
inline constexpr std::array<std::string_view, 14> FailureClassNames{
    "",
    "INTEGER RANGE",
    "INTEGER DOMAIN",
    "FLOATING POINT RANGE",
    "FLOATING POINT DOMAIN",
    "CHARACTER VARIABLE",
    "CONSISTENCY",
    "BOUNDS",
    "HEAP",
    "I/O CONVERSION OR FORMAT",
    "FILE PROGRAMMING",
    "OPERATING SYSTEM FILE",
    "MISCELLANEOUS",
    "USER DEFINED",
};

}  // namespace nestanova
