// One cell of a table read by itself: a number, a missing value, or a value
// below the detection limit, or what is wrong with its text.
//   "3.5"                         -> number 3.5
//   "" "NA" "n/a" "-"             -> missing (a token: named in the notes)
//   "<0.5"  with --below-limit half  -> 0.25, below the limit (stated)
//   "ND"    with --below-limit limit and --detection-limit 0.2  -> 0.2, below the limit (given)
//   "ND"    with --below-limit drop  -> missing, below the limit
//   "<0.5"  without --below-limit -> "'<0.5' is below the detection limit; give --below-limit half, limit or drop"
//   "8,311"                       -> "'8,311' is not a number; it reads as 8.311 with --decimal-comma or ..."
// A workbook's number cell is its stored value: read with a point and no
// group separators, never a token or a limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "summary/input/data_set.h"
#include "summary/input/missing_tokens.h"
#include "summary/input/sheet.h"
#include "summary/input/table_number.h"

namespace nestanova::summary {

/// What becomes of a value below the detection limit.
enum class BelowLimit { error, half, limit, drop };

/// The word of --below-limit (and of an expected file's below-limit:):
///   "half" -> half   "limit" -> limit   "drop" -> drop   any other word -> nothing
std::optional<BelowLimit> belowLimitNamed(std::string_view word);

/// What says how the cells of a table read.
struct CellRules {
  NumberStyle numbers;  ///< of the texts; a workbook's number cells take the plain style, of the same arithmetic
  const MissingTokens* missing = nullptr;
  BelowLimit belowLimit = BelowLimit::error;
};

struct CellReading {
  enum class Kind : uint8_t { empty, token, number, belowStated, belowGiven };
  Kind kind = Kind::empty;
  Cell value;           ///< nullopt: missing
  std::string problem;  ///< when not empty, the cell is refused: "'x' is not a number"
};

/// `field` read by `rules`. `givenLimit` is the limit that --detection-limit
/// gives the cell's element, `element` its name for the hint.
CellReading readCell(const Field& field, const CellRules& rules, std::optional<double> givenLimit,
                     std::string_view element);

/// Whether `text` names a value below the limit without stating it: "ND", "n.d.", "BDL" (any case).
bool namesNoLimit(std::string_view text);

/// Whether `text` may be a unit ("mg/kg", "%", "ppm"): not empty, not a
/// missing-value token nor below the limit, and not begun as a number is.
bool unitLike(std::string_view text, const MissingTokens& missing);

}  // namespace nestanova::summary
