// The class step, the attribute filter and the descriptor update over real MIDlet suites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "pipeline/ClassFile.h"
#include "pipeline/GameClasses.h"
#include "pipeline/ManifestRewrite.h"
#include "platform/Files.h"
#include "support/CorpusSuites.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::Suite;
using test::SuiteName;
using test::SuitesWithDescriptor;
using test::TempDir;

// Each test takes one sample suite and unpacks or copies its JAR, so the sample files are only
// read.
class CorpusSuite : public testing::TestWithParam<Suite> {
 protected:
  void SetUp() override { jar_ = GetParam().JarPath(); }

  // Unpacks the suite with Info-ZIP into `folder`.
  void Unpack(const std::string& folder) const {
    const std::string command = "unzip -qq -o '" + jar_ + "' -d '" + folder + "'";
    // A nonzero exit fails the test and ends only this helper; the command is printed to show
    // which suite failed.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  std::string jar_;
};

// Splits on both '\r' and '\n' and drops empty lines, so "a\r\n\r\nb" gives {"a", "b"}; comparing
// these lists ignores line-end style and blank lines, leaving line breaks to be checked on their
// own.
std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The class step over a whole suite: every direct canvas subclass redirected and written back,
// and a second pass over the written classes changes nothing.
TEST_P(CorpusSuite, RedirectLeavesNoDirectCanvasSubclass) {
  TempDir dir;
  Unpack(dir.Path());
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
    if (entry.path().extension() != ".class") continue;
    // Paths are kept relative with forward slashes, e.g. "com/x/A.class", because Read and Write
    // resolve them against the unpacked root.
    paths.push_back(fs::relative(entry.path(), dir.Path()).generic_string());
  }
  GameClasses game = GameClasses::Read(dir.Path(), paths);
  // The test expects every sample suite to adapt with an empty argument and no warnings.
  const AdaptResult result = game.Adapt({});
  EXPECT_TRUE(result.warnings.empty());
  game.Write(dir.Path());

  int game_canvases = 0;
  for (const std::string& path : paths) {
    const std::string after = ReadFile(dir / path);
    const ClassOutline outline(after);
    const std::string_view base = outline.ClassName(outline.SuperClass());
    EXPECT_NE(base, kCanvasClassName) << path;
    EXPECT_NE(base, kGameCanvasClassName) << path;
    // Counts classes now built on the full-screen game canvas, so GameCanvas subclasses are
    // checked apart from the redirected total.
    game_canvases += base == kFullGameCanvasClassName;
  }
  EXPECT_EQ(paths.size(), static_cast<std::size_t>(GetParam().classes));
  EXPECT_EQ(result.redirected, GetParam().canvases);
  EXPECT_EQ(game_canvases, GetParam().game_canvases);
  EXPECT_EQ(game.NamedStandInClasses(true).empty(), GetParam().stand_ins.empty());

  // Reading back the written classes checks that a second pass finds nothing to redirect, gives
  // the same Adapts() answer and marks no class changed.
  GameClasses again = GameClasses::Read(dir.Path(), paths);
  const AdaptResult second = again.Adapt({});
  EXPECT_EQ(second.redirected, 0);
  EXPECT_EQ(second.Adapts(), result.Adapts());
  for (const GameClass& cls : again.Classes()) EXPECT_FALSE(cls.changed) << cls.path;
}

TEST_P(CorpusSuite, AttributeFilterKeepsEveryManifestLine) {
  TempDir dir;
  Unpack(dir.Path());
  // The manifest is found whatever the letter case of its folder and file name in the suite.
  const auto manifest = platform::ResolvePathIgnoringCase(dir.Path(), "Meta-inf/Manifest.mf");
  ASSERT_TRUE(manifest.has_value());
  const std::string before = ReadFile(*manifest);
  ASSERT_TRUE(FilterAttributes(*manifest));
  const std::string after = ReadFile(*manifest);
  // No sample suite hides MIDlets or asks for install notices: only the line ends change.
  EXPECT_EQ(NonEmptyLines(after), NonEmptyLines(before));
  // Normalising the result must leave it equal, so every line break it holds is already in
  // normalised form.
  EXPECT_EQ(after, NormalizeLineBreaks(after));
}

using CorpusDescriptor = CorpusSuite;

TEST_P(CorpusDescriptor, UpdateKeepsOtherLinesAndRenewsSizeAndUrl) {
  TempDir dir;
  const std::string original = ReadFile(GetParam().JadPath());
  const std::string jad = dir.Write(GetParam().jad, original);
  const std::string jar = dir.Write(GetParam().jar, ReadFile(jar_));

  ASSERT_TRUE(UpdateDescriptor(jad, GetFileSizeOf(jar), platform::FileNamePart(jar)));

  std::vector<std::string> expected;
  for (const std::string& line : NonEmptyLines(original)) {
    // Size, URL, signature and certificate lines must be gone; the other lines keep their order,
    // and the two renewed lines come last.
    if (line.rfind("MIDlet-Jar-Size", 0) == 0 || line.rfind("MIDlet-Jar-URL", 0) == 0 ||
        line.rfind("MIDlet-Jar-RSA-SHA1", 0) == 0 || line.rfind("MIDlet-Certificate-", 0) == 0) {
      continue;
    }
    expected.push_back(line);
  }
  expected.push_back("MIDlet-Jar-Size: " + std::to_string(fs::file_size(jar)));
  expected.push_back("MIDlet-Jar-URL: " + JarUrlOf(GetParam().jar));
  const std::string updated = ReadFile(jad);
  EXPECT_EQ(NonEmptyLines(updated), expected);
  EXPECT_EQ(updated, NormalizeLineBreaks(updated));
}

INSTANTIATE_TEST_SUITE_P(SampleSuites, CorpusSuite, testing::ValuesIn(test::Suites()), SuiteName);
// Only suites that have a descriptor feed this test, since it reads JadPath().
INSTANTIATE_TEST_SUITE_P(SampleSuites, CorpusDescriptor, testing::ValuesIn(SuitesWithDescriptor()),
                         SuiteName);

}  // namespace
}  // namespace korvel
