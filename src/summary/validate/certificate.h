// The certificate of a validation run, in four forms: an aligned table, CSV,
// JSON and a self-contained HTML page for A4 paper (inline style, no
// script) that a lab files. Each identifies what ran (date, version, source
// revision, build, host, the program file and its SHA-256), lists the data
// sets by kind (published, reference, regression), each with its sources,
// how its figures were obtained, its settings and the SHA-256 of its data
// and expected files, and every figure with the published value, ours, ours
// at the published digits and its status; it ends in the counts of each
// kind, one summary line and the operator's and reviewer's signature lines:
//   7 data sets (2 published, 5 reference), 153 figures: 150 passed, 3 passed at a stated number of digits, 0 failed: PASS
// A figure that agrees only at a stated number of digits says so, with its
// reason in the place of the published decimals:
//   robust  sigma_geochem  565.39868  565.39874  565.399  pass at 6 digits  agrees to 6 digits: REASON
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
  std::string revision;  ///< the source's git commit at configure time, or "unknown"
  std::string program;        ///< the program file that ran
  std::string programSha256;  ///< of its bytes; "unknown" when it cannot be read
  std::string operatorName;   ///< who ran it (--operator); may be empty
  std::string reviewer;       ///< who reviews it (--reviewer); may be empty
};

/// The header of a run now, on this host, by this build and this program
/// file.
CertificateHeader currentCertificateHeader();

/// The summary line of a run, without a line end.
///   "2 data sets (1 published, 1 reference), 40 figures: 39 passed, 1 passed at a stated number of digits, 0 failed: PASS"
///   "1 data set (1 reference), 3 figures: 2 passed, 1 failed: FAIL"
///   "no data sets: FAIL"
std::string summaryLine(const ValidationRun& run);

/// The counts of the data sets of one kind (nothing: those whose expected
/// figures could not be read), without a line end; empty when the run has
/// none of it.
///   "published: 2 data sets, 27 figures: 26 passed, 1 passed at a stated number of digits, 0 failed"
std::string kindLine(const ValidationRun& run, std::optional<SetKind> kind);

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
