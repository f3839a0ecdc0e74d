// Reading the elements of the raw-data file for nestanova-summary, by the
// free-form rules of nestanova (one read request per site, the
// values of a site in sample-major order), but stopping at the first thing
// that is wrong with one message that says where and what:
//   data.dat:12:7: element 2, site 3: 'abc' is not a number
//   data.dat:3:1: element 1, site 3: end of file after 0 of 4 values
//   data.dat:2:4: element 1, site 2: value 2 of 4 is missing
// A value that nestanova would leave as it was (an empty field
// between commas, a slash, a repeat count without a value) would carry the
// previous element's value into this one; here it is an error.
//
// The reader of nestanova decides what each value is and makes its binary32
// of it; in double arithmetic each value is then the text's own number,
// correctly rounded to double (raw_number.h): "16.859375" is 16.859375, not
// nestanova's 16.859377, and "3*10000.0003" three times 10000.0003, which
// binary32 cannot hold. In nestanova's arithmetic (single) it is nestanova's
// binary32 value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anova/workspace.h"
#include "summary/common/failure_recorder.h"
#include "textio/input_source.h"

namespace nestanova::summary {

class ElementReader {
 public:
  /// `recorder` must be the recorder installed for the run; the reader looks
  /// at the failures that its reads add. `single`: the values are
  /// nestanova's binary32 ones (--arithmetic single); else correctly rounded
  /// doubles of their texts.
  ElementReader(std::string fileName, const Design& design, bool single, FailureRecorder& recorder);
  ~ElementReader();
  ElementReader(const ElementReader&) = delete;
  ElementReader& operator=(const ElementReader&) = delete;

  /// Opens the data file's bytes, read once beforehand (a pipe or a device
  /// cannot be read again), by the line rules of a file, or of a device
  /// (`isDevice`: a terminal, whose lines end at a line feed).
  void open(std::string_view bytes, bool isDevice);

  enum class Outcome {
    element,  ///< the element's observations are in the workspace
    end,      ///< the file ended exactly where this element would begin
    error,    ///< `message()` says what was wrong
  };

  /// Reads element `element` (1-based) into `ws`, which takes nestanova's
  /// binary32 values, and `values()`. An end of file is a clean end only when
  /// `endAllowed` and nothing of the element has been read: only blank lines,
  /// or nothing, stand after the previous element.
  Outcome readElement(int32_t element, Workspace& ws, bool endAllowed);

  /// The values of the element read last, in the file's order (site by site,
  /// sample by sample, the analyses of a sample in turn), by the arithmetic
  /// the reader was made for; valid after Outcome::element.
  const std::vector<double>& values() const { return values_; }

  /// The message of the last error: "FILE:LINE:COLUMN: element E, site S: WHAT".
  const std::string& message() const { return message_; }

  /// One warning for every site line that held more values than the design
  /// needs (its rest is never read), at the first of them:
  ///   "data.dat:2:13: element 1, site 2: the line holds more than the 4 values ..."
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  Outcome fail(int32_t element, int32_t site, int line, int column, const std::string& what);
  std::string describeFailure(RuntimeErrorCode code, int valuesRead, int valuesNeeded, int& line, int& column) const;
  /// The item read last, as it stands on the line: "12.5", "3*1.5", "abc".
  std::string_view token() const;
  /// The value of the item read last, which the free-form reader stored as
  /// `stored`, by the reader's arithmetic; nothing if its text is no real.
  std::optional<double> valueRead(float stored) const;
  /// The column of what made a value missing: the slash, the repeat count
  /// without a value, or the comma that closed an empty field.
  int missingValueColumn() const;
  void noteExtraValues(int32_t element, int32_t site, int valuesNeeded);

  std::string fileName_;
  Design design_;
  bool single_;
  FailureRecorder& recorder_;
  InputSource source_;
  std::vector<double> values_;
  std::string message_;
  std::vector<std::string> warnings_;
};

}  // namespace nestanova::summary
