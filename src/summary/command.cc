#include "summary/command.h"

#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "summary/bootstrap.h"
#include "summary/element_reader.h"
#include "summary/options.h"
#include "summary/render.h"
#include "summary/summary.h"

namespace nestanova::summary {
namespace {

int commandLineError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": " << message << "\n"
      << "Try '" << ProgramName << " --help' for more information.\n";
  return StatusCommandLine;
}

std::string designText(const Design& d) {
  return std::to_string(d.sites) + "x" + std::to_string(d.samples) + "x" + std::to_string(d.analyses);
}

/// The figures of the elements in batch[0 .. count − 1], analysed at once:
/// the first on this thread, watched by `recorder`, each other one on a
/// thread of its own with a recorder of its own (or here, when no thread is
/// to be had).
std::vector<ElementFigures> analyseBatch(const SummaryOptions& options,
                                         const std::vector<std::unique_ptr<Workspace>>& batch, size_t count,
                                         FailureRecorder& recorder) {
  std::vector<ElementFigures> figures(count);
  if (count == 0) return figures;
  std::mutex mutex;
  std::exception_ptr failure;
  {
    std::vector<std::jthread> threads;
    for (size_t k = 1; k < count; ++k) {
      const auto analyse = [&, k] {
        try {
          FailureRecorder own;
          figures[k] = analyseElement(options.design, *batch[k], own, options.coverage);
        } catch (...) {
          const std::lock_guard lock(mutex);
          if (!failure) failure = std::current_exception();
        }
      };
      try {
        threads.emplace_back(analyse);
      } catch (const std::system_error&) {
        figures[k] = analyseElement(options.design, *batch[k], recorder, options.coverage);
      }
    }
    figures[0] = analyseElement(options.design, *batch[0], recorder, options.coverage);
  }
  if (failure) std::rethrow_exception(failure);
  return figures;
}

/// Reads, analyses and (with --bootstrap) resamples every element; the
/// report is complete only when the return value is StatusDone. The elements
/// are read in batches, one per thread, and each batch analysed at once; the
/// resamples of each element share the threads among them.
int summarise(const SummaryOptions& options, SummaryReport& report, std::ostream& err) {
  const int32_t threads = threadsFor(options.threads);
  std::vector<std::unique_ptr<Workspace>> batch;
  std::unique_ptr<Workspace> scratch;
  try {
    batch.push_back(std::make_unique<Workspace>());
    batch.back()->fitDesign(options.design);
    if (options.resamples > 0) {
      scratch = std::make_unique<Workspace>();
      scratch->fitDesign(options.design);
    }
  } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
    err << ProgramName << ": not enough memory for the design " << designText(options.design) << "\n";
    return StatusDataFile;
  }
  // More of the batch only where storage allows: fewer threads otherwise.
  try {
    while (batch.size() < static_cast<size_t>(threads)) {
      auto more = std::make_unique<Workspace>();
      more->fitDesign(options.design);
      batch.push_back(std::move(more));
    }
  } catch (const std::bad_alloc&) {
  }

  FailureRecorder recorder;
  ElementReader reader(options.dataFile, options.design, recorder);
  if (const auto reason = reader.open()) {
    err << ProgramName << ": " << options.dataFile << ": " << *reason << "\n";
    return StatusDataFile;
  }

  const bool toEnd = options.design.elements == 0;
  bool ended = false;
  for (int32_t element = 1; !ended && (toEnd || element <= options.design.elements);) {
    const int32_t first = element;
    size_t count = 0;
    while (count < batch.size() && (toEnd || element <= options.design.elements)) {
      recorder.clear();
      const auto outcome = reader.readElement(element, *batch[count], toEnd && element > 1);
      if (outcome == ElementReader::Outcome::end) {
        ended = true;
        break;
      }
      if (outcome == ElementReader::Outcome::error) {
        err << reader.message() << "\n";
        return StatusDataFile;
      }
      ++count;
      ++element;
    }
    std::vector<ElementFigures> figures = analyseBatch(options, batch, count, recorder);
    for (size_t k = 0; k < count; ++k) {
      const int32_t number = first + static_cast<int32_t>(k);
      ElementReport entry;
      entry.element = number;
      if (static_cast<size_t>(number) <= options.names.size())
        entry.name = options.names[static_cast<size_t>(number - 1)];
      entry.classical = std::move(figures[k].classical);
      entry.robust = std::move(figures[k].robust);
      if (options.resamples > 0)
        entry.intervals = bootstrapRobustSigmas(options.design, *batch[k], *scratch, recorder, options.resamples,
                                                options.seed, number, threads);
      report.elements.push_back(std::move(entry));
    }
  }
  if (options.names.size() > report.elements.size()) {
    err << ProgramName << ": " << options.dataFile << ": --names gives " << options.names.size()
        << " names, but the file holds " << report.elements.size() << " elements\n";
    return StatusDataFile;
  }
  return StatusDone;
}

}  // namespace

int runSummaryCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const ParsedCommandLine parsed = parseCommandLine(args);
  switch (parsed.action) {
    case ParsedCommandLine::Action::help:
      out << usageText();
      return StatusDone;
    case ParsedCommandLine::Action::version:
      out << ProgramName << " " << ProgramVersion << "\n";
      return StatusDone;
    case ParsedCommandLine::Action::error:
      return commandLineError(err, parsed.error);
    case ParsedCommandLine::Action::run:
      break;
  }
  const SummaryOptions& options = parsed.options;
  resetFailureState(false);

  SummaryReport report;
  report.design = options.design;
  report.coverage = options.coverage;
  report.resamples = options.resamples;
  report.seed = options.seed;
  if (const int status = summarise(options, report, err); status != StatusDone) return status;

  switch (options.format) {
    case OutputFormat::csv: out << renderCsv(report); break;
    case OutputFormat::json: out << renderJson(report); break;
    case OutputFormat::table: out << renderTable(report); break;
  }
  out.flush();
  return StatusDone;
}

}  // namespace nestanova::summary
