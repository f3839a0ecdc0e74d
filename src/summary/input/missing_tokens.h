// The texts that mark a cell as missing. An empty cell is always missing;
// the tokens are, by default, the ones that data-frame readers take as
// missing (matched exactly, case included), and "-":
//   "" "NA" "N/A" "n/a" "#N/A" "-" "null" "NULL" "NaN" "nan" ...  -> missing
//   "na" "0" "n.d." "<0.5"                                       -> not missing
// --missing replaces the tokens: --missing "NA,x" makes "NA" and "x" the
// only ones; --missing "" leaves only the empty cell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nestanova::summary {

class MissingTokens {
 public:
  /// The default tokens.
  MissingTokens();
  /// The tokens of --missing: a comma-separated list, blanks around each
  /// token dropped; nothing, with `error` set, when a token is a number.
  static std::optional<MissingTokens> parse(std::string_view list, std::string& error);

  /// Whether `text` (without blanks around it) is a missing cell.
  bool isMissing(std::string_view text) const;

  const std::vector<std::string>& tokens() const { return tokens_; }

 private:
  std::vector<std::string> tokens_;
};

}  // namespace nestanova::summary
