// The lines that nestanova reads: opening the keyboard, a raw-data file, or
// (for tests) bytes in memory as a source, and taking its lines one by one
// by the line rules of files and of devices.
#pragma once

#include <string_view>

#include "textio/input_source.h"

namespace nestanova {

/// The standard input. Unusable until initKeyboardSource has been called.
InputSource& keyboardSource();

/// Opens the keyboard source on the standard input; it is a device when the
/// standard input is a terminal. Called once at the start of the run;
/// false when its read buffer cannot be had (no exception: at start even an
/// exception may be too much). The other openings throw StorageShort.
bool initKeyboardSource();

/// Opens the existing file `name` (already trimmed by the caller) for
/// reading, after handing the name to rememberFileName. A missing file, an
/// empty name, a directory or any refused open records the error number and
/// is failure 10/78; when the run goes on the source stays unusable and every
/// request on it is failure 11/124.
void openOldFile(InputSource& source, std::string_view name);

/// Opens a source on a copy of `bytes`, read by the rules of a file (or of a
/// device when `isDevice`). The bytes run out like the end of a file.
void openMemorySource(InputSource& source, std::string_view bytes, bool isDevice = false);

/// Opens a source on an already open descriptor, which the source closes.
/// Used for descriptors that are not named files, e.g. one end of a pipe.
void openDescriptorSource(InputSource& source, int fd, bool isDevice);

/// Closes the source (and its descriptor, when it owns one); it is then unusable.
void closeSource(InputSource& source);

/// Fetches the next line of the source into `line`. Returns false, after the
/// failure has been raised and the run goes on, when there is none: 10/52 at
/// the end of the source (which is then atEnd), 11/3 when the read is refused,
/// 10/39 for a line longer than MaxLineLength (its first characters kept,
/// all counted as read).
///
/// A file's line ends at a carriage return, and a line feed directly after
/// it belongs to the line end; any other line feed is an ordinary character.
/// A device's line ends at the line feed the console delivers. A line that
/// starts with byte 26, and the end of the bytes, end the source. The last
/// piece of text without a line end is a line without its trailing byte-26
/// characters, dropped before the length is checked:
///   "12\r\n34\r\n\x1a"  ->  "12", "34", end
///   "12\n34\r\n"        ->  "12\n34"
///   "12\x1a\x1a"        ->  "12"      "12\x1a\r\n" -> "12\x1a"
bool nextLine(InputSource& source);

}  // namespace nestanova
