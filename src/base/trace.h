// The call trace of a failure, kept as data.
//
// Each routine that a failure report counts holds a TracedRoutine for as
// long as it runs; the guard pushes the routine's place number onto its
// thread's trace and takes it off again when the routine ends, whichever way
// it ends. A routine may move its place to the call it is about to make
// (`at`), so that the report tells which call of the routine was active. The
// trace is the same in every build type, under every sanitizer and at every
// inlining, since no frame of the machine stack is looked at.
//   main program (runNestanova)        places 01010 .. 010E0, one per call
//   readObservations                   02000
//   classicalAnova                     03000
//   componentsFromMeanSquares          04000
//   robustAnova                        05010, 05020, 05030 (its three levels),
//                                      05040 (its mean and components)
//   median                             06000
//   huberIterate                       07000
// A division by zero in a share of the classical analysis:
//   address 010A0     (the main program, at its call of classicalAnova)
//   address 03000     (classicalAnova)
//   address 04000     (componentsFromMeanSquares, where the division failed)
//
// The trace of a thread lives in storage of the thread itself that needs no
// destructor, so that a thread started when memory is short never has to
// register one.
#pragma once

#include <array>
#include <cstdint>

namespace nestanova {

/// The place numbers of the counted routines; a routine's own number ends in
/// 000, the places of its calls follow it.
namespace place {
inline constexpr uint32_t MainProgram = 0x01000;
inline constexpr uint32_t Title = 0x01010;
inline constexpr uint32_t DataFileQuestion = 0x01020;
inline constexpr uint32_t DataFileOpen = 0x01030;
inline constexpr uint32_t ReportOpen = 0x01040;
inline constexpr uint32_t ElementsQuestion = 0x01050;
inline constexpr uint32_t DesignQuestion = 0x01060;
inline constexpr uint32_t DesignStorage = 0x01070;
inline constexpr uint32_t ElementLines = 0x01080;
inline constexpr uint32_t ElementRead = 0x01090;
inline constexpr uint32_t ClassicalAnalysis = 0x010A0;
inline constexpr uint32_t RobustHeading = 0x010B0;
inline constexpr uint32_t RobustAnalysis = 0x010C0;
inline constexpr uint32_t BlockEnd = 0x010D0;
inline constexpr uint32_t Closing = 0x010E0;
inline constexpr uint32_t ReadObservations = 0x02000;
inline constexpr uint32_t ClassicalAnova = 0x03000;
inline constexpr uint32_t ComponentsFromMeanSquares = 0x04000;
inline constexpr uint32_t RobustAnova = 0x05000;
inline constexpr uint32_t RobustAnalysisLevel = 0x05010;
inline constexpr uint32_t RobustSamplingLevel = 0x05020;
inline constexpr uint32_t RobustGeochemLevel = 0x05030;
inline constexpr uint32_t RobustComponents = 0x05040;
inline constexpr uint32_t Median = 0x06000;
inline constexpr uint32_t HuberIterate = 0x07000;
}  // namespace place

/// The places of the routines active on one thread, outermost first. Deeper
/// than any chain of the program's counted routines; a deeper chain keeps
/// its outermost MaxDepth places.
struct CallTrace {
  static constexpr uint32_t MaxDepth = 16;
  std::array<uint32_t, MaxDepth> places{};
  uint32_t depth = 0;  ///< routines active; the first min(depth, MaxDepth) places are kept

  uint32_t kept() const { return depth < MaxDepth ? depth : MaxDepth; }
};

/// This thread's trace.
inline CallTrace& threadTrace() {
  constinit thread_local CallTrace trace;
  return trace;
}

/// The guard of a counted routine: its place is on the thread's trace while
/// the guard lives.
class TracedRoutine {
 public:
  explicit TracedRoutine(uint32_t place) noexcept : trace_(threadTrace()), index_(trace_.depth++) { at(place); }
  ~TracedRoutine() { --trace_.depth; }
  TracedRoutine(const TracedRoutine&) = delete;
  TracedRoutine& operator=(const TracedRoutine&) = delete;

  /// The routine's place becomes `place` (the call it is about to make).
  void at(uint32_t place) noexcept {
    if (index_ < CallTrace::MaxDepth) trace_.places[index_] = place;
  }

 private:
  CallTrace& trace_;
  uint32_t index_;
};

/// Puts `trace` in place of the thread's own for its lifetime, and the own
/// one back at its end: a failure met meanwhile shows `trace` and the
/// routines counted since. Used where one thread carries on work that
/// another began (a block of figures computed by a worker, written by the
/// dialogue's thread), or steps back to an outer routine's place.
class ReplacedTrace {
 public:
  explicit ReplacedTrace(const CallTrace& trace) noexcept : saved_(threadTrace()) { threadTrace() = trace; }
  ~ReplacedTrace() { threadTrace() = saved_; }
  ReplacedTrace(const ReplacedTrace&) = delete;
  ReplacedTrace& operator=(const ReplacedTrace&) = delete;

 private:
  CallTrace saved_;
};

}  // namespace nestanova
