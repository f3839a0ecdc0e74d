// The element loop of nestanova: each element's lines in the report and on
// the console, its read, its classical and robust analysis and its report
// block, element after element.
//
// With more than one core the elements are analysed ahead on worker
// threads, while the dialogue's thread reads them in order and writes every
// block in order, so that what the report, the screen and the answers see
// at any moment is what a run element after element shows:
//   - a worker has its own storage and a failure handler that only notes
//     that a failure would occur; such an element is analysed again by the
//     dialogue's thread with the run's handler, so that its lines, reports
//     and questions come out in their places;
//   - a failure while an element is read first writes every earlier
//     element's block and the element's own first lines;
//   - a stop ends the run with nothing of any later element written.
// Workers are limited by the cores and by the storage a design needs: a
// worker that cannot get its storage means one worker fewer, never a
// failure message.
//
// The environment variable NESTANOVA_THREADS (a whole number, for tests and
// benchmarks) sets how many threads work on the elements, the dialogue's
// included; 1 gives the run element after element. Unset, every core that
// the run may use takes part.
#pragma once

#include "anova/workspace.h"
#include "textio/textio.h"

namespace nestanova {

/// Reads, analyses and reports every element of `design` from `dataFile`,
/// in `ws` (laid out for the design when there is an element).
void analyseElements(const Design& design, Workspace& ws, InputSource& dataFile);

/// How many threads analyseElements would use for `elements` elements:
/// NESTANOVA_THREADS when it is set to a whole number from 1, else the
/// cores this process may run on; never more than the elements.
int32_t elementThreads(int64_t elements);

}  // namespace nestanova
