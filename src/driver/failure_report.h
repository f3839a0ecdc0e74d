// The console failure reporter: the handler that nestanova installs at start.
//
// For every failure it writes one report of fixed layout to the standard
// error stream and, at a console, asks whether the run should go on. The
// question and the echo of the answer go to the standard error stream too, so
// that the standard output keeps only the program's own records; every line
// the reporter writes ends with CR LF, like the lines of the program's files.
//
// A whole report, for a raw-data file named mydata.dat that does not exist,
// at a console, answered y (CR LF shown as ⏎):
//   ⏎
//   ⏎
//   Runtime Error(s) detected --⏎
//   Class 10 -- FILE PROGRAMMING ERROR subclass 78⏎
//     The most recent file error involved: mydata.dat⏎
//   address 01030⏎          (one line per active routine, main first:
//                            here the main program alone, at its open)
//   ⏎
//   Do you wish to continue? y⏎
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"

namespace nestanova {

/// Whether the run is at a console: standard input and standard output are
/// both terminals. Decided once at start; a redirected stream makes the run
/// stop at its first failure without asking.
bool decideInteractive();

/// The report text for the failure in `state`, every line ended by CR LF:
/// two empty lines, "Runtime Error(s) detected --", one class line per raised
/// class (ascending), the class 11 line with the OS error code, the class 10
/// or 11 line with the most recent file name (only when that name is not
/// empty), then one "address " line per trace place, in the order given
/// (outermost first), each place shown as its low 20 bits in five upper-case
/// hex digits.
///   classes {4},  last 4/34,  trace {0x1234}
///     -> "\r\n\r\nRuntime Error(s) detected --\r\n"
///        "Class 4 -- FLOATING POINT DOMAIN ERROR subclass 34\r\n"
///        "address 01234\r\n"
///   classes {10}, last 10/78, file "mydata.dat", trace {0xABCDE}
///     -> ... "Class 10 -- FILE PROGRAMMING ERROR subclass 78\r\n"
///        "  The most recent file error involved: mydata.dat\r\n"
///        "address ABCDE\r\n"
///   classes {11}, last 11/127, OS error 28, file "results.lis"
///     -> ... "Class 11 -- OPERATING SYSTEM FILE ERROR subclass 127\r\n"
///        "  OS error code: 28\r\n"
///        "  The most recent file error involved: results.lis\r\n" ...
///   classes {10}, last 10/52, file ""  -> no file line
std::string formatFailureReport(const FailureState& state,
                                const std::vector<uint32_t>& tracePlaces);

/// The places of the routines active on this thread (base/trace.h), the
/// main program first and the routine that raised the failure last; never
/// empty: with no counted routine active, the main program's own place.
std::vector<uint32_t> callTrace();

/// Asks whether to go on and returns true for Y or y, false for N or n.
/// Writes an empty line and "Do you wish to continue? " to the standard error
/// stream, then reads single keys from the standard input, without echo and
/// without waiting for a line end; every other key is ignored, unechoed. The
/// accepted key is echoed as typed, followed by CR LF. Keys typed ahead, before
/// the question, count as answers. An end of input or a read error ends the
/// question's line and counts as "stop" (false), so a lost terminal cannot
/// hang the run. The terminal's mode is restored before returning, on every
/// path.
///   keys "x" "q" "y" -> "\r\nDo you wish to continue? y\r\n", true
///   keys "N"         -> "\r\nDo you wish to continue? N\r\n", false
bool askToContinue();

/// The handler that nestanova installs: writes the report of the failure just
/// raised (formatFailureReport of failureState() and callTrace()) to the
/// standard error stream in one write, then asks when failureState() is
/// interactive; returns false (stop) at once otherwise.
bool consoleFailureHandler(RuntimeErrorCode code);

}  // namespace nestanova
