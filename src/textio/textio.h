// The text layer of nestanova: every byte the program reads or writes, and
// every failure it reports, passes through the types declared here.
#pragma once

#include "base/failure_codes.h"    // RuntimeErrorCode: the class and subclass of a failure
#include "textio/input_source.h"   // InputSource: keyboard or text file, line by line
#include "textio/output_unit.h"    // OutputUnit: console or report file, record by record
