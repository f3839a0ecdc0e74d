// The data of one run of nestanova-summary, as read from the data file,
// before any analysis: every element with its sites, every site with its
// cells, and what the reading had to say about them.
//
// The cells of a site are held sample-major, `samples × analyses` of them:
// cell (j, k), sample j and analysis k from 0, is cells[j × analyses + k].
// A cell without a value (an empty field, a missing-value token such as
// "NA", a value below the detection limit that was dropped, a cell the file
// does not have) is missing. A value is held in double: a table's value
// correctly rounded from its text, or, in nestanova's arithmetic and for the
// raw format, nestanova's own binary32 value (exact in double).
//   design 3 samples × 2 analyses, wide header S1A1,S1A2,S2A1,S2A2,S3A1,S3A2
//   row "A,10,11,12,,14,15"  ->  label "A", cells {10, 11, 12, -, 14, 15}
//   the cost-saving layout S1A1,S1A2,S2A1 (2 × 2)
//   row "B,10,11,12"         ->  label "B", cells {10, 11, 12, -}
//
// An element is balanced when every cell of every site holds a value; only
// a balanced element goes through nestanova's own analyses (classical and
// robust); an unbalanced one gets the classical analysis for unequal
// replication, and its robust figures stay empty.
//
// The storage is compact, for tables of millions of sites: a cell is 8
// bytes (a double; a quiet NaN, which no reader ever makes of a text, is
// "missing"), the cells of an element lie in one array, site after site,
// and the labels of the data set lie in one shared buffer, so that the
// elements of a wide table, whose sites are the same rows, hold each label
// once. A site is seen through a view (`SiteData`: its label and its cells).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nestanova::summary {

/// One cell's value, or none. It reads as a std::optional<double> does
/// (has_value, a test as bool, *, value, value_or, std::nullopt), in the
/// room of a double: "missing" is a quiet NaN, a value no reader gives.
class Cell {
 public:
  constexpr Cell() noexcept = default;
  constexpr Cell(std::nullopt_t) noexcept {}
  /// A value; a NaN would read as missing, so none is ever given (the
  /// readers refuse every text that denotes one, or take it as missing).
  constexpr Cell(double value) noexcept : value_(value) {}
  constexpr Cell(const std::optional<double>& value) noexcept : value_(value ? *value : Missing) {}

  constexpr bool has_value() const noexcept { return value_ == value_; }
  constexpr explicit operator bool() const noexcept { return has_value(); }
  constexpr const double& operator*() const noexcept { return value_; }
  double value() const {
    if (!has_value()) throw std::bad_optional_access();
    return value_;
  }
  constexpr double value_or(double otherwise) const noexcept { return has_value() ? value_ : otherwise; }
  constexpr void reset() noexcept { value_ = Missing; }

  /// The same when both are missing or both hold the same value.
  friend constexpr bool operator==(const Cell& a, const Cell& b) noexcept {
    return a.has_value() == b.has_value() && (!a.has_value() || a.value_ == b.value_);
  }

 private:
  static constexpr double Missing = std::numeric_limits<double>::quiet_NaN();
  double value_ = Missing;
};
static_assert(sizeof(Cell) == sizeof(double));

/// The site labels of a data set, in one buffer: label n is
/// text[ends[n − 1] .. ends[n]). Labels are only ever added, so that a
/// label's number stays valid as the elements sharing the store grow.
class SiteLabels {
 public:
  size_t size() const { return ends_.size(); }
  std::string_view operator[](size_t n) const {
    const size_t begin = n == 0 ? 0 : ends_[n - 1];
    return std::string_view(text_).substr(begin, ends_[n] - begin);
  }
  /// Adds `label`; its number.
  uint32_t add(std::string_view label) {
    // The ends are 32 bits: 4 GiB of labels, more than a file within
    // --max-input's default holds; beyond that there is no room.
    if (text_.size() + label.size() > UINT32_MAX || ends_.size() >= UINT32_MAX) throw std::bad_alloc();
    text_.append(label);
    ends_.push_back(static_cast<uint32_t>(text_.size()));
    return static_cast<uint32_t>(ends_.size() - 1);
  }
  void reserve(size_t labels, size_t bytes) {
    ends_.reserve(labels);
    text_.reserve(bytes);
  }

 private:
  std::string text_;
  std::vector<uint32_t> ends_;
};

/// The iterator of a list that gives its members by index, as values
/// (views), not references.
template <class List, class Value>
class IndexIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using reference = Value;
  using pointer = void;
  IndexIterator() = default;
  IndexIterator(const List* list, size_t i) : list_(list), i_(i) {}
  Value operator*() const { return (*list_)[i_]; }
  Value operator[](difference_type n) const { return (*list_)[i_ + static_cast<size_t>(n)]; }
  IndexIterator& operator++() { return ++i_, *this; }
  IndexIterator operator++(int) { return {list_, i_++}; }
  IndexIterator& operator--() { return --i_, *this; }
  IndexIterator operator--(int) { return {list_, i_--}; }
  IndexIterator& operator+=(difference_type n) { return i_ += static_cast<size_t>(n), *this; }
  IndexIterator& operator-=(difference_type n) { return i_ -= static_cast<size_t>(n), *this; }
  friend IndexIterator operator+(IndexIterator a, difference_type n) { return a += n; }
  friend IndexIterator operator+(difference_type n, IndexIterator a) { return a += n; }
  friend IndexIterator operator-(IndexIterator a, difference_type n) { return a -= n; }
  friend difference_type operator-(const IndexIterator& a, const IndexIterator& b) {
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.i_ == b.i_; }
  friend auto operator<=>(const IndexIterator& a, const IndexIterator& b) { return a.i_ <=> b.i_; }

 private:
  const List* list_ = nullptr;
  size_t i_ = 0;
};

/// Some site labels of a store, by their numbers there: the sites that an
/// analysis used, without a copy of their texts.
///   list.size(), list[i] (a string_view), for (std::string_view label : list)
class SiteLabelList {
 public:
  SiteLabelList() = default;
  explicit SiteLabelList(std::shared_ptr<const SiteLabels> labels) : labels_(std::move(labels)) {}
  /// A list of the given labels, in a store of its own.
  SiteLabelList(std::initializer_list<std::string_view> labels) {
    auto own = std::make_shared<SiteLabels>();
    for (const std::string_view label : labels) numbers_.push_back(own->add(label));
    labels_ = std::move(own);
  }

  void push_back(uint32_t number) { numbers_.push_back(number); }
  void reserve(size_t labels) { numbers_.reserve(labels); }
  size_t size() const { return numbers_.size(); }
  bool empty() const { return numbers_.empty(); }
  std::string_view operator[](size_t i) const { return (*labels_)[numbers_[i]]; }
  /// The labels as strings.
  std::vector<std::string> texts() const { return {begin(), end()}; }

  using iterator = IndexIterator<SiteLabelList, std::string_view>;
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, numbers_.size()}; }

 private:
  std::shared_ptr<const SiteLabels> labels_;
  std::vector<uint32_t> numbers_;
};

/// One site of one element, as seen in its element's storage (valid while
/// the element is not changed): its label and its cells, samples ×
/// analyses, sample-major.
struct SiteData {
  std::string_view label;  ///< as the file gives it; for the raw format the site's number, "1", "2", ...
  std::span<const Cell> cells;
};

/// The sites of one element in file order: a list of SiteData views over
/// the element's cells (one array) and the data set's labels (shared).
///   sites.size(), sites[i].label, sites[i].cells[c], for (SiteData s : sites)
class Sites {
 public:
  Sites() = default;
  /// No sites yet, each of `cellsPerSite` cells, labelled in `labels`
  /// (a store of their own when null).
  explicit Sites(size_t cellsPerSite, std::shared_ptr<SiteLabels> labels = nullptr)
      : perSite_(cellsPerSite), labels_(labels ? std::move(labels) : std::make_shared<SiteLabels>()) {}

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t cellsPerSite() const { return perSite_; }
  /// Sets the cells of each site, while there is no site yet.
  void setCellsPerSite(size_t cells) {
    if (count_ == 0) perSite_ = cells;
  }
  const std::shared_ptr<SiteLabels>& labels() const { return labels_; }

  std::string_view label(size_t i) const { return (*labels_)[labelNumber(i)]; }
  uint32_t labelNumber(size_t i) const { return numbered_ ? static_cast<uint32_t>(i) : numbers_[i]; }
  std::span<const Cell> cells(size_t i) const { return {cells_.data() + i * perSite_, perSite_}; }
  std::span<Cell> cells(size_t i) { return {cells_.data() + i * perSite_, perSite_}; }
  /// Every cell, site after site.
  std::span<const Cell> allCells() const { return cells_; }
  std::span<Cell> allCells() { return cells_; }

  SiteData operator[](size_t i) const { return {label(i), cells(i)}; }
  SiteData front() const { return (*this)[0]; }
  SiteData back() const { return (*this)[count_ - 1]; }

  /// Adds a site labelled `label` (put into the store), every cell missing;
  /// its index.
  size_t add(std::string_view label) { return addNumbered(ensureLabels().add(label)); }
  /// Adds a site with label `number` of the store, every cell missing; its index.
  size_t addNumbered(uint32_t number) {
    if (numbered_ && number != count_) {
      numbered_ = false;
      for (size_t i = 0; i < count_; ++i) numbers_.push_back(static_cast<uint32_t>(i));
    }
    if (!numbered_) numbers_.push_back(number);
    cells_.resize(cells_.size() + perSite_);
    return count_++;
  }
  void reserve(size_t sites) { cells_.reserve(sites * perSite_); }

  using iterator = IndexIterator<Sites, SiteData>;
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

 private:
  SiteLabels& ensureLabels() {
    if (!labels_) labels_ = std::make_shared<SiteLabels>();
    return *labels_;
  }

  size_t perSite_ = 0;
  size_t count_ = 0;
  std::vector<Cell> cells_;
  std::shared_ptr<SiteLabels> labels_;
  /// The label number of each site, unless `numbered_`: site i has label i.
  std::vector<uint32_t> numbers_;
  bool numbered_ = true;
};

/// One element: its name and its sites in file order.
struct ElementData {
  std::string name;  ///< as the file or --names gives it; empty when neither does
  Sites sites;
  /// What the reading did to this element's values, for the output's notes,
  /// e.g. "below the detection limit: 2 values taken as half the limit".
  std::vector<std::string> notes;
  std::string unit;  ///< as a table's units row or unit column gives it; empty when it gives none
};

/// Everything read from one data file.
struct DataSet {
  std::string file;         ///< the name it was opened by
  std::string inputFormat;  ///< "csv", "tsv" or "raw"
  int32_t samples = 0;      ///< samples per site, ≥ 1
  int32_t analyses = 0;     ///< analyses per sample, ≥ 1
  std::vector<ElementData> elements;
  /// Warnings about the file as a whole that did not stop the reading,
  /// each naming FILE:LINE:COLUMN.
  std::vector<std::string> warnings;

  /// The index of cell (j, k) in a site's cells.
  size_t cellIndex(int32_t sample, int32_t analysis) const {
    return static_cast<size_t>(sample) * static_cast<size_t>(analyses) + static_cast<size_t>(analysis);
  }
  size_t cellsPerSite() const { return static_cast<size_t>(samples) * static_cast<size_t>(analyses); }
};

/// The name of cell (j, k), from 0, as the wide layout's header has it:
///   (0, 0) -> "S1A1"    (1, 0) -> "S2A1"
inline std::string cellName(int32_t sample, int32_t analysis) {
  return "S" + std::to_string(sample + 1) + "A" + std::to_string(analysis + 1);
}

/// Whether every cell of every site of `element` holds a value.
inline bool isBalanced(const ElementData& element) {
  for (const Cell& cell : element.sites.allCells())
    if (!cell) return false;
  return true;
}

}  // namespace nestanova::summary
