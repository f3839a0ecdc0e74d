// The record writer: every line the program writes is one record, built here
// whole and handed to the operating system with one write() call.
//
// A write request is beginWrite, one item call per value in the order of the
// line, then endWrite. Only one record is built at a time in the program, so
// the item calls need no unit: they go to the request begun last.
//
// List-directed records (beginWrite without a format), 81 columns at most:
//   items                                    record (without its line end)
//   —                                        ' '
//   "--- element", 1                         ' --- element           1'
//   "Classical results: Mean = ", 12.5f      ' Classical results: Mean =   12.500001'
//   "Sums of Squares are - ",
//       1.0f, 2345.678f, 0.001f              ' Sums of Squares are -   1.0000000   2345.678  1.0000000E-03'
//   "y", 0, -5, 2147483647                   ' y           0          -5  2147483647'
// A record opens with a blank in column 1. A text is appended as it is. A
// number is a field (11 columns for an integer, 10 or 14 for a real, chosen by
// the value's binary exponent) after one separator blank, none right after
// the opening blank. A field that would pass column 81 goes to a new record,
// right after that record's own blank; a text that reaches column 81 goes on
// in column 2 of a new record.
//
// Formatted records (beginWrite with a format string), 255 columns at most:
//   "(1x,a,3f9.3)", "Sigma - ", 0.5f, -1.25f, 12345.678f
//                                            ' Sigma -     0.500   -1.25012345.679'
//   "(1x,a,f8.3)", "sigma (total) - ", 3.14159f
//                                            ' sigma (total) -    3.142'
//   "(1x,a)", "Robust results:"              ' Robust results:'
// Fields stand side by side: a field that fills its width touches the one
// before it. A value that finds no item left in the format ends the record
// and starts the format again in a new one; a value whose item is not of its
// kind is written in its list-directed field (a text as it is). Columns past
// 255 are dropped.
//
// Delivery: to a file (or a redirected console) the columns 1 to the line
// length, then CR LF; to a terminal CR LF first, then columns 2 onward, so
// that the cursor stays right after the text and an answer is typed on the
// line of its prompt. The line is ended by the next record or finishOutput.
//
// Failures (through raiseFailure; when the run goes on, it goes on with the
// next write request):
//   11/139  the missing report file cannot be created at openReportUnit
//   11/125  the existing report file cannot be made anew at its first write
//           request (that request is given up; so is every later one, each
//           with 11/139 or 11/125 again)
//   11/127  the system refused the record's characters (osErrorCode = its
//           error number) or stored fewer of them than asked (osErrorCode 0):
//           the line is lost
//   11/128  the characters were stored, the line end was refused or cut
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/output_unit.h"

namespace nestanova {

/// The standard output (file descriptor 1).
OutputUnit& consoleUnit();
/// `results.lis` once openReportUnit has attached it.
OutputUnit& reportUnit();

/// At the start of the run: isDevice := standard output is a terminal,
/// written := false.
void initConsoleUnit();

/// A unit that appends its bytes to `*sink`, for tests; attached at once.
OutputUnit memoryUnit(std::string* sink, bool isDevice);

/// Starts a list-directed request and its record. For the report unit, the
/// first request after openReportUnit first makes an existing file anew. A
/// request to a detached unit is given up without a report; a record still
/// being built when a new request begins is dropped.
void beginWrite(OutputUnit& unit);
/// Starts a formatted request; the format is read here, once per record.
void beginWrite(OutputUnit& unit, std::string_view format);
/// One text item: every character, blanks included.
void writeText(std::string_view text);
/// One 32-bit integer item.
void writeInteger(int32_t value);
/// One binary32 item.
void writeReal(float value);
/// Ends the request: the record is delivered to its unit.
void endWrite();

/// Attaches reportUnit() to the named file; the name goes to rememberFileName
/// first. A missing file is created empty at once (11/139 when it cannot
/// be); an existing one is left untouched until the first write request.
void openReportUnit(std::string_view name);
/// Completes and detaches the report unit: one byte 26 after the last line
/// end when a record was written to it, then the file is closed. A report
/// file that existed and received no record is left as it was. The console
/// unit is never closed.
void closeUnit(OutputUnit& unit);

/// How a run ends.
enum class RunEnd {
  normal,   ///< every step done: the failures of the last steps are reported
  stopped,  ///< a failure (or short storage) ended it: no further failure is reported
};

/// At the end of the run: drops an unfinished record, closes an attached
/// report unit as closeUnit does, and ends the console's last line (CR LF)
/// when it is a terminal that received a record.
///   RunEnd::normal   a refused byte 26 or line end is raised (11/127,
///                    11/128); a stop chosen there is thrown at once, and
///                    finishOutput(RunEnd::stopped) then takes the steps left
///   RunEnd::stopped  every step is tried, its failure is not raised: a run
///                    reports at most the one failure that stopped it
void finishOutput(RunEnd end);

}  // namespace nestanova
