// The job's steps over the game's classes (pipeline/GameClasses.h): keys, the already-adapted
// check, the package test and the canvas redirect, the stand-in packages, the handset check, and
// the classes written.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "pipeline/ApiCheck.h"
#include "pipeline/GameClasses.h"
#include "pipeline/GameFiles.h"
#include "pipeline/JobFolders.h"
#include "pipeline/JobSteps.h"
#include "platform/Files.h"

namespace korvel::steps {

namespace {

// Every class file of the work folder, relative to it with "/" between the parts.
std::vector<std::string> ClassPaths(const JobState& state) {
  // The root is taken with its separator, so erasing its length from each found path leaves the
  // part below the work folder. For example, root "w\" and found path "w\a\B.class" become
  // "a\B.class" and then "a/B.class".
  const std::string root = WithSeparator(state.work_dir);
  std::vector<std::string> paths;
  for (std::string path : FindFiles(state, state.work_dir, "*.class")) {
    path.erase(0, root.size());
    std::replace(path.begin(), path.end(), platform::kPathSeparator, '/');
    paths.push_back(std::move(path));
  }
  return paths;
}

// The classes are read on the first call only, and every later step works on that same in-memory
// set held in state.classes. So whichever step calls this first decides when the class files are
// opened.
GameClasses& Classes(JobState& state) {
  if (!state.classes) state.classes = GameClasses::Read(state.work_dir, ClassPaths(state));
  return *state.classes;
}

// This is rebuilt from the state on each call. key_canvases is empty unless PlanGameKeys found the
// keys active.
AdaptOptions Options(const JobState& state) {
  return {state.settings.Nokia, state.keys.active, state.key_canvases};
}

}  // namespace

std::optional<JobOutcome> PlanGameKeys(JobState& state) {
  state.handset_keys = state.settings.HandsetKeys;
  // When the keys are not considered, this returns before any class is read, leaving state.keys as
  // it was. The classes are then first read by a later step.
  if (!KeysConsidered(state.handset_keys, CarriesKeyClasses(state.work_dir))) return std::nullopt;
  const ClassKeyEvidence found = Classes(state).KeyEvidence();
  const KeyEvidence evidence{found.key_classes, found.nokia_ui, found.compared};
  state.keys = PlanKeys(state.handset_keys, evidence, state.context.options.game_keys);
  if (state.keys.active) {
    state.key_canvases = found.Canvases(state.settings.Nokia && found.nokia_package);
  }
  // The game layout's name is empty when the plan chose no game layout.
  state.report.keys = JobReport::Keys{state.keys.game ? state.keys.game->name : "",
                                      KeyLayoutName(state.handset_keys), state.keys.translated};
  state.ConsoleText(KeyPlanLine(state.context.texts, state.handset_keys, state.keys));
  return std::nullopt;
}

std::optional<JobOutcome> StopWhenAdapted(JobState& state) {
  const Settings& settings = state.settings;
  const GameTransaction& game = state.game;
  // Read from the folder: a game adapted already is never opened for writing.
  state.report.adapted_size = InjectedCanvasSize(state.work_dir);
  const std::optional<KeyMapCodes> wanted_keys =
      state.keys.active ? std::optional(state.keys.map) : std::nullopt;
  // A JAD that does not match the JAR (a restore cut short by an older version, a JAD edited by
  // hand) is renewed by running on, so the pair is never called adapted as it is.
  const bool descriptor_matches =
      !settings.Jad || !game.HasDescriptor() || DescriptorMatches(game.Descriptor(), game.Jar());
  // All of these must hold. For example, an earlier 240x320 adaptation with no KeyMap class, run
  // again at 240x320 without keys, compares nullopt with nullopt and stops. A 176x208 setting runs
  // on.
  if (state.report.adapted_size &&
      *state.report.adapted_size == CanvasSize{settings.ResW, settings.ResH} &&
      InjectedKeyMap(state.context.storeClass, state.work_dir) == wanted_keys &&
      descriptor_matches) {
    // The work folder is cleared before the outcome is returned.
    ClearWorkFolderTree(state);
    return JobOutcome::kAlreadyAdapted;
  }
  return std::nullopt;
}

std::optional<JobOutcome> ScanClasses(JobState& state) {
  state.adapted = Classes(state).Adapt(Options(state));
  return std::nullopt;
}

std::optional<JobOutcome> AddStandInClasses(JobState& state) {
  const StandInPackage* opened = nullptr;
  std::vector<const StandInPackage*> added;
  // opened names the last package whose archive was about to be read. A failure before any package
  // was opened is rethrown as it is. Otherwise it becomes a job failure naming that package, with
  // the Nokia package getting its own text.
  try {
    added = Classes(state).AddStandIns(state.context.storeClass, state.settings.Nokia,
                                       [&opened](const StandInPackage& p) { opened = &p; });
  } catch (const std::exception& e) {
    if (!opened) throw;
    throw JobFailure(opened->nokia_option
                         ? Failure{TextId::kNokiaNotUnpacked, {}, 0, e.what(), nullptr}
                         : Failure{TextId::kStandInNotUnpacked, {DottedPackage(*opened)}, 0,
                                   e.what(), nullptr});
  }
  // The packages come in the catalogue's order, and each one, the Nokia package included, is named
  // in the report.
  for (const StandInPackage* package : added) {
    if (package->nokia_option) {
      state.Console(TextId::kWritingNokiaClasses);
      state.report.nokia = true;
    } else {
      state.ConsoleText(
          FormatText(state.Text(TextId::kWritingStandInClasses), {DottedPackage(*package)}));
    }
    state.report.stand_ins.push_back(DottedPackage(*package));
  }
  // The user is told when the Nokia option is on but no Nokia class had to be added.
  if (state.settings.Nokia && !state.report.nokia) state.Console(TextId::kNokiaFunctionsNotUsed);
  return std::nullopt;
}

std::optional<JobOutcome> RedirectStandInPackages(JobState& state) {
  GameClasses& classes = Classes(state);
  // Each package that goes in is adapted into the result ScanClasses left, so the counts and
  // warnings of both steps add up.
  for (const StandInPackage& package : kStandInPackages) {
    if (!package.nokia_option || state.settings.Nokia) {
      classes.AdaptStandInPackage(package, Options(state), state.adapted);
    }
  }
  if (classes.ReferToClass(kCurrentDisplayClass.name)) {
    classes.RedirectDisplayRequests();
    state.adapted.uses_display = true;
  }
  state.report.classes_redirected = state.adapted.redirected;
  // The warnings of both adapt steps are shown together here, each one kept in the report and
  // printed.
  for (const ClassWarning& warning : state.adapted.warnings) {
    state.report.warnings.push_back(state.Text(TextId::kClassNotRead) + " " + warning.path + " (" +
                                    warning.error + ")");
    state.ConsoleText(state.report.warnings.back());
  }
  // The count covers only the classes newly moved onto a canvas, not those adapted before.
  state.ConsoleText(state.Text(TextId::kFilesPatchedCount) + " " +
                    std::to_string(state.report.classes_redirected));
  return std::nullopt;
}

std::optional<JobOutcome> CheckHandsetApi(JobState& state) {
  state.report.missing =
      MissingPackages(Classes(state).Classes(), HandsetApi(state.settings.HandsetApi));
  const std::string line = MissingApiText(state.context.texts, state.report.missing);
  if (!line.empty()) state.ConsoleText(line);
  return std::nullopt;
}

std::optional<JobOutcome> WriteClasses(JobState& state) {
  Classes(state).Write(state.work_dir);
  return std::nullopt;
}

}  // namespace korvel::steps
