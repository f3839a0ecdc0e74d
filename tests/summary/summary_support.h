// What the tests of nestanova-summary share: a fresh directory per test,
// runs of the built binaries in it, and readers of their CSV output.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace summary_testing {

namespace fs = std::filesystem;

/// A double's exact value in hexadecimal ("0x1.8p+1"), to tell apart values
/// that print alike in decimal.
inline std::string hex(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", v);
  return buffer;
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

/// One CSV line split into fields; quoted fields lose their quotes.
inline std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

/// The rows of a CSV text, each as a map from column name to field.
inline std::vector<std::map<std::string, std::string>> csvRows(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = csvFields(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = csvFields(line);
    EXPECT_EQ(fields.size(), header.size()) << line;
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nestanova-summary-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void data(const std::string& name, const std::string& bytes) { writeFile(dir_ / name, bytes); }
  void fixture(const std::string& name) { fs::copy_file(fs::path(NESTANOVA_SUMMARY_FIXTURES) / name, dir_ / name); }

  /// Runs nestanova-summary in the test directory with `arguments` (already
  /// quoted for the shell where needed).
  RunResult summary(const std::string& arguments) {
    const std::string command =
        "cd '" + dir_.string() + "' && '" NESTANOVA_SUMMARY_BINARY "' " + arguments + " >out 2>err </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir_ / "out"), readFile(dir_ / "err")};
  }

  /// Runs nestanova on `file` with the element count and the
  /// design as answers, and returns the records of results.lis.
  std::vector<std::string> classicReport(const std::string& file, int elements, const std::string& design) {
    writeFile(dir_ / "answers", file + "\r\n" + std::to_string(elements) + "\r\n" + design + "\r\n");
    const std::string command =
        "cd '" + dir_.string() + "' && '" NESTANOVA_BINARY "' <answers >console 2>errors";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(dir_ / "errors");
    std::vector<std::string> records;
    std::string bytes = readFile(dir_ / "results.lis");
    if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
    for (size_t start = 0; start < bytes.size();) {
      const size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) break;
      records.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    return records;
  }

  fs::path dir_;
};

/// The last `n` blank-separated fields of a report record.
inline std::vector<std::string> lastFields(const std::string& record, size_t n) {
  std::istringstream in(record);
  std::vector<std::string> all{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
  return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
}

/// Whether our shortest text of a single-precision value rounds to the
/// report's field `shown`: within half a unit of its last decimal, plus the
/// few units in the last place that the report's own single-precision
/// rounding may add.
inline ::testing::AssertionResult roundsTo(const std::string& ours, const std::string& shown) {
  if (ours.empty()) return ::testing::AssertionFailure() << "empty field, report shows " << shown;
  const float value = std::strtof(ours.c_str(), nullptr);
  const size_t point = shown.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
  const double reported = std::strtod(shown.c_str(), nullptr);
  const double ulp = std::nextafter(std::fabs(static_cast<float>(reported)), INFINITY) - std::fabs(static_cast<float>(reported));
  const double tolerance = 0.5 * std::pow(10.0, -decimals) + 4 * ulp;
  if (std::fabs(value - reported) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ours << " (" << std::hexfloat << value << std::defaultfloat
                                       << ") does not round to " << shown;
}

/// Compares every figure of the summary's CSV with nestanova's report of
/// the same file: for each element, rows 2 and 4 to 6 (classical) and 8 to
/// 11 (robust) of its block.
inline void expectAgreement(const std::vector<std::string>& report, const std::string& csv, int elements) {
  const auto rows = csvRows(csv);
  ASSERT_EQ(rows.size(), static_cast<size_t>(2 * elements));
  ASSERT_EQ(report.size(), static_cast<size_t>(12 * elements));
  for (int e = 0; e < elements; ++e) {
    SCOPED_TRACE("element " + std::to_string(e + 1));
    const auto block = report.begin() + 12 * e;
    for (const int method : {0, 1}) {
      const auto& row = rows[static_cast<size_t>(2 * e + method)];
      EXPECT_EQ(row.at("element"), std::to_string(e + 1));
      EXPECT_EQ(row.at("method"), method == 0 ? "classical" : "robust");
      const int first = method == 0 ? 1 : 7;  // the mean's record
      const int sigmas = method == 0 ? 3 : 8;
      EXPECT_TRUE(roundsTo(row.at("mean"), lastFields(block[first], 1)[0]));
      const auto sigma = lastFields(block[sigmas], 3);
      EXPECT_TRUE(roundsTo(row.at("sigma_geochem"), sigma[0]));
      EXPECT_TRUE(roundsTo(row.at("sigma_sampling"), sigma[1]));
      EXPECT_TRUE(roundsTo(row.at("sigma_analysis"), sigma[2]));
      const auto share = lastFields(block[sigmas + 1], 3);
      EXPECT_TRUE(roundsTo(row.at("share_geochem"), share[0]));
      EXPECT_TRUE(roundsTo(row.at("share_sampling"), share[1]));
      EXPECT_TRUE(roundsTo(row.at("share_analysis"), share[2]));
      EXPECT_TRUE(roundsTo(row.at("sigma_total"), lastFields(block[sigmas + 2], 1)[0]));
      EXPECT_EQ(row.at("notes"), "");
    }
  }
}


}  // namespace summary_testing
