// The limits of what nestanova-summary reads: a data or expected file is
// read up to a size (1 GiB unless --max-input says otherwise), its lines
// and fields, and a workbook's cells and rows, up to stated lengths and
// counts, so that a file beyond them ends the run with a message, in
// bounded memory and time, rather than filling the memory.
//   parseByteSize("1G") -> 1073741824    parseByteSize("512M") -> 536870912
//   parseByteSize("64k") -> 65536        parseByteSize("2000") -> 2000
//   parseByteSize("1.5G"), "", "G", "-1", "20000000000G" -> nothing
//   byteSizeText(1073741824) -> "1 GiB"  byteSizeText(1536) -> "1536 bytes"
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nestanova::summary {

/// The size of a data or expected file read unless --max-input says otherwise.
inline constexpr uint64_t DefaultMaxInputBytes = uint64_t{1} << 30;

/// The size of an expected file of validate (its published figures: a few
/// kilobytes).
inline constexpr uint64_t MaxExpectedBytes = uint64_t{1} << 24;

/// The longest line of a text file, in bytes without its line end; a file
/// without line ends (a device of zeros, a binary file) meets it quickly.
inline constexpr size_t MaxLineBytes = size_t{1} << 20;

/// The longest field of a table or cell of a workbook, in bytes.
inline constexpr size_t MaxFieldBytes = size_t{1} << 16;

/// The most cells a workbook's sheet may give the table reader, blank cells
/// before a row's last one included: every row of a sheet of the largest
/// height, 1048576 rows, with 16 columns.
inline constexpr size_t MaxSheetCells = size_t{1} << 24;

/// The limits of one read.
struct InputLimits {
  uint64_t maxBytes = DefaultMaxInputBytes;  ///< of the file; of each part of a workbook, uncompressed
  size_t maxLineBytes = MaxLineBytes;
  size_t maxFieldBytes = MaxFieldBytes;
  size_t maxSheetCells = MaxSheetCells;
};

/// A size as --max-input takes it: a whole number of bytes, or of KiB, MiB,
/// GiB or TiB with the letter K, M, G or T (either case) after it; at least
/// one byte. Nothing when the text is not one, or the size is above 2^63.
std::optional<uint64_t> parseByteSize(std::string_view text);

/// A size for a message: in the largest binary unit it is a whole number of,
/// "1 GiB", "64 KiB", else in bytes, "1536 bytes", "1 byte".
std::string byteSizeText(uint64_t bytes);

}  // namespace nestanova::summary
