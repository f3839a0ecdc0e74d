// The failures of nestanova, each named by its class and subclass.
#pragma once

#include <cstdint>

namespace nestanova {

/// A failure: its class (1 to 13) and its subclass (0 to 255).
///   {4, 2}   division by zero
///   {10, 78} the raw-data file does not exist
struct RuntimeErrorCode {
  uint8_t failureClass = 0;
  uint8_t subclass = 0;
  friend bool operator==(RuntimeErrorCode, RuntimeErrorCode) = default;
};

}  // namespace nestanova
