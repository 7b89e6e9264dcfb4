// The handset check over small classes made in memory, and its words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/ApiCheck.h"
#include "support/TempDir.h"
#include "tests/pipeline/TestClasses.h"

namespace korvel {
namespace {

using test::U2;
using test::Utf8Constant;

// A class as the check reads it: its names, its methods, and what its pool refers to.
struct Shape {
  std::string name;
  std::string super = "java/lang/Object";
  std::vector<std::string> interfaces;
  std::vector<std::string> methods;  // "name descriptor"
  std::vector<std::string> classes;  // Class entries
  std::vector<std::string> calls;    // "owner name descriptor", Methodref entries
  bool added = false;
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1) {
    words.push_back(text.substr(start, space - start));
  }
  words.push_back(text.substr(start));
  return words;
}

// Its class file: every name a Utf8 entry followed by its Class entry.
std::string Bytes(const Shape& shape) {
  std::string pool;
  unsigned count = 1;
  const auto utf8 = [&](const std::string& text) { pool += Utf8Constant(text); return count++; };
  const auto cls = [&](const std::string& name) {
    const unsigned index = utf8(name);
    pool += "\x07" + U2(index);
    return count++;
  };
  const unsigned self = cls(shape.name), super = cls(shape.super);
  std::string interfaces = U2(static_cast<unsigned>(shape.interfaces.size()));
  for (const std::string& name : shape.interfaces) interfaces += U2(cls(name));
  for (const std::string& name : shape.classes) cls(name);
  for (const std::string& call : shape.calls) {
    const std::vector<std::string> w = Words(call);
    const unsigned owner = cls(w[0]), name = utf8(w[1]), type = utf8(w[2]);
    pool += "\x0C" + U2(name) + U2(type);
    const unsigned name_and_type = count++;
    pool += "\x0A" + U2(owner) + U2(name_and_type);
    ++count;
  }
  std::string methods = U2(static_cast<unsigned>(shape.methods.size()));
  for (const std::string& method : shape.methods) {
    const std::vector<std::string> w = Words(method);
    methods += U2(1) + U2(utf8(w[0])) + U2(utf8(w[1])) + U2(0);
  }
  return "\xCA\xFE\xBA\xBE" + U2(0) + U2(46) + U2(count) + pool + U2(0x21) + U2(self) +
         U2(super) + interfaces + U2(0) + methods + U2(0);
}

std::vector<std::string> Missing(const std::vector<Shape>& shapes,
                                 const std::vector<std::string>& handset = {}) {
  std::vector<GameClass> classes;
  for (const Shape& shape : shapes) {
    classes.push_back({shape.name + ".class", Bytes(shape), false, shape.added});
  }
  return MissingPackages(classes, HandsetApi(handset));
}

// A shape, the parts it lacks empty.
Shape Cls(std::string name, std::string super = "java/lang/Object",
          std::vector<std::string> interfaces = {}, std::vector<std::string> methods = {},
          std::vector<std::string> classes = {}, std::vector<std::string> calls = {},
          bool added = false) {
  return {std::move(name), std::move(super), std::move(interfaces), std::move(methods),
          std::move(classes), std::move(calls), added};
}

const Shape kLight =
    Cls("com/siemens/mp/game/Light", "java/lang/Object", {}, {"setLightOn ()V"}, {}, {}, true);

struct Case {
  const char* what;
  std::vector<Shape> classes;
  std::vector<std::string> handset;
  std::vector<std::string> missing;
};

TEST(ApiCheck, NamesWhatNothingProvides) {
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
  for (const Case& c : cases) {
    EXPECT_EQ(Missing(c.classes, c.handset), c.missing) << c.what;
  }
}

TEST(ApiCheck, WordsTheFamiliesOnce) {
  const Language english = Language::FromFile(test::SourceFile("lang/English.lng"));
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
}

}  // namespace
}  // namespace korvel
