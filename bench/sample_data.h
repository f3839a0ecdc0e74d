// Synthetic raw data for the benchmarks: the text that make_data writes to a
// file and that the benchmark cases read from memory.
//
// Every site of every element stands on a line of its own (continued on
// further lines when it would pass 200 characters), lines end in CR LF, and
// concentrations have five significant digits. Each element has its own level,
// drawn between 1 and 1000; a value is the level times a site, a sample and an
// analysis factor near 1 (spreads of 30 %, 10 % and 5 %), and about one value
// in 200 is an outlier: ten times too large (a slipped decimal point) or a
// contamination of 3 to 20 times. The same arguments give the same bytes on
// every machine: the random numbers come from our own generator and every
// value is written by integer arithmetic.
//
//   2 elements, 3 sites, 2 samples, 2 analyses, seed 1:
//     55.48 55.22 52.62 56.53
//     43.12 43.59 54.26 51.98
//     58.21 58.82 62.66 67.48
//     2.297 2.162 2.788 2.767
//     ...
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace nestanova::bench {

/// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in (0, 1).
  double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53; }
  /// Standard normal, by Box and Muller (one of each pair is used).
  double normal() { return std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }

 private:
  uint64_t state_;
};

/// Appends a non-negative `value` with `decimals` digits after the point:
///   12.3456, 3 -> "12.346"     0.0421, 2 -> "0.04"     7.0, 0 -> "7"
inline void appendFixed(std::string& out, double value, int decimals) {
  double scale = 1.0;
  for (int d = 0; d < decimals; ++d) scale *= 10.0;
  auto units = static_cast<uint64_t>(std::llround(value * scale));
  char digits[32];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0 || n <= decimals);
  for (int i = n - 1; i >= 0; --i) {
    out.push_back(digits[i]);
    if (i == decimals && decimals > 0) out.push_back('.');
  }
}

/// Writes synthetic elements line by line; `emit` receives each finished
/// line with its CR LF.
class SampleData {
 public:
  struct Shape {
    long sites, samples, analyses;
  };

  SampleData(const Shape& shape, uint64_t seed) : shape_(shape), random_(seed) {}

  /// Produces the lines of the next element.
  template <class Emit>
  void element(Emit&& emit) {
    const double level = std::pow(10.0, 3.0 * random_.uniform());
    // Five significant digits at the element's level: 3 decimals up to 10,
    // 2 up to 100, and so on.
    const int decimals = std::max(0, 3 - static_cast<int>(std::floor(std::log10(level))));
    for (long i = 0; i < shape_.sites; ++i) {
      const double site = level * factor(0.30);
      line_.clear();
      for (long j = 0; j < shape_.samples; ++j) {
        const double sample = site * factor(0.10);
        for (long k = 0; k < shape_.analyses; ++k) {
          double value = sample * factor(0.05);
          const double u = random_.uniform();
          if (u < 0.0025) {
            value *= 10.0;
          } else if (u < 0.005) {
            value *= 3.0 + 17.0 * random_.uniform();
          }
          token_.clear();
          appendFixed(token_, value, decimals);
          if (!line_.empty() && line_.size() + 1 + token_.size() > kWrapColumn) {
            line_ += "\r\n";
            emit(line_);
            line_.clear();
          }
          if (!line_.empty()) line_.push_back(' ');
          line_ += token_;
        }
      }
      line_ += "\r\n";  // a site with no values still takes its line
      emit(line_);
    }
  }

 private:
  static constexpr size_t kWrapColumn = 200;

  /// A factor near 1 with relative spread `sd`, never below 0.05.
  double factor(double sd) {
    const double f = 1.0 + sd * random_.normal();
    return f < 0.05 ? 0.05 : f;
  }

  Shape shape_;
  Random random_;
  std::string line_;
  std::string token_;
};

/// The whole text of `elements` elements, for a memory source.
inline std::string sampleText(long elements, const SampleData::Shape& shape, uint64_t seed) {
  SampleData data(shape, seed);
  std::string text;
  for (long e = 0; e < elements; ++e) data.element([&](const std::string& line) { text += line; });
  return text;
}

}  // namespace nestanova::bench
