// The words a front end shows for a job's report.
#include "pipeline/JobReport.h"

#include "pipeline/HandsetApi.h"

namespace korvel {

// kFailed breaks out to share the return below, which also covers any value outside the four named
// ones.
TextId OutcomeText(JobOutcome outcome) {
  switch (outcome) {
    case JobOutcome::kAdapted:
      return TextId::kAdapted;
    case JobOutcome::kUnchanged:
      return TextId::kUnchanged;
    case JobOutcome::kAlreadyAdapted:
      return TextId::kAlreadyAdaptedResult;
    case JobOutcome::kFailed:
      break;
  }
  return TextId::kFailed;
}

std::string OutcomeLine(const Language& texts, const JobReport& report) {
  std::string line = texts[OutcomeText(report.outcome)];
  if (!report.reason.empty()) line += ": " + report.reason;
  // Missing packages join after "; " when a reason was written, else directly after the word with
  // ": ".
  if (const std::string missing = MissingApiText(texts, report.missing); !missing.empty()) {
    line += (report.reason.empty() ? ": " : "; ") + missing;
  }
  return line;
}

}  // namespace korvel
