// Routines that a failure's call trace counts as part of their caller.
//
// A failure report shows one place per routine active between nestanova's
// main program and the failing operation. Some routines are only pieces of
// their caller: the main program's dialogue and element loop, however it is
// laid out (asking each question, the loop on one thread or with workers
// ahead, an element's lines and block), and the steps of one pass of the
// Huber iteration. A routine marked NESTANOVA_PART_OF_CALLER has no place of
// its own in the trace: whether the compiler keeps it out of line or not, a
// failure below it shows the places of its caller and of the routines it
// calls, as if its code stood in its caller.
//   main -> runNestanova -> [runDialogue -> analyseElements -> Pipeline::run
//        -> analyseAndReport] -> classicalAnova -> componentsFromMeanSquares
//        -> divisionByZero -> (raiseFailure)
//     -> 4 places: runNestanova, classicalAnova, componentsFromMeanSquares,
//        divisionByZero (main tail-calls runNestanova, so has no frame)
//   huberIterate -> [Pass::move] -> divisionByZero
//     -> places: ..., huberIterate, divisionByZero
//
// A marked routine must not stand for a routine of its own: the replay of
// an analysis's rows from stored figures stands where the analysis stands,
// and is not marked. Nor may it call raiseFailure itself, since the
// innermost place is that of the call of raiseFailure.
//
// The marked routines lie in a section of their own, whose bounds the linker
// provides. A routine in a named section is never split into hot and cold
// parts, so every call in a marked routine lies between the bounds.
#pragma once

#define NESTANOVA_PART_OF_CALLER [[gnu::section("nestanova_part_of_caller")]]

namespace nestanova {

/// Whether `code`, an address inside a routine, lies in a routine marked
/// NESTANOVA_PART_OF_CALLER (an inlined routine lies in the one it is
/// inlined into).
bool partOfCaller(const void* code);

}  // namespace nestanova
