/*
 * Turns cell positions into the text that messages show, with letters for a sheet's columns.
 */
#include "summary/input/sheet.h"

#include <algorithm>

#include "summary/common/data_message.h"

namespace nestanova::summary {

std::string columnLetters(int32_t column) {
  std::string letters;
  // Letters have no zero digit, hence n - 1: 28 gives 'B', then 1 gives 'A', reversed to "AB".
  for (int32_t n = column; n > 0; n = (n - 1) / 26) letters += static_cast<char>('A' + (n - 1) % 26);
  std::reverse(letters.begin(), letters.end());
  return letters;
}

std::string placeText(std::string_view file, std::string_view sheet, int line, int column) {
  if (sheet.empty()) return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
  return std::string(file) + ":" + printable(sheet) + "!" + columnLetters(column) + std::to_string(line);
}

}  // namespace nestanova::summary
