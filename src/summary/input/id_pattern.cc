/*
 * Compiles an ID pattern into literals and fields, then cuts IDs apart with them. parse keeps one
 * literal more than there are fields, lets only the first and last literal be empty, and insists
 * on {site}; split relies on all three. It works inward from both ends of the ID, so the site is
 * never searched for but is what the two passes leave.
 */
#include "summary/input/id_pattern.h"

#include <algorithm>

namespace nestanova::summary {
namespace {

// In the order of IdPattern::Part, because parse casts an index in this array to a Part and its
// messages go back from Part to name.
constexpr std::string_view PartNames[] = {"site", "sample", "analysis", "element"};

}  // namespace

std::optional<IdPattern> IdPattern::parse(std::string_view text, std::string& error) {
  IdPattern p;
  p.text_ = text;
  p.literals_.emplace_back();
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '{') {
      if (text[i] == '}') {
        error = "--id-pattern has a '}' without its '{'";
        return std::nullopt;
      }
      p.literals_.back() += text[i++];
      continue;
    }
    const size_t close = text.find('}', i);
    // A '{' that is never closed gives an empty name, which matches no part; the message then
    // quotes the rest of the pattern.
    const std::string_view name = text.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
    const auto known = std::find(std::begin(PartNames), std::end(PartNames), name);
    if (close == std::string_view::npos || known == std::end(PartNames)) {
      error = "--id-pattern knows the fields {site}, {sample}, {analysis} and {element}, not '" +
              std::string(text.substr(i, close == std::string_view::npos ? std::string_view::npos : close - i + 1)) +
              "'";
      return std::nullopt;
    }
    const auto part = static_cast<Part>(known - std::begin(PartNames));
    if (p.names(part)) {
      error = "--id-pattern names {" + std::string(name) + "} twice";
      return std::nullopt;
    }
    // A pattern may begin with a field, hence the test on fields_. Between two fields an empty
    // literal would leave split no place to cut.
    if (!p.fields_.empty() && p.literals_.back().empty()) {
      error = "--id-pattern needs text between {" + std::string(PartNames[static_cast<size_t>(p.fields_.back())]) +
              "} and {" + std::string(name) + "}";
      return std::nullopt;
    }
    if (part == Part::site) p.site_ = p.fields_.size();
    p.fields_.push_back(part);
    p.literals_.emplace_back();
    i = close + 1;
  }
  if (!p.names(Part::site)) {
    error = "--id-pattern must name {site}, for example {site}-D{sample}-A{analysis}";
    return std::nullopt;
  }
  return p;
}

bool IdPattern::names(Part part) const { return std::find(fields_.begin(), fields_.end(), part) != fields_.end(); }

std::optional<IdPattern::Parts> IdPattern::split(std::string_view id) const {
  const std::string& head = literals_.front();
  const std::string& tail = literals_.back();
  // The length test keeps head and tail from overlapping: "ab{site}ba" must not fit "aba", though
  // that starts and ends as the pattern asks.
  if (id.size() < head.size() + tail.size() || !id.starts_with(head) || !id.ends_with(tail)) return std::nullopt;
  Parts parts;
  // From the left, the fields before the site, each as short as it can be.
  size_t from = head.size();
  for (size_t f = 0; f < site_; ++f) {
    const std::string& after = literals_[f + 1];
    // Starting one past from gives the field its one character at least.
    const size_t at = id.find(after, from + 1);
    if (at == std::string_view::npos) return std::nullopt;
    parts[static_cast<size_t>(fields_[f])] = id.substr(from, at - from);
    from = at + after.size();
  }
  // From the right, the fields after the site, each as short as it can be.
  size_t to = id.size() - tail.size();
  for (size_t f = fields_.size() - 1; f > site_; --f) {
    const std::string& before = literals_[f];
    // Keeps the unsigned subtraction below from wrapping. In "S01-D1-A2", to is 9, so "-A" is
    // sought from position 6 backwards, which gives analysis "2" and moves to down to 6.
    if (to < 1 + before.size()) return std::nullopt;
    const size_t at = id.rfind(before, to - 1 - before.size());
    if (at == std::string_view::npos) return std::nullopt;
    parts[static_cast<size_t>(fields_[f])] = id.substr(at + before.size(), to - at - before.size());
    to = at;
  }
  // The site, what is left between them.
  if (to <= from) return std::nullopt;
  // The passes do not see each other and may meet: "Cu_/2" under "{element}_{site}/{sample}" ends
  // with from = to = 3 and is refused above.
  parts[static_cast<size_t>(Part::site)] = id.substr(from, to - from);
  return parts;
}

}  // namespace nestanova::summary
