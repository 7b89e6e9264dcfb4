// The Nokia compatibility archive: its entry list as Info-ZIP reads it, and its place in the
// program's store among the other stand-in packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "payload/ProgramStore.h"
#include "store/Stream.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

// Entry names in archive order; each directory comes before what it holds.
const std::vector<std::string> kEntries = {
    "com/",
    "com/nokia/",
    "com/nokia/mid/",
    "com/nokia/mid/sound/",
    "com/nokia/mid/sound/Sound.class",
    "com/nokia/mid/sound/SoundListener.class",
    "com/nokia/mid/ui/",
    "com/nokia/mid/ui/DeviceControl.class",
    "com/nokia/mid/ui/DirectGraphics.class",
    "com/nokia/mid/ui/DirectGraphicsImplemented.class",
    "com/nokia/mid/ui/DirectUtils.class",
    "com/nokia/mid/ui/FullCanvas.class",
    "com/nokia/mid/ui/KeyboardVisibilityListener.class",
    "com/nokia/mid/ui/TactileFeedback.class",
    "com/nokia/mid/ui/VirtualKeyboard.class",
};

// The archive as kept in the source tree.
std::string ArchivePath() {
  return test::SourceFile("payload/Nokia.zip");
}

// Splits text into lines and each line into whitespace-separated words; a blank line becomes an
// empty row.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    rows.push_back(row);
  }
  return rows;
}

TEST(NokiaArchive, ListsItsEntriesInOrder) {
  std::string out;
  // The archive must pass unzip's test before its listing is read.
  ASSERT_EQ(test::RunCommand("unzip -tq '" + ArchivePath() + "'", out), 0) << out;
  ASSERT_EQ(test::RunCommand("zipinfo -1 '" + ArchivePath() + "'", out), 0) << out;
  std::vector<std::string> names;
  // zipinfo -1 gives one name per line; an empty row maps to "" so a blank line fails the
  // comparison rather than reading past the row.
  for (const auto& row : Rows(out)) names.push_back(row.empty() ? "" : row.front());
  EXPECT_EQ(names, kEntries);
}

// Directories are bare entries; every class is deflated, not stored.
TEST(NokiaArchive, DirectoriesAreEmptyAndClassesDeflated) {
  std::string out;
  ASSERT_EQ(test::RunCommand("zipinfo -l '" + ArchivePath() + "'", out), 0) << out;
  int checked = 0;
  for (const auto& row : Rows(out)) {
    // permissions version os size type compressed method date time name
    if (row.size() != 10 || row[0].size() != 10) continue;
    const std::string& name = row[9];
    SCOPED_TRACE(name);
    ++checked;
    if (name.ends_with("/")) {
      EXPECT_EQ(row[0][0], 'd');
      EXPECT_EQ(row[3], "0");
      EXPECT_EQ(row[6], "stor");
    } else {
      EXPECT_EQ(row[0][0], '-');
      EXPECT_TRUE(row[6].starts_with("def")) << row[6];
      // Deflating must actually shrink each class.
      EXPECT_LT(std::stoi(row[5]), std::stoi(row[3]));
    }
  }
  // Every expected entry appeared as an entry row.
  EXPECT_EQ(checked, static_cast<int>(kEntries.size()));
}

// The bytes SaveToStream writes for an item; the last test compares them with the archive file.
std::string Decode(TmxStoredItem& item) {
  MemoryStream out;
  item.SaveToStream(&out);
  return out.Bytes();
}

// The stand-in zips, one a folder of payload/standins, come after FullCn.class in name order.
TEST(NokiaArchive, TheProgramStoreCarriesItAmongTheStandIns) {
  // One zip name per folder under payload/standins, sorted to give the order the store must keep.
  std::vector<std::string> zips;
  for (const auto& folder : std::filesystem::directory_iterator(test::SourceFile("payload/standins")))
    zips.push_back(folder.path().filename().string() + ".zip");
  std::sort(zips.begin(), zips.end());
  const auto nokia = std::find(zips.begin(), zips.end(), "Nokia.zip");
  ASSERT_NE(nokia, zips.end());
  TmxStorage store;
  LoadProgramStore(store);
  const int count = static_cast<int>(zips.size());
  ASSERT_EQ(store.StoredItems().Count(), count + 6);  // the key classes and CurrentDisplay last
  // FullCn.class comes first, before any zip.
  EXPECT_EQ(store.ItemByIndex(0), store.ItemByName("FullCn.class"));
  for (int i = 0; i < count; ++i) EXPECT_EQ(store.ItemByIndex(1 + i)->Name(), zips[i]);
  // FullGameCn.class follows the last zip.
  EXPECT_EQ(store.ItemByIndex(count + 1), store.ItemByName("FullGameCn.class"));
  // "nokia.ZIP" finds the item named "Nokia.zip", so the name lookup ignores letter case.
  TmxStoredItem* item = store.ItemByName("nokia.ZIP");
  ASSERT_NE(item, nullptr);
  // The Nokia item sits at its sorted place among the zips, shifted by FullCn.class.
  EXPECT_EQ(store.ItemByIndex(1 + static_cast<int>(nokia - zips.begin())), item);
  EXPECT_EQ(item->Name(), "Nokia.zip");
  EXPECT_EQ(item->FileName(), "Nokia.zip");
  EXPECT_EQ(item->Compression(), clMax);
  EXPECT_EQ(item->Tag(), 0);
  // The raw stored data is checked by its first two bytes, while FileSize and Decode both match
  // the plain archive file.
  EXPECT_EQ(item->Data().Bytes().substr(0, 2), "\x78\xDA");
  const std::string archive = test::ReadFile(ArchivePath());
  EXPECT_EQ(item->FileSize(), static_cast<std::int32_t>(archive.size()));
  EXPECT_EQ(Decode(*item), archive);
}

}  // namespace
}  // namespace korvel
