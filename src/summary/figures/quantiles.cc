#include "summary/figures/quantiles.h"

#include <cmath>
#include <exception>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace nestanova::summary {
namespace {

/// Every error of the library as a not-a-number (or an infinity) instead
/// of an exception, so that a figure is left empty and the run goes on.
using namespace boost::math::policies;
using Quiet = policy<domain_error<ignore_error>, pole_error<ignore_error>, overflow_error<ignore_error>,
                     evaluation_error<ignore_error>, rounding_error<ignore_error>>;

template <typename Distribution>
std::optional<double> quantileOf(double p, Distribution make) {
  if (!(p > 0.0 && p < 1.0)) return std::nullopt;
  try {
    const double q = boost::math::quantile(make(), p);
    if (std::isfinite(q)) return q;
  } catch (const std::exception&) {
    // A failure the policy does not cover: no figure.
  }
  return std::nullopt;
}

bool usable(double freedom) { return freedom > 0.0 && std::isfinite(freedom); }

}  // namespace

std::optional<double> studentQuantile(double p, double freedom) {
  if (!usable(freedom)) return std::nullopt;
  return quantileOf(p, [&] { return boost::math::students_t_distribution<double, Quiet>(freedom); });
}

std::optional<double> chiSquareQuantile(double p, double freedom) {
  if (!usable(freedom)) return std::nullopt;
  return quantileOf(p, [&] { return boost::math::chi_squared_distribution<double, Quiet>(freedom); });
}

std::optional<double> fisherQuantile(double p, double freedom1, double freedom2) {
  if (!usable(freedom1) || !usable(freedom2)) return std::nullopt;
  return quantileOf(p, [&] { return boost::math::fisher_f_distribution<double, Quiet>(freedom1, freedom2); });
}

}  // namespace nestanova::summary
