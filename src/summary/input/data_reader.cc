#include "summary/input/data_reader.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "anova/workspace.h"
#include "base/failure.h"
#include "summary/common/data_message.h"
#include "summary/common/failure_recorder.h"
#include "summary/common/option_values.h"
#include "summary/common/program.h"
#include "summary/input/element_reader.h"
#include "summary/input/sheet.h"
#include "summary/input/source_bytes.h"
#include "summary/input/workbook_reader.h"

namespace nestanova::summary {
namespace {

DataOutcome failure(std::string message, ExitStatus status = ExitStatus::dataFile) { return {std::nullopt, std::move(message), status}; }

std::string fileFailure(const std::string& file, const std::string& reason) {
  return std::string(ProgramName) + ": " + file + ": " + reason;
}

bool endsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

DataOutcome readRaw(const ReadOptions& options, SourceBytes& source) {
  const Design& design = options.design;
  std::unique_ptr<Workspace> ws;
  try {
    ws = std::make_unique<Workspace>();
    ws->fitDesign(design);
  } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
    ws.reset();
  }
  if (!ws)
    return failure(std::string(ProgramName) + ": not enough memory for the design " + designText(design));

  FailureRecorder recorder;
  ElementReader reader(options.dataFile, design, options.singleArithmetic, recorder);
  reader.open(source.bytes, source.terminal);
  // The reader holds its own copy: the bytes read are given back at once.
  source.bytes.clear();
  source.bytes.shrink_to_fit();

  DataSet data;
  data.file = options.dataFile;
  data.inputFormat = "raw";
  data.samples = design.samples;
  data.analyses = design.analyses;
  const bool toEnd = design.elements == 0;
  std::shared_ptr<SiteLabels> labels;
  for (int32_t element = 1; toEnd || element <= design.elements; ++element) {
    recorder.clear();
    const auto outcome = reader.readElement(element, *ws, toEnd && element > 1);
    if (outcome == ElementReader::Outcome::end) break;
    if (outcome == ElementReader::Outcome::error) return failure(reader.message());
    // Every element has the sites 1, 2, ... of the design: one store of
    // their labels serves all.
    if (!labels) {
      labels = std::make_shared<SiteLabels>();
      labels->reserve(static_cast<size_t>(design.sites), static_cast<size_t>(design.sites) * 8);
      for (int32_t i = 0; i < design.sites; ++i) labels->add(std::to_string(i + 1));
    }
    ElementData e{{}, Sites(data.cellsPerSite(), labels), {}, {}};
    const std::vector<double>& values = reader.values();  // in the file's order
    e.sites.reserve(static_cast<size_t>(design.sites));
    for (int32_t i = 0; i < design.sites; ++i) {
      const std::span<Cell> cells = e.sites.cells(e.sites.addNumbered(static_cast<uint32_t>(i)));
      std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(i) * cells.size()), cells.size(),
                  cells.begin());
    }
    data.elements.push_back(std::move(e));
  }
  data.warnings = reader.warnings();
  return {std::move(data), {}, ExitStatus::done};
}

/// A --design given with a table must be the table's.
std::optional<std::string> designDisagrees(const ReadOptions& options, const DataSet& data) {
  const Design& d = options.design;
  if (d.samples != data.samples || d.analyses != data.analyses)
    return fileFailure(data.file, "the table has " + std::to_string(data.samples) + " samples x " +
                                      std::to_string(data.analyses) + " analyses per site, --design " +
                                      std::to_string(d.samples) + " x " + std::to_string(d.analyses));
  for (size_t i = 0; i < data.elements.size(); ++i) {
    const ElementData& e = data.elements[i];
    if (e.sites.size() != static_cast<size_t>(d.sites))
      return fileFailure(data.file, "element " + (e.name.empty() ? std::to_string(i + 1) : printable(e.name)) + " has " +
                                        std::to_string(e.sites.size()) + " sites, --design " +
                                        std::to_string(d.sites));
  }
  return std::nullopt;
}

/// How the table reader reads a table of `format` ("csv", "tsv", "xlsx", "ods").
TableSettings tableSettings(const ReadOptions& options, const std::string& format) {
  TableSettings settings;
  settings.file = options.dataFile;
  settings.tabs = format == "tsv";
  settings.decimalComma = options.decimalComma;
  settings.thousands = options.thousands;
  settings.single = options.singleArithmetic;
  settings.belowLimit = options.belowLimit;
  settings.detectionLimits = options.detectionLimits;
  settings.missing = options.missing;
  settings.elementColumn = options.elementColumn;
  settings.columns = options.columns;
  settings.idPattern = options.idPattern;
  settings.format = format == "xlsx" || format == "ods" ? format : "";
  return settings;
}

/// The data of the table read, checked against --design when given and cut
/// to --elements when given.
DataOutcome tableDataSet(const ReadOptions& options, TableOutcome table) {
  if (!table.data) return failure(std::move(table.error));
  DataOutcome outcome;
  outcome.data = std::move(table.data);
  if (options.designGiven)
    if (auto complaint = designDisagrees(options, *outcome.data)) return failure(std::move(*complaint));
  auto& elements = outcome.data->elements;
  const auto wanted = static_cast<size_t>(options.design.elements);
  if (wanted > elements.size())
    return failure(fileFailure(options.dataFile, "--elements asks for " + std::to_string(wanted) +
                                                     " elements, but the file holds " +
                                                     std::to_string(elements.size())));
  if (wanted > 0) elements.resize(wanted);
  return outcome;
}

/// The data of the raw file of `options`, which needs --design.
DataOutcome readRawDataSet(const ReadOptions& options, SourceBytes& source) {
  if (!options.designGiven)
    return failure(std::string(ProgramName) + ": " + std::string(DesignRequired) + "\nTry '" +
                       std::string(ProgramName) + " --help' for more information.",
                   ExitStatus::commandLine);
  return readRaw(options, source);
}

/// The data of the workbook `bytes`: its sheet read as a table.
DataOutcome readWorkbookDataSet(const ReadOptions& options, const std::string& bytes, const InputLimits& limits) {
  WorkbookOutcome workbook = readWorkbook(bytes, options.dataFile, options.sheet, limits);
  if (!workbook.sheet) return failure(std::move(workbook.error));
  const TableSettings settings = tableSettings(options, workbook.format);
  return tableDataSet(options, readTable(*workbook.sheet, settings));
}

/// The message of a source that could not be read whole.
std::string sourceFailure(const ReadOptions& options, const SourceBytes& source) {
  if (source.line > 0) return positioned(options.dataFile, source.line, source.column, source.reason);
  if (source.fault == SourceBytes::Fault::tooLarge)
    return fileFailure(options.dataFile, source.reason + "; --max-input SIZE reads a larger one");
  return fileFailure(options.dataFile, source.reason);
}

/// The elements of `outcome` named by --names, done; a failure when there
/// are more names than elements.
DataOutcome withElementNames(const ReadOptions& options, DataOutcome outcome) {
  auto& elements = outcome.data->elements;
  if (options.names.size() > elements.size())
    return failure(fileFailure(options.dataFile, "--names gives " + std::to_string(options.names.size()) +
                                                     " names, but the file holds " + std::to_string(elements.size()) +
                                                     " elements"));
  for (size_t e = 0; e < options.names.size(); ++e) elements[e].name = options.names[e];
  outcome.status = ExitStatus::done;
  return outcome;
}

}  // namespace

std::string detectInputFormat(std::string_view file, std::string_view bytes, bool tableOptions) {
  if (endsWith(file, ".csv")) return "csv";
  if (endsWith(file, ".tsv") || endsWith(file, ".tab")) return "tsv";
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // The first line that is not blank, ended by any line end.
  size_t start = 0;
  std::string_view line;
  while (start < bytes.size()) {
    const size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
    line = bytes.substr(start, end - start);
    if (line.find_first_not_of(" \t") != std::string_view::npos) break;
    line = {};
    start = end + 1;
  }
  if (!tableOptions && !isTableHeader(line)) return "raw";
  return line.find('\t') != std::string_view::npos ? "tsv" : "csv";
}

namespace {

/// A plain wide table in a regular file, read in one pass block by block,
/// so that the file is never whole in memory; nothing when the file is not
/// such a one (it is then read whole, and says why not where it must).
std::optional<DataOutcome> streamedTable(const ReadOptions& options, const InputLimits& limits) {
  if (!options.sheet.empty() || options.input == InputFormat::raw) return std::nullopt;
  SourceLines lines(options.dataFile, limits);
  if (!lines.open()) return std::nullopt;
  const std::string_view first = lines.next();
  // The format is told by the first line that is not blank, which the first block must hold.
  if (lines.gaveUp() || (first.find_first_not_of(" \t\r\n") == std::string_view::npos && !lines.atEnd()))
    return std::nullopt;
  const std::string format = options.input == InputFormat::csv   ? "csv"
                             : options.input == InputFormat::tsv ? "tsv"
                                                                 : detectInputFormat(options.dataFile, first,
                                                                                     options.tableOptionGiven());
  if (format == "raw") return std::nullopt;
  auto table = readPlainWideLines(lines, first, tableSettings(options, format));
  if (!table) return std::nullopt;
  return tableDataSet(options, std::move(*table));
}

DataOutcome readDataSetOnce(const ReadOptions& options) {
  InputLimits limits;
  limits.maxBytes = options.maxInput;
  if (auto streamed = streamedTable(options, limits)) return std::move(*streamed);
  SourceBytes source = readSourceBytes(options.dataFile, limits);
  if (source.fault != SourceBytes::Fault::none) return failure(sourceFailure(options, source));
  if (source.workbook) return readWorkbookDataSet(options, source.bytes, limits);
  if (!options.sheet.empty())
    return failure(fileFailure(options.dataFile, "--sheet is for workbooks (.xlsx, .ods), and this is a text file"));
  std::string format = options.input == InputFormat::csv   ? "csv"
                       : options.input == InputFormat::tsv ? "tsv"
                       : options.input == InputFormat::raw ? "raw"
                                                           : "";
  if (format.empty()) format = detectInputFormat(options.dataFile, source.bytes, options.tableOptionGiven());
  if (format == "raw") return readRawDataSet(options, source);
  return tableDataSet(options, readTable(source.bytes, tableSettings(options, format)));
}

}  // namespace

DataOutcome readDataSet(const ReadOptions& options) {
  DataOutcome outcome;
  try {
    outcome = readDataSetOnce(options);
  } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
    return failure(std::string(ProgramName) + ": not enough memory for the data of " + options.dataFile);
  }
  if (!outcome.data) return outcome;
  return withElementNames(options, std::move(outcome));
}

}  // namespace nestanova::summary
