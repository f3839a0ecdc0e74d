// Fixtures shared by the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "anova/anova.h"
#include "base/failure.h"
#include "base/real.h"

namespace nestanova {

inline std::ostream& operator<<(std::ostream& out, RuntimeErrorCode c) {
  return out << int{c.failureClass} << '/' << int{c.subclass};
}

using Codes = std::vector<RuntimeErrorCode>;

/// The bits of a value, for comparisons that tell -0 from +0 and one NaN from another.
inline uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }
inline uint32_t bitsOf(Real r) { return bitsOf(r.value); }

/// What a reader's target holds when no value was written to it.
constexpr int32_t U = -77;
constexpr float UR = -0x1.5p-7f;

/// A temporary directory, removed with its files.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/nestanova_test_XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string file(std::string_view name, std::string_view bytes) const {
    const std::string p = path_ + "/" + std::string(name);
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Records every failure while it lives and goes on (or stops, when asked
/// to); the handler it replaced is put back at the end.
class RecordFailures {
 public:
  explicit RecordFailures(bool goOn = true)
      : handler_([this, goOn](RuntimeErrorCode c) {
          codes.push_back(c);
          return goOn;
        }) {}
  /// Logs each failure as "fail c/s" into `log`, among other events.
  explicit RecordFailures(std::vector<std::string>& log)
      : handler_([this, &log](RuntimeErrorCode c) {
          codes.push_back(c);
          log.push_back("fail " + std::to_string(c.failureClass) + "/" + std::to_string(c.subclass));
          return true;
        }) {}

  std::vector<RuntimeErrorCode> codes;

 private:
  ScopedFailureHandler handler_;
};

constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();

/// The value shown by an F or E field, parsed with exact decimal digits.
inline long double shownValue(const std::string& field) {
  std::istringstream in(field);
  long double v = 0;
  in >> v;
  return v;
}

/// Logs the observer calls of an analysis, in the same list as the failures.
class EventLog : public AnovaObserver {
 public:
  explicit EventLog(std::vector<std::string>& log) : log_(log) {}
  void meanReady(Real) override { log_.push_back("mean"); }
  void sumsOfSquaresReady(const SumsOfSquares&) override { log_.push_back("sums"); }
  void sigmasReady(const VarianceComponents&) override { log_.push_back("sigmas"); }
  void sharesBegin() override { log_.push_back("shares("); }
  void shareReady(Real) override { log_.push_back("share"); }
  void sharesEnd() override { log_.push_back(")"); }
  void totalSigmaReady(Real) override { log_.push_back("total"); }

 private:
  std::vector<std::string>& log_;
};

/// The digits the report shows for `v` with `decimals` decimals, as an
/// integer: 6.78233 with 3 decimals -> 6782 (halfway rounds away from zero).
inline long long shown(Real v, int decimals) {
  return std::llround(static_cast<long double>(v.value) * std::pow(10.0L, decimals));
}

/// Expects the sigma values (three decimals), shares (two) and total sigma
/// (three) that the report rows show, given as integers of their digits.
inline void expectShown(const VarianceComponents& vc, const long long (&sigmas)[3], const long long (&shares)[3],
                        long long total) {
  EXPECT_EQ(shown(vc.sigmaGeochem, 3), sigmas[0]) << std::hexfloat << vc.sigmaGeochem.value;
  EXPECT_EQ(shown(vc.sigmaSampling, 3), sigmas[1]) << std::hexfloat << vc.sigmaSampling.value;
  EXPECT_EQ(shown(vc.sigmaAnalysis, 3), sigmas[2]) << std::hexfloat << vc.sigmaAnalysis.value;
  EXPECT_EQ(shown(vc.shareGeochem, 2), shares[0]) << std::hexfloat << vc.shareGeochem.value;
  EXPECT_EQ(shown(vc.shareSampling, 2), shares[1]) << std::hexfloat << vc.shareSampling.value;
  EXPECT_EQ(shown(vc.shareAnalysis, 2), shares[2]) << std::hexfloat << vc.shareAnalysis.value;
  EXPECT_EQ(shown(vc.totalSigma, 3), total) << std::hexfloat << vc.totalSigma.value;
}

/// Lays `ws` out for the design and fills it site by site, sample by sample,
/// analysis innermost.
inline void fillElement(Workspace& ws, const Design& design, const std::vector<float>& values) {
  ws.fitDesign(design);
  size_t at = 0;
  for (int32_t i = 0; i < design.sites; ++i)
    for (int32_t j = 0; j < design.samples; ++j)
      for (int32_t k = 0; k < design.analyses; ++k) ws.observation(i, j, k) = Real{values.at(at++)};
}

}  // namespace nestanova
