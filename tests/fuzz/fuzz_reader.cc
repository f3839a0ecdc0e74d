// Fuzz target: the free-form reader on arbitrary bytes.
//
// Input layout:
//   byte 0   bit 0: the source is a device ('\n' ends a line)
//            bit 1: stop the run at the first failure instead of going on
//            bits 2-3: target kind, 0 or 1 real, 2 integer, 3 text
//   byte 1   number of requests (sites), 0 to 63
//   byte 2   samples per request, 0 to 7 (for text: the text length, 0 to 255)
//   byte 3   analyses per request, 0 to 7
//   rest     the bytes of the source, read like a raw-data file
//
// What must hold for every input, besides the absence of any sanitizer
// report:
//   - every target is either left exactly as it was or written with a valid
//     stored real: finite, not −0.0 and not below 2^-126 unless it is +0.0;
//   - a target whose read raised a failure, and every later target of that
//     request, is left as it was (the request is stopped);
//   - one read call reports at most one failure, and every failure is one of
//     the reader's own codes;
//   - once the end of the source has been met, every request begins with
//     "read after end of file";
//   - the current line never holds more than 253 characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/single.h"
#include "fuzz_check.h"
#include "textio/free_form_reader.h"

namespace nestanova {
namespace {

[[noreturn]] void violated(const char* what) { fuzzViolation("fuzz_reader: %s", what); }

void check(bool holds, const char* what) {
  if (!holds) violated(what);
}

/// The codes the free-form reader may raise on a source opened in memory.
bool isReaderCode(RuntimeErrorCode c) {
  static constexpr RuntimeErrorCode kCodes[] = {
      failure::NoDigits,        failure::InvalidIntegerCharacter, failure::IntegerOverflow,
      failure::InvalidRealCharacter, failure::ZeroRepeatCount,    failure::ExponentTooLarge,
      failure::RealOutOfRange,  failure::LineTooLong,             failure::ReadAfterEndOfFile,
      failure::EndOfFile};
  for (const RuntimeErrorCode k : kCodes)
    if (k == c) return true;
  return false;
}

/// A quiet not-a-number that names target t: the reader never stores a
/// not-a-number, so a target holding one was left as it was.
uint32_t sentinelBits(size_t t) { return 0x7FC0'0000u | static_cast<uint32_t>(t & 0x3F'FFFFu); }

bool isValidStoredReal(float value) {
  const Single s(value);
  if (s.isSpecial()) return false;
  if (s.biasedExponent() == 0) return s.bits() == 0;  // only +0.0 below 2^-126
  return true;
}

struct Failures {
  std::vector<RuntimeErrorCode> codes;
  bool stop = false;
};

}  // namespace
}  // namespace nestanova

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nestanova;
  if (size < 4) return -1;
  const bool isDevice = (data[0] & 1) != 0;
  const int kind = (data[0] >> 2) & 3;
  const int requests = data[1] & 63;
  const int samples = data[2] & 7;
  const int analyses = data[3] & 7;
  const int textLength = data[2];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);

  Failures failures;
  failures.stop = (data[0] & 2) != 0;
  resetFailureState(false);
  const ScopedFailureHandler recorder([&failures](RuntimeErrorCode c) {
    check(isReaderCode(c), "a code the reader does not raise");
    failures.codes.push_back(c);
    return !failures.stop;
  });

  InputSource source;
  openMemorySource(source, bytes, isDevice);
  bool endMet = false;
  try {
    for (int site = 0; site < requests; ++site) {
      const size_t atStart = failures.codes.size();
      ReadRequest request = beginRead(source);
      if (endMet) check(failures.codes.size() == atStart + 1 && failures.codes.back() == failure::ReadAfterEndOfFile,
                        "a request after the end did not report 10/47");
      check(source.lineLength >= 0 && source.lineLength <= MaxLineLength, "line length out of range");

      if (kind == 3) {
        // Exactly the target's length, on the heap so a write beyond it is seen.
        std::vector<char> text(static_cast<size_t>(textLength), '\x7f');
        readText(request, text.data(), textLength);
      } else {
        const size_t targets = static_cast<size_t>(samples) * static_cast<size_t>(analyses);
        std::vector<float> reals(targets);
        std::vector<int32_t> integers(targets);
        for (size_t t = 0; t < targets; ++t) {
          const size_t before = failures.codes.size();
          bool changed;
          if (kind == 2) {
            const int32_t sentinel = static_cast<int32_t>(0x5A5A'0000u + t);
            integers[t] = sentinel;
            readInteger(request, integers[t]);
            changed = integers[t] != sentinel;
          } else {
            reals[t] = Single::fromBits(sentinelBits(t)).value();
            readReal(request, reals[t]);
            const uint32_t bits = Single(reals[t]).bits();
            changed = bits != sentinelBits(t);
            if (changed) check(isValidStoredReal(reals[t]), "a real target holds an invalid value");
          }
          check(failures.codes.size() <= before + 1, "one read reported more than one failure");
          if (failures.codes.size() > atStart) check(!changed, "a target written after a failure of its request");
        }
      }
      endRead(request);
      check(source.next >= 0 && source.next <= source.lineLength, "read position outside the line");
      for (size_t f = atStart; f < failures.codes.size(); ++f)
        if (failures.codes[f] == failure::EndOfFile) endMet = true;
      if (endMet) check(source.atEnd, "end of file reported but the source is not at its end");
    }
  } catch (const RunStopped& stop) {
    check(failures.stop && !failures.codes.empty(), "the run stopped without a failure");
    check(stop.status == failures.codes.back().failureClass, "stop status is not the failure's class");
  }
  closeSource(source);
  return 0;
}
