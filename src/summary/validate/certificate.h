// The certificate of a validation run, in four forms: an aligned table, CSV,
// JSON and a self-contained HTML page (inline style, no script) that a lab
// files. Each names the run (date, version, build, host), every data set
// with its source, every figure with the published value, ours, ours at the
// published digits and the verdict, and ends in one summary line:
//   8 data sets, 153 figures: 153 passed (1 at a stated number of digits), 0 failed: PASS
// A figure that agrees only at a stated number of digits says so with its
// reason in the place of the published decimals:
//   robust  sigma_geochem  565.39868  565.39874  565.399  agrees to 6 digits: REASON  pass
#pragma once

#include <string>

#include "summary/validate/validation.h"

namespace nestanova::summary {

/// What the certificate says about the run itself.
struct CertificateHeader {
  std::string date;      ///< UTC, "2026-12-22T07:05:12Z"
  std::string version;   ///< "nestanova-summary 1.0.0"
  std::string compiler;  ///< "GNU 14.2.0"
  std::string flags;     ///< every flag a source was compiled with, the build type's included
  std::string buildType; ///< "RelWithDebInfo"
  std::string host;      ///< "name (Linux 6.1.0 x86_64)"
};

/// The header of a run now, on this host, by this build.
CertificateHeader currentCertificateHeader();

/// The summary line of a run, without a line end.
///   "2 data sets, 40 figures: 40 passed (1 at a stated number of digits), 0 failed: PASS"
///   "1 data set, 3 figures: 2 passed, 1 failed: FAIL"
///   "no data sets: FAIL"
std::string summaryLine(const ValidationRun& run);

/// The run's facts, then per data set its title, sources, data and warnings
/// and an aligned row per figure, then the summary line.
std::string certificateTable(const CertificateHeader& header, const ValidationRun& run);
/// One line per figure (and per data set that could not be run) under one
/// header line; the run's facts, the data sets' titles, sources and
/// warnings, and the summary stand in lines starting "# ".
std::string certificateCsv(const CertificateHeader& header, const ValidationRun& run);
/// One JSON document: the run's facts, "data_sets" with their figures, and
/// "summary" with the counts, the result ("pass" or "fail") and the line.
std::string certificateJson(const CertificateHeader& header, const ValidationRun& run);
/// One self-contained HTML page (inline style, no script, nothing fetched).
std::string certificateHtml(const CertificateHeader& header, const ValidationRun& run);

}  // namespace nestanova::summary
