// Splitting one ID column into the site, sample and analysis by the pattern
// of --id-pattern: literal text with the fields {site}, {sample},
// {analysis} and {element} in it, each at most once, {site} among them,
// and text between every two fields.
//   "{site}-D{sample}-A{analysis}" on "S01-D1-A2"      -> site S01, sample 1, analysis 2
//   the same on "North-3-D2-A1"                        -> site North-3, sample 2, analysis 1
//   "{element}_{site}/{sample}" on "Cu_A7/2"           -> element Cu, site A7, sample 2
// Every field takes at least one character. The site takes all it can: the
// fields before it take as little as they can, and so do the fields after
// it, taken from the end. An ID that does not fit gives nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nestanova::summary {

class IdPattern {
 public:
  enum class Part : uint8_t { site, sample, analysis, element };

  /// The pattern of `text`, or nothing with `error` set:
  ///   "{site}{sample}" -> "--id-pattern needs text between {site} and {sample}"
  static std::optional<IdPattern> parse(std::string_view text, std::string& error);

  /// The parts of one ID, by Part; a part the pattern does not name is empty.
  using Parts = std::array<std::string, 4>;
  std::optional<Parts> split(std::string_view id) const;

  /// Whether the pattern names `part`.
  bool names(Part part) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  /// literals_[0] {fields_[0]} literals_[1] ... {fields_[n-1]} literals_[n]
  std::vector<std::string> literals_;
  std::vector<Part> fields_;
  size_t site_ = 0;  ///< the index of {site} in fields_
};

}  // namespace nestanova::summary
