// korvel-patch's commands in-process: the argument parser, the folder walk, JSON and the summary.
#include "app/PatchCommands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

using test::TempDir;

// What a command line gives; `error` names the start of the usage error's text instead.
struct ParseCase {
  // The arguments handed to ParsePatchArguments, in order.
  std::vector<std::string> args;
  // Empty means the parse must succeed; otherwise it must throw a UsageError whose text begins
  // with this, so messages may carry more words after it.
  std::string error;
  // The remaining fields are what the parse must yield when a case leaves them out: width 128,
  // Nokia on, not quiet, handset layout "none" and no game layout, shown as "".
  std::vector<std::string> files = {};
  int width = 128;
  bool nokia = true;
  bool quiet = false;
  std::string handset_keys = "none";
  std::string game_keys = "";
};

// Each ParseCase below runs as its own instance of the one test.
class ParsePatchArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParsePatchArgumentsTest, GivesTheOptionsOrAUsageError) {
  const ParseCase& c = GetParam();
  Settings settings;
  // A case that names an error takes the throwing path and checks no options.
  if (!c.error.empty()) {
    try {
      ParsePatchArguments(c.args, settings);
      // Reached only when the parse returned instead of throwing.
      ADD_FAILURE() << "no usage error";
    } catch (const UsageError& e) {
      // rfind from position 0 can only match at 0, so this is a prefix test on the message.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
    // Stops here so the option checks below never run for a failing case.
    return;
  }
  // The parse fills two places: file list and quiet flag in the returned options, width, Nokia and
  // handset keys in `settings`.
  const PatchOptions options = ParsePatchArguments(c.args, settings);
  EXPECT_EQ(options.files, c.files);
  EXPECT_EQ(settings.ResW, c.width);
  EXPECT_EQ(settings.Nokia, c.nokia);
  EXPECT_EQ(options.quiet, c.quiet);
  EXPECT_EQ(KeyLayoutName(settings.HandsetKeys), c.handset_keys);
  // game_keys is optional; an absent one compares as "", so the "NONE" case, which gives a present
  // layout named "none", differs from leaving the option out.
  EXPECT_EQ(options.game_keys ? KeyLayoutName(options.game_keys->layout) : "", c.game_keys);
}

// The cases show "--" ending the options so "--odd.jar" and "-" become files, layout names trimmed
// and lower-cased (" 1-4", "NONE", "Custom:"), and a custom layout needing exactly seven distinct
// codes.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParsePatchArgumentsTest,
    testing::Values(
        ParseCase{{"a.jar", "b.jar"}, "", {"a.jar", "b.jar"}},
        ParseCase{
            {"--width", "100", "--no-nokia", "--quiet", "a.jar"}, "", {"a.jar"}, 100, false, true},
        ParseCase{{"--", "--odd.jar", "-"}, "", {"--odd.jar", "-"}},
        ParseCase{{"--width", "0", "a.jar"}, "--width needs a number from 1 to 255"},
        ParseCase{{"--height", "12x", "a.jar"}, "--height needs a number"},
        ParseCase{{"a.jar", "--lang"}, "--lang needs a value"},
        ParseCase{{"--bogus", "a.jar"}, "unknown option --bogus"},
        ParseCase{{"--quiet"}, "no JAR given"},
        ParseCase{{"--restore", "--dry-run", "a.jar"}, "--restore and --dry-run"},
        ParseCase{{"--handset-keys", " 1-4", "--game-keys", "NONE", "a.jar"},
                  "",
                  {"a.jar"},
                  128,
                  true,
                  false,
                  "1-4",
                  "none"},
        ParseCase{{"--handset-keys", "Custom: -6,-7,-5,-1,-2,-3,-99", "a.jar"},
                  "",
                  {"a.jar"},
                  128,
                  true,
                  false,
                  "custom:-6,-7,-5,-1,-2,-3,-99"},
        ParseCase{{"--handset-keys", "custom:-6,-7,-5,-1,-2,-3", "a.jar"},
                  "--handset-keys: a custom layout has seven codes"},
        ParseCase{{"--handset-keys", "custom:-6,-6,-5,-1,-2,-3,-4", "a.jar"},
                  "--handset-keys: the seven codes of a custom layout must differ"},
        ParseCase{{"--game-keys", "3-4", "a.jar"}, "--game-keys: \"3-4\" is no key layout"}));

// A folder stands for its JARs below it in name order, whatever the letter case of ".jar".
TEST(PatchCommands, AFolderStandsForItsJarsInNameOrder) {
  const TempDir dir;
  // The mix covers an upper-case extension, a non-JAR, a JAR one folder down and "d.jar.bak",
  // which must not count because it does not end in ".jar".
  for (const char* name : {"b.jar", "A.JAR", "notes.txt", "sub/c.jar", "sub/d.jar.bak"}) {
    dir.Write(name, "x");
  }
  std::vector<FileResult> results;
  // Paths are compared whole, so "/A.JAR" sorts before "/b.jar" and both before "/sub/c.jar".
  EXPECT_EQ(ExpandArgument(dir.Path(), results),
            (std::vector<std::string>{dir.Path() + "/A.JAR", dir.Path() + "/b.jar",
                                      dir.Path() + "/sub/c.jar"}));
  // A file argument comes back as itself, one path.
  EXPECT_EQ(ExpandArgument(dir / "b.jar", results), std::vector<std::string>{dir / "b.jar"});
  // Neither expansion adds a FileResult.
  EXPECT_TRUE(results.empty());
}

// A result line starts with the word the batch list shows for the same outcome in English.
TEST(PatchCommands, ResultWordsAreTheBatchListsInEnglish) {
  // The English language file from the source tree gives the batch list's words.
  const Language english = Language::FromFile(test::SourceFile("lang/English.lng"));
  for (const JobOutcome outcome : {JobOutcome::kAdapted, JobOutcome::kUnchanged,
                                   JobOutcome::kAlreadyAdapted, JobOutcome::kFailed}) {
    // Each outcome's result word must equal the language's text for that outcome's key.
    EXPECT_EQ(ResultWord(outcome, false), english[OutcomeText(outcome)]);
  }
}

// --restore over a folder takes every JAR below it that has a backup, in name order, and skips
// one without; a JAR named on its own without a backup fails.
TEST(PatchCommands, ARestoreOverAFolderSkipsTheGamesWithoutABackup) {
  // `dir` holds the games; `job` is passed to RestoreFiles as its job path.
  const TempDir dir, job;
  // Each adapted game gets a ".bak" beside it holding "original".
  for (const char* name : {"shelf/b.jar", "shelf/sub/A.JAR"}) {
    dir.Write(name, "adapted");
    dir.Write(std::string(name) + ".bak", "original");
  }
  // plain.jar has no backup and is reached twice: through the folder and named on its own.
  dir.Write("shelf/plain.jar", "never adapted");
  // Results follow the arguments: the folder's JARs in name order (shelf/b.jar, shelf/plain.jar,
  // shelf/sub/A.JAR), then the named plain.jar.
  const std::vector<FileResult> results =
      RestoreFiles({dir / "shelf", dir / "shelf/plain.jar"}, job.Path(),
                   Language::FromFile(test::SourceFile("lang/English.lng")));
  std::vector<std::string> lines;
  // Joins result, path and reason so one comparison checks all three.
  for (const FileResult& r : results) lines.push_back(r.result + ": " + r.path + ": " + r.reason);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "restored: " + dir / "shelf/b.jar" + ": b.jar restored from the backup",
                "no backup: " + dir / "shelf/plain.jar" + ": ",
                "restored: " + dir / "shelf/sub/A.JAR" + ": A.JAR restored from the backup",
                "failed: " + dir / "shelf/plain.jar" +
                    ": There is no backup plain.jar.bak beside the JAR; nothing was restored.",
            }));
  // The restore writes the backup's bytes over the JAR.
  EXPECT_EQ(test::ReadFile(dir / "shelf/sub/A.JAR"), "original");
  // A restored JAR's backup no longer exists afterwards.
  EXPECT_FALSE(platform::FileExists(dir / "shelf/b.jar.bak"));
  // The skipped and failed JAR keeps its bytes.
  EXPECT_EQ(test::ReadFile(dir / "shelf/plain.jar"), "never adapted");

  std::ostringstream summary, json;
  PrintResults(summary, results, false, false, true);
  // The "no backup" result counts as skipped, not failed.
  EXPECT_NE(summary.str().find("\n2 restored, 1 failed, 1 skipped\n"), std::string::npos)
      << summary.str();
  // The skipped result alone, as JSON, keeps its empty reason as "".
  PrintResults(json, {results[1]}, true, false, true);
  EXPECT_NE(json.str().find("\"result\": \"no backup\", \"reason\": \"\""), std::string::npos)
      << json.str();
  // A skip on its own leaves the exit status at 0.
  EXPECT_EQ(ExitStatus({results[1]}), 0);
}

// A language file named on the command line that is not there is a usage error naming it.
TEST(PatchCommands, AMissingLanguageFileIsAUsageError) {
  const TempDir dir;
  // Three names that lack a language file: a missing file in a folder, a bare name and a folder.
  for (const std::string& lang : {dir / "none.lng", std::string("Nowhere.lng"), dir.Path()}) {
    std::ostringstream out, err;
    // Status 2 marks the usage error; a.jar need not exist, since the --lang check stops the run
    // with nothing written to `out`.
    EXPECT_EQ(RunPatchCommand({"--lang", lang, "--restore", dir / "a.jar"}, out, err), 2) << lang;
    // The error text starts with the program name and the option.
    EXPECT_EQ(err.str().rfind("korvel-patch: --lang: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(lang), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

TEST(PatchCommands, ResultsPrintAsLinesOrJsonAndSetTheExitStatus) {
  std::vector<FileResult> results(2);
  results[0] = {"good.jar", "adapted", "", 2, true,
                {"com.nokia.mid", "com.samsung.util"}, {"javax.bluetooth"},
                100, 120, JobReport::Keys{"", "1-4", false}};
  // A quote and backslash in the path and a tab in the reason exercise JSON escaping; sizes of -1
  // and no keys print as null.
  results[1] = {"bad \"x\"\\.jar", "failed", "line\tbreak", 0, false, {}, {}, -1, -1,
                std::nullopt};
  std::ostringstream lines, json;
  // A line is "result: path", with ": reason" only when the reason is not empty, then the counts.
  PrintResults(lines, results, false, false, false);
  EXPECT_EQ(
      lines.str(),
      "adapted: good.jar\nfailed: bad \"x\"\\.jar: line\tbreak\n1 adapted, 1 failed, 0 skipped\n");
  PrintResults(json, results, true, false, false);
  EXPECT_EQ(json.str(),
            "{\"path\": \"good.jar\", \"result\": \"adapted\", \"reason\": \"\", "
            "\"classes_redirected\": 2, \"nokia\": true, \"stand_ins\": [\"com.nokia.mid\", "
            "\"com.samsung.util\"], \"missing\": [\"javax.bluetooth\"], \"size_before\": 100, "
            "\"size_after\": 120, \"keys\": {\"game\": null, \"handset\": \"1-4\", \"translated\": false}}\n"
            "{\"path\": \"bad \\\"x\\\"\\\\.jar\", \"result\": \"failed\", \"reason\": "
            "\"line\\u0009break\", \"classes_redirected\": 0, \"nokia\": false, \"stand_ins\": [], "
            "\"missing\": [], \"size_before\": null, \"size_after\": null, \"keys\": null}\n");
  // One failed result makes the status 1.
  EXPECT_EQ(ExitStatus(results), 1);
  results.pop_back();
  // With only the adapted result left the status is 0.
  EXPECT_EQ(ExitStatus(results), 0);
}

}  // namespace
}  // namespace korvel
