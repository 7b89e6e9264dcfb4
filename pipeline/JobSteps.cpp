// The patch job's table of steps, and the runner that walks it.
#include "pipeline/JobSteps.h"

#include <array>

namespace korvel {

namespace {

using enum StepRuns;
using namespace steps;

// clang-format off
constexpr std::array kSteps = {
  //      name                    step                  Console before              gauge  runs
  JobStep{"prepare",              Prepare,              TextId::kInitializing,          0, kAlways},
  JobStep{"lock game",            LockGame,             std::nullopt,                  -1, kJobOnly},
  JobStep{"recover",              Recover,              std::nullopt,                  -1, kJobOnly},
  JobStep{"refuse unwritable",    RefuseUnwritable,     std::nullopt,                   5, kAlways},
  JobStep{"remove work folder",   RemoveWorkFolder,     std::nullopt,                  10, kAlways},
  JobStep{"make work folder",     MakeWorkFolder,       std::nullopt,                  15, kAlways},
  JobStep{"unpack",               Unpack,               TextId::kExtractingFiles,      25, kAlways},
  JobStep{"plan keys",            PlanGameKeys,         std::nullopt,                  -1, kAlways},
  JobStep{"stop when adapted",    StopWhenAdapted,      std::nullopt,                  -1, kAlways},
  JobStep{"scan classes",         ScanClasses,          std::nullopt,                  -1, kAlways},
  JobStep{"add stand-in classes", AddStandInClasses,    std::nullopt,                  30, kAlways},
  JobStep{"redirect stand-ins",   RedirectStandInPackages, TextId::kPatchingFiles,     60, kAlways},
  JobStep{"check handset API",    CheckHandsetApi,      std::nullopt,                  -1, kAlways},
  JobStep{"write classes",        WriteClasses,         std::nullopt,                  -1, kAlways},
  JobStep{"end preview",          EndPreview,           std::nullopt,                  -1, kPreviewOnly},
  JobStep{"stop when unchanged",  StopWhenUnchanged,    std::nullopt,                  -1, kJobOnly},
  JobStep{"write canvas classes", WriteCanvasClasses,   TextId::kWritingFullscreenClass, 65, kJobOnly},
  JobStep{"copy descriptor",      CopyDescriptor,       std::nullopt,                  70, kJobOnly},
  JobStep{"filter text files",    FilterTextFiles,      std::nullopt,                  75, kJobOnly},
  JobStep{"pack new JAR",         PackNewJar,           TextId::kCreatingJar,          90, kJobOnly},
  JobStep{"renew descriptor",     RenewDescriptor,      std::nullopt,                  -1, kJobOnly},
  JobStep{"commit",               Commit,               std::nullopt,                  95, kJobOnly},
  JobStep{"clear work folder",    ClearWorkFolder,      TextId::kClearingTempDir,      99, kJobOnly},
};
// clang-format on

bool RunsIn(const JobStep& step, bool preview) {
  // kAlways runs in both. A kJobOnly row runs only when preview is false. A kPreviewOnly row runs
  // only when it is true. Example: preview=true with kJobOnly gives (false)==true, so the row is
  // skipped.
  return step.runs == kAlways || (step.runs == kPreviewOnly) == preview;
}

}  // namespace

JobOutcome RunJobSteps(JobState& state) {
  // Rows run in the table's order, one after another, all on the same state.
  for (const JobStep& step : kSteps) {
    if (!RunsIn(step, state.preview)) continue;
    // The target is set before the step runs, so a long step can move the gauge from gauge_from
    // towards it while it works.
    if (step.gauge >= 0) state.gauge_to = step.gauge;
    if (step.console) state.Console(*step.console);
    // A step that returns an outcome ends the walk at once. The rows after it, the work-folder
    // clearing included, do not run, and the gauge stays where the step left it. Exceptions thrown
    // by a step pass out of this function unchanged.
    if (const auto outcome = step.run(state)) return *outcome;
    // Rows with -1 leave both gauge values as they were, so the next long step starts from the
    // last step that set one.
    if (step.gauge >= 0) {
      state.Gauge(step.gauge);
      state.gauge_from = step.gauge;
    }
  }
  // Reached only when no row returned an outcome.
  return JobOutcome::kAdapted;
}

}  // namespace korvel
