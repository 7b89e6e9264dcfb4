// Reads tests/data/corpus/suites.tsv.
#include "support/CorpusSuites.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TempDir.h"

namespace korvel::test {

namespace {

// Splits on every tab and keeps empty fields between adjacent tabs, but getline yields nothing
// after a final tab, so "a\tb\t" gives two fields and such a line fails the count of ten.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// "a,b" as {"a", "b"}; "-" as none.
std::vector<std::string> SplitCommas(const std::string& field) {
  std::vector<std::string> items;
  std::string item;
  // An empty stream makes getline fail at once, so "-" gives an empty list, while "a,,b" gives
  // three items with an empty middle one.
  std::istringstream in(field == "-" ? "" : field);
  while (std::getline(in, item, ',')) items.push_back(item);
  return items;
}

std::vector<Suite> LoadSuites() {
  const std::string list = std::string(KORVEL_CORPUS_DIR) + "/suites.tsv";
  std::ifstream in(list);
  if (!in) throw std::runtime_error("the list of sample games is missing: " + list);
  std::vector<Suite> suites;
  std::string line;
  // number counts every line read, blank and "#" lines included, so an error message names the
  // file's own line.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 10) {
      throw std::runtime_error(list + ":" + std::to_string(number) + ": ten fields expected");
    }
    // Only fields 2 and 7 turn "-" into an empty string; fields 3 to 6 go through std::stoi, which
    // throws on text that is not a number.
    suites.push_back({f[0], f[1], f[2] == "-" ? "" : f[2], std::stoi(f[3]), std::stoi(f[4]),
                      std::stoi(f[5]), std::stoi(f[6]), f[7] == "-" ? "" : f[7], SplitCommas(f[8]),
                      SplitCommas(f[9])});
  }
  if (suites.empty()) throw std::runtime_error("no sample games listed in " + list);
  return suites;
}

}  // namespace

std::string Suite::JarPath() const {
  return CorpusFile(folder + "/" + jar);
}

std::string Suite::JadPath() const {
  return jad.empty() ? std::string() : CorpusFile(folder + "/" + jad);
}

const std::vector<Suite>& Suites() {
  // Built on the first call only; if LoadSuites throws, the static stays uninitialised and the
  // next call reads the list again.
  static const std::vector<Suite> suites = LoadSuites();
  return suites;
}

std::vector<Suite> SuitesWithDescriptor() {
  std::vector<Suite> suites;
  for (const Suite& s : Suites()) {
    if (!s.jad.empty()) suites.push_back(s);
  }
  return suites;
}

std::string SuiteName(const testing::TestParamInfo<Suite>& info) {
  std::string name = info.param.folder;
  for (char& c : name) {
    // gtest accepts only letters, digits and underscores in test names, so a folder "game-01 v2"
    // becomes "game_01_v2".
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace korvel::test
