/*
 * Holds the list of texts that count as missing and tests cells against it by exact comparison.
 * The empty cell is handled in isMissing itself, so it stays missing whatever list parse builds.
 */
#include "summary/input/missing_tokens.h"

#include <algorithm>

#include "base/failure.h"
#include "summary/input/table_number.h"

namespace nestanova::summary {

MissingTokens::MissingTokens()
    : tokens_{"NA",   "N/A",  "n/a",      "#N/A", "#N/A N/A", "#NA",     "<NA>",     "-",       "null",
              "NULL", "Null", "NaN",      "nan",  "-NaN",     "-nan",    "None",     "1.#IND",  "-1.#IND",
              "1.#QNAN", "-1.#QNAN"} {}

std::optional<MissingTokens> MissingTokens::parse(std::string_view list, std::string& error) {
  MissingTokens m;
  m.tokens_.clear();
  // The end of the list closes the last token as a comma would: for "NA,x", i goes 0, 3, 5 and
  // stops past the size of 4.
  for (size_t i = 0; i <= list.size();) {
    const size_t end = std::min(list.find(',', i), list.size());
    const std::string_view token = trimBlanks(list.substr(i, end - i));
    i = end + 1;
    // Drops what stray commas or an empty list leave, so such a list yields no tokens rather than
    // an error.
    if (token.empty()) continue;
    if (readTableNumber(token, NumberStyle{}).outcome == TableNumber::Outcome::value) {
      error = "--missing: '" + std::string(token) + "' is a number, which cannot mark a missing cell";
      return std::nullopt;
    }
    m.tokens_.emplace_back(token);
  }
  return m;
}

bool MissingTokens::isMissing(std::string_view text) const {
  return text.empty() || std::find(tokens_.begin(), tokens_.end(), text) != tokens_.end();
}

}  // namespace nestanova::summary
