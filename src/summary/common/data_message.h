// The pieces of every message about a data file: where, and the file's own
// text quoted so that it cannot break the one-line message.
//   positioned("lab.csv", 3, 9, "element Cu, site B, S2A1: ...")  ->  "lab.csv:3:9: element Cu, site B, S2A1: ..."
//   printable("16\n20")  ->  "16\\n20"      printable("a\tb")  ->  "a\\x09b"
#pragma once

#include <string>
#include <string_view>

namespace nestanova::summary {

/// `text` with every character that would break a one-line message written
/// as an escape: a line feed as \n, other control bytes as \xHH.
std::string printable(std::string_view text);

/// "FILE:LINE:COLUMN: WHAT".
std::string positioned(std::string_view file, int line, int column, std::string_view what);

}  // namespace nestanova::summary
