// The values of one element as the analyses of nestanova-summary take them:
// site, sample, analysis, in double. A missing cell is not in it, a sample
// without a value is left out of its site and a site without a sample out of
// the element, so every sample holds at least one value and every site at
// least one sample:
//   cost-saving design, 2 sites: {{{10, 11}, {12}}, {{20, 21}, {23}}}
//   one analysis per sample:     {{{10}, {12}}, {{20}}}
//
// The values lie in one array, sample after sample and site after site.
// A balanced element whose every site has values is not copied at all: the
// values are seen where the data set holds them (`ofCells`), so that an
// element of millions of sites is analysed in the memory it was read into.
//   values.size() sites; values[i].size() samples; values[i][j] the values
//   of sample j of site i (a span of present cells, *x the value)
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

#include "summary/input/data_set.h"

namespace nestanova::summary {

/// The same values as nested lists, as tests and simulations write them.
using NestedLists = std::vector<std::vector<std::vector<double>>>;

class NestedValues {
 public:
  /// Site i of the values: its samples.
  class Site {
   public:
    Site(const NestedValues* values, size_t firstSample, size_t samples)
        : values_(values), first_(firstSample), samples_(samples) {}
    size_t size() const { return samples_; }
    std::span<const Cell> operator[](size_t j) const { return values_->sample(first_ + j); }
    size_t firstSample() const { return first_; }

    using iterator = IndexIterator<Site, std::span<const Cell>>;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, samples_}; }

   private:
    const NestedValues* values_;
    size_t first_, samples_;
  };

  NestedValues() = default;
  NestedValues(const NestedLists& sites) {  // NOLINT: nested lists read as the values they hold
    for (const auto& site : sites) addSite(site);
  }
  NestedValues(std::initializer_list<std::vector<std::vector<double>>> sites) {
    for (const auto& site : sites) addSite(site);
  }

  /// The values of `sites` sites of `samples` samples of `analyses` values
  /// each, every one present, as `cells` holds them site after site; seen
  /// there, not copied (`cells` must outlive the values).
  static NestedValues ofCells(std::span<const Cell> cells, size_t sites, size_t samples, size_t analyses) {
    NestedValues v;
    v.view_ = cells;
    v.sites_ = sites;
    v.samplesPerSite_ = samples;
    v.valuesPerSample_ = analyses;
    return v;
  }

  size_t size() const { return sites_; }
  bool empty() const { return sites_ == 0; }
  Site operator[](size_t i) const {
    return regular() ? Site(this, i * samplesPerSite_, samplesPerSite_)
                     : Site(this, siteStarts_[i], siteStarts_[i + 1] - siteStarts_[i]);
  }
  using iterator = IndexIterator<NestedValues, Site>;
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, sites_}; }

  /// Every value, sample after sample.
  std::span<const Cell> all() const { return regular() ? view_ : std::span<const Cell>(values_); }
  /// The samples of every site, and sample s of them.
  size_t sampleCount() const { return regular() ? sites_ * samplesPerSite_ : sampleStarts_.size() - 1; }
  std::span<const Cell> sample(size_t s) const {
    return regular() ? view_.subspan(s * valuesPerSample_, valuesPerSample_)
                     : std::span<const Cell>(values_).subspan(sampleStarts_[s], sampleStarts_[s + 1] - sampleStarts_[s]);
  }
  /// Whether every sample has the same number of values and every site the
  /// same number of samples (as `ofCells` gives): then valuesPerSample and
  /// samplesPerSite say them, and the starts are not held.
  bool regular() const { return sampleStarts_.empty(); }
  size_t valuesPerSample() const { return valuesPerSample_; }
  size_t samplesPerSite() const { return samplesPerSite_; }
  /// The first value of each sample and one beyond the last (not regular only).
  std::span<const size_t> sampleStarts() const { return sampleStarts_; }
  /// The first sample of each site and one beyond the last (not regular only).
  std::span<const size_t> siteStarts() const { return siteStarts_; }
  /// The site of sample s.
  size_t siteOf(size_t s) const {
    if (regular()) return s / samplesPerSite_;
    return static_cast<size_t>(std::upper_bound(siteStarts_.begin(), siteStarts_.end(), s) - siteStarts_.begin()) - 1;
  }

  /// Adds a copy of `site`, a site of other values.
  void push_back(const Site& site) {
    if (regular()) makeListed();
    for (const std::span<const Cell> sample : site) {
      values_.insert(values_.end(), sample.begin(), sample.end());
      sampleStarts_.push_back(values_.size());
    }
    siteStarts_.push_back(sampleStarts_.size() - 1);
    ++sites_;
  }
  void reserve(size_t sites) { siteStarts_.reserve(sites + 1); }
  /// No sites, but listed and keeping the storage it has, so that values
  /// pushed again (a bootstrap's next resample) allocate nothing new.
  void clear() {
    view_ = {};
    sites_ = samplesPerSite_ = valuesPerSample_ = 0;
    values_.clear();
    sampleStarts_.assign(1, 0);
    siteStarts_.assign(1, 0);
  }

  /// Values made one at a time: each value of a sample, then endSample();
  /// each sample of a site (one value at least), then endSite().
  void addValue(double x) {
    if (regular()) makeListed();
    values_.push_back(x);
  }
  void endSample() {
    if (regular()) makeListed();
    sampleStarts_.push_back(values_.size());
  }
  void endSite() {
    if (regular()) makeListed();
    siteStarts_.push_back(sampleStarts_.size() - 1);
    ++sites_;
  }

 private:
  void addSite(const std::vector<std::vector<double>>& samples) {
    for (const auto& sample : samples) {
      for (const double x : sample) addValue(x);
      endSample();
    }
    endSite();
  }
  /// From regular (a view, or nothing yet) to listed: the values copied
  /// and the starts made.
  void makeListed() {
    std::vector<Cell> values(view_.begin(), view_.end());
    std::vector<size_t> samples{0}, sites{0};
    for (size_t i = 0; i < sites_; ++i) {
      for (size_t j = 0; j < samplesPerSite_; ++j) samples.push_back(samples.back() + valuesPerSample_);
      sites.push_back(sites.back() + samplesPerSite_);
    }
    values_ = std::move(values);
    sampleStarts_ = std::move(samples);
    siteStarts_ = std::move(sites);
    view_ = {};
  }

  std::span<const Cell> view_;  ///< regular: the values, where they are held
  size_t sites_ = 0, samplesPerSite_ = 0, valuesPerSample_ = 0;
  // Listed: the values held here and where each sample and site starts.
  std::vector<Cell> values_;
  std::vector<size_t> sampleStarts_, siteStarts_;
};

}  // namespace nestanova::summary
