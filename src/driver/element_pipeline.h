// The element loop of nestanova: each element's lines in the report and on
// the console, its read, its classical and robust analysis and its report
// block, element after element.
//
// With more than one thread the elements are analysed ahead on worker
// threads, while the dialogue's thread reads them in order and writes every
// block in order, so that the report, the screen and the failure reports
// are what a run element after element gives:
//   - a worker has its own storage and records what the analyses hand over,
//     each row's figures and each failure with its call trace, going on
//     from every failure as a run that goes on does; the dialogue's thread
//     writes the rows and raises the failures in that order, each with the
//     trace the worker recorded, so the questions come in their places and
//     a stop ends the run there;
//   - a failure while an element is read first writes every earlier
//     element's block and the element's own lines, as a run in turn would
//     have before that read.
// Elements are read ahead only where no one can tell: never at a console,
// where a question may wait while the data file changes (a run in turn
// reads nothing across a question that it had not read before it), never
// from a pipe or a device, which may wait for what the run writes, and
// never when the data file is the report file itself or the standard
// output, which the lines written change. There, and when no worker can be had, the elements are
// read and analysed in turn. Workers are limited by the threads asked for
// and by the storage a design needs: a worker that cannot get its storage
// or its thread means one worker fewer, never a failure message.
#pragma once

#include "anova/workspace.h"
#include "base/trace.h"
#include "textio/textio.h"

namespace nestanova {

/// How the element loop may read: ahead of the blocks, or each element in
/// its turn.
enum class ReadAhead : bool { no, yes };

/// Reads, analyses and reports every element of `design` from `dataFile`,
/// in `ws` (laid out for the design when there is an element), on up to
/// `threads` threads, the dialogue's included. `mainProgram` is the main
/// program's place in the call trace, moved to each call the loop makes.
void analyseElements(const Design& design, Workspace& ws, InputSource& dataFile, TracedRoutine& mainProgram,
                     int32_t threads, ReadAhead readAhead);

/// How many threads the element loop uses for `elements` elements when
/// `requested` are asked for: `requested` from 1 on, else (0) every core
/// this process may run on; never more than the elements, at least 1.
int32_t elementThreads(int64_t elements, int32_t requested);

}  // namespace nestanova
