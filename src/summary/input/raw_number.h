// The value in double of a number of the raw-data file: the text that
// nestanova's free-form reader took as one real, correctly rounded to
// double (std::from_chars), so that nestanova-summary analyses in double
// the number that was written, not nestanova's binary32 of it.
//
// The free-form reader decides what a value is: where it ends, whether it
// is valid, whether it is in range; this only gives the same text's own
// value. Its grammar is the reader's: a sign, digits with at most one point,
// and an exponent after E, e, D or d (with an optional sign) or after a sign
// alone, whose digits may be missing (then it is 0). The value is the one
// the text denotes, all its digits counted:
//   "16.859375"  -> 16.859375          (binary32 holds it; nestanova reads 16.859377)
//   "10000.0003" -> 10000.0003         (binary32 cannot: nestanova reads 10000.0)
//   "1.5E3" "1.5e+3" "1.5D3" "1.5d3" "1.5+3" -> 1500     "-.5E-1" "-.5-1" -> -0.05
//   "1.5E" "1.5+" "1.5E-" -> 1.5       "+7" -> 7          "5." -> 5   ".5" -> 0.5
//   "." "-" "E3" "+E-2" -> 0.0 (no digit)   "-0" "-0.0E5" -> 0.0 (a zero is +0)
//   "1234567890123" -> 1234567890123   (nestanova keeps ten digits: 1234567890000)
//   "1E-46" -> 1e-46                   (nestanova: 0.0, below binary32's range)
//   "1E-400" -> 0.0                    (below double's range as well)
//   "1E400"  -> nothing                (beyond it; the free-form reader refuses 2^128 and more)
//   "1.2.3" "1E3E" "12x" "3*1.5" ""    -> nothing: not one real
#pragma once

#include <optional>
#include <string_view>

namespace nestanova::summary {

/// `text` read as one real of the raw-data file and correctly rounded to
/// double; nothing when `text` is not wholly one real.
std::optional<double> rawNumberValue(std::string_view text);

}  // namespace nestanova::summary
