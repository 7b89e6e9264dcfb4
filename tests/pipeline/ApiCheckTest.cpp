// The handset check over small classes made in memory, and its words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/ApiCheck.h"
#include "pipeline/JobReport.h"
#include "support/TempDir.h"
#include "tests/pipeline/TestClasses.h"

namespace korvel {
namespace {

using test::Bytes;
using test::Cls;
using test::Shape;

// Builds one GameClass per shape, named after the shape with ".class", from its bytes, with false
// in the third field and the shape's added flag in the fourth, and returns what MissingPackages
// reports against a HandsetApi made of the handset's package names; no names means a bare handset.
std::vector<std::string> Missing(const std::vector<Shape>& shapes,
                                 const std::vector<std::string>& handset = {}) {
  std::vector<GameClass> classes;
  for (const Shape& shape : shapes) {
    classes.push_back({shape.name + ".class", Bytes(shape), false, shape.added});
  }
  return MissingPackages(classes, HandsetApi(handset));
}

const Shape kLight =
    Cls("com/siemens/mp/game/Light", "java/lang/Object", {}, {"setLightOn ()V"}, {}, {}, true);

// One row: a label shown on failure, the game's classes, the handset's dotted package names, and
// the dotted packages expected back in the order MissingPackages gives them.
struct Case {
  const char* what;
  std::vector<Shape> classes;
  std::vector<std::string> handset;
  std::vector<std::string> missing;
};

TEST(ApiCheck, NamesWhatNothingProvides) {
  // The rows show the rules: array types count by their element class, our own injected package
  // never counts, a handset package covers those below it, and a member is looked up through super
  // classes down to Object.
  const std::vector<Case> cases = {
      {"the handset's classes",
       {Cls("g/A", "javax/microedition/lcdui/Canvas", {"java/lang/Runnable"}, {},
            {"javax/microedition/media/Manager", "[Ljavax/wireless/messaging/Message;", "[[I"},
            {"g/A repaint ()V", "javax/microedition/lcdui/Display vibrate (I)Z"})},
       {},
       {}},
      {"a maker's class the game does not carry, a 3D array, ours injected",
       {Cls("g/A", "java/lang/Object", {}, {},
            {"com/siemens/mp/game/Light", "[Ljavax/microedition/m3g/Node;",
             "com/quillmoss/fullscreen/CurrentDisplay"})},
       {},
       {"com.siemens.mp.game", "javax.microedition.m3g"}},
      {"a package the user's handset has, with those below it",
       {Cls("g/A", "java/lang/Object", {}, {},
            {"javax/microedition/m3g/Node", "javax/microedition/m3g/x/Y", "javax/bluetooth/UUID"})},
       {"javax.microedition.m3g"},
       {"javax.bluetooth"}},
      {"the game's own oddities: a class of no package, a member it lacks",
       {Cls("g/A", "java/lang/Object", {}, {}, {"b"}, {"g/A missing ()V"})},
       {},
       {}},
      {"a stand-in's members, its own, its super class's and Object's",
       {kLight, Cls("com/siemens/mp/game/Bright", "com/siemens/mp/game/Light", {}, {}, {}, {}, true),
        Cls("g/A", "java/lang/Object", {}, {}, {},
            {"com/siemens/mp/game/Light setLightOn ()V",
             "com/siemens/mp/game/Bright setLightOn ()V",
             "com/siemens/mp/game/Light hashCode ()I"})},
       {},
       {}},
      {"a member the stand-in lacks, called on it or on a game class built on it",
       {kLight, Cls("g/B", "com/siemens/mp/game/Light"),
        Cls("g/A", "java/lang/Object", {}, {}, {}, {"g/B setLightOff ()V"})},
       {},
       {"com.siemens.mp.game"}},
      {"a stand-in built on the handset's canvas provides what the canvas does",
       {Cls("com/nokia/mid/ui/FullCanvas", "javax/microedition/lcdui/Canvas", {}, {}, {}, {}, true),
        Cls("g/A", "java/lang/Object", {}, {}, {}, {"com/nokia/mid/ui/FullCanvas repaint ()V"})},
       {},
       {}},
  };
  // Each row runs on its own, so a failing row names itself through its label and the others still
  // run.
  for (const Case& c : cases) {
    EXPECT_EQ(Missing(c.classes, c.handset), c.missing) << c.what;
  }
}

TEST(ApiCheck, WordsTheFamiliesOnce) {
  // Every expected phrase below comes from the English words file, so changing that file changes
  // these texts.
  const Language english = Language::FromFile(test::SourceFile("lang/English.lng"));
  // An empty list gives empty text; javax.bluetooth and javax.obex both read as Bluetooth
  // (JSR-82), named once; a package of no known family reads "an API of com.xyz"; amms and
  // amms.control are one family.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"javax.microedition.m3g"}, "needs 3D graphics (JSR-184), which the handset lacks"},
      {{"com.xyz", "javax.bluetooth", "javax.microedition.m3g", "javax.obex"},
       "needs an API of com.xyz, Bluetooth (JSR-82) and 3D graphics (JSR-184), which the "
       "handset lacks"},
      {{"javax.microedition.amms", "javax.microedition.amms.control"},
       "needs advanced multimedia (JSR-234), which the handset lacks"},
  };
  for (const auto& [packages, text] : cases) EXPECT_EQ(MissingApiText(english, packages), text);

  // The batch list's line: the word, the reason, what the handset lacks.
  JobReport report;
  report.outcome = JobOutcome::kAdapted;
  report.missing = {"javax.bluetooth"};
  // An adapted job with no reason gives the word, a colon, then the missing-API text.
  EXPECT_EQ(OutcomeLine(english, report),
            "adapted: needs Bluetooth (JSR-82), which the handset lacks");
  report.outcome = JobOutcome::kUnchanged;
  report.reason = "no canvas";
  // With a reason, the reason comes first and "; " joins the missing-API text after it.
  EXPECT_EQ(OutcomeLine(english, report),
            "unchanged: no canvas; needs Bluetooth (JSR-82), which the handset lacks");
}

}  // namespace
}  // namespace korvel
