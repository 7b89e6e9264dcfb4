// What the JVM behaviour tests share: the stand-in zips unpacked for the probe, and the probe's
// output read as "== name" sections.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace korvel::test {

// Unpacks payload/NAME.zip for each of `names` into `folder`; a failure is the test's.
inline void UnpackStandIns(std::initializer_list<std::string> names, const std::string& folder) {
  for (const std::string& name : names) {
    std::string out;
    ASSERT_EQ(RunCommand("unzip -qo '" + SourceFile("payload/" + name + ".zip") + "' -d '" +
                             folder + "'",
                         out),
              0)
        << out;
  }
}

// The lines after each "== name" line of a probe's output, by name.
class ProbeSections {
 public:
  void Read(const std::string& output) {
    std::istringstream lines(output);
    std::string name;
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("== "))
        name = line.substr(3);
      else
        sections_[name] += line + "\n";
    }
  }
  std::string operator[](const std::string& name) const {
    const auto found = sections_.find(name);
    EXPECT_NE(found, sections_.end()) << name;
    return found == sections_.end() ? "" : found->second;
  }

 private:
  std::map<std::string, std::string> sections_;
};

}  // namespace korvel::test
