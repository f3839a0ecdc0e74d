// A destination of records: the console (standard output) or the report file.
//
// The record writer (record_writer.h) owns the program's two units and keeps
// every field below up to date; the rest of the program only hands a unit to
// beginWrite and closeUnit. Two seams serve the tests: a unit may deliver
// into a string instead of a file descriptor, and one fault hook may refuse or
// cut short any file request of the unit. The program sets neither.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/failure_codes.h"

namespace nestanova {

/// The file requests of a unit that a fault hook can answer.
enum class FileRequest : uint8_t {
  create,   ///< openReportUnit creates a missing file
  replace,  ///< the first write request makes an existing file anew
  write,    ///< one write() of a record, of the closing byte 26 or of a final line end
};

/// A fault hook's answer to one file request; the default lets it through.
///   {}                        the request goes to the system untouched
///   {.refuseWith = ENOSPC}    refused with that error number, nothing stored
///   {.storeOnly = 3}          a write stores its first 3 bytes, no refusal
struct FileFault {
  int refuseWith = 0;      ///< nonzero: the request is refused with this error number
  int64_t storeOnly = -1;  ///< a write, when 0 or more: only that many bytes are stored
};

/// Called before every file request of the unit with the request and, for a
/// write, the number of bytes asked for.
using FaultHook = std::function<FileFault(FileRequest request, std::size_t size)>;

/// A destination of records.
struct OutputUnit {
  int stream = -1;            ///< file descriptor (1 for the console)
  bool isDevice = false;      ///< a terminal: CR LF first, then columns 2 onward
  bool written = false;       ///< at least one record has been delivered
  bool attached = false;      ///< records may be written (the console: always)
  bool open = false;          ///< `stream` is a file of ours, to be closed
  bool mustReplace = false;   ///< the file existed at attach: make it anew at the first write
  RuntimeErrorCode failedOpen;  ///< CreateFailed or ReplaceFailed once the file could not
                                ///< be made; every later write request fails with it
  std::string name;           ///< the file's name, without leading and trailing blanks

  std::string* memory = nullptr;  ///< when set, records are appended here, not to `stream`
  FaultHook faultHook;            ///< empty in the program
};

}  // namespace nestanova
