// The Nokia compatibility classes as carried in payload/Nokia.zip, read back with javap: the
// version a CLDC handset loads, the declarations games link against, no debug tables and the
// preverifier's stack maps.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace korvel {
namespace {

// A member as javap shows it; equality is field by field, and vectors of members compare in
// declaration order.
struct Member {
  std::string declaration;  // as javap prints it, "public void play(int);"
  // The JVM descriptor from javap's "descriptor:" line, such as "(I)V" for play(int).
  std::string descriptor;
  bool operator==(const Member&) const = default;
};

// Lets gtest print a mismatched member readably.
std::ostream& operator<<(std::ostream& out, const Member& m) {
  return out << m.declaration << " " << m.descriptor;
}

// What javap shows for one method; ParseJavap sets each flag when it sees the matching line.
struct Method {
  std::string declaration;
  // Set by a "Code:" line; abstract and interface methods have none.
  bool code = false;
  bool line_numbers = false;
  bool local_variables = false;
  bool stack_map = false;
  // Set by any instruction whose opcode starts with "if", "goto" or "jsr" or ends with "switch".
  bool branches = false;
};

// One class as read from javap: the declaration line, "major.minor", the hex access flags, the
// superclass's internal name and the members in order.
struct ClassFile {
  std::string header;
  std::string version;
  std::string flags;
  std::string super_class;
  std::vector<Member> members;
  std::vector<Method> methods;
};

// Reads the parts of `javap -v -p` output these tests look at.
ClassFile ParseJavap(const std::string& text) {
  // Matches "  minor version: 0" and the major line alike; group 1 picks which one is set.
  static const std::regex kVersion(R"(  (minor|major) version: (\d+))");
  // Keeps only the four hex digits, as in "  flags: (0x0021) ACC_PUBLIC, ACC_SUPER".
  static const std::regex kFlags(R"(  flags: \((0x[0-9a-f]{4})\).*)");
  // Takes the name after "//", such as "java/lang/Object".
  static const std::regex kSuper(R"(  super_class: #\d+ +// (\S+))");
  // A declaration indented two spaces and ending in ';', inside the body.
  static const std::regex kMember(R"(  (\S.*;))");
  // An instruction line, "offset: opcode ...", capturing the opcode.
  static const std::regex kInstruction(R"( +\d+: ([a-z_0-9]+).*)");
  ClassFile c;
  std::string minor, major;
  // False until the "{" that opens the member list; before it only header lines are read.
  bool body = false;
  std::istringstream lines(text);
  std::smatch m;
  // Each line is classified on its own, so a member's details must follow its declaration.
  for (std::string line; std::getline(lines, line);) {
    if (!body) {
      if (line == "{")
        body = true;
      else if (c.header.empty() && !line.empty() && line[0] != ' ' &&
               !line.starts_with("Classfile"))
        c.header = line;
      else if (std::regex_match(line, m, kVersion))
        (m[1] == "minor" ? minor : major) = m[2];
      else if (std::regex_match(line, m, kFlags))
        c.flags = m[1];
      else if (std::regex_match(line, m, kSuper))
        c.super_class = m[1];
      // Header lines never reach the member checks below.
      continue;
    }
    if (std::regex_match(line, m, kMember)) {
      // A declaration starts both a Member and a Method; fields are removed from `methods` at the
      // end.
      c.members.push_back({m[1], ""});
      c.methods.push_back({m[1]});
      continue;
    }
    // Body lines before the first member have nothing to attach to.
    if (c.members.empty()) continue;
    Member& member = c.members.back();
    Method& method = c.methods.back();
    if (line.starts_with("    descriptor: ")) {
      // 16 is the length of "    descriptor: ".
      member.descriptor = line.substr(16);
    } else if (line == "    Code:") {
      method.code = true;
    } else if (line == "      LineNumberTable:") {
      method.line_numbers = true;
    } else if (line == "      LocalVariableTable:") {
      method.local_variables = true;
    } else if (line.starts_with("      StackMap: ")) {
      method.stack_map = true;
    } else if (std::regex_match(line, m, kInstruction)) {
      const std::string op = m[1];
      // Any jump or switch counts, conditional or not.
      if (op.starts_with("if") || op.starts_with("goto") || op.ends_with("switch") ||
          op.starts_with("jsr"))
        method.branches = true;
    }
  }
  // Major 46 and minor 0 give "46.0", the version the tests require.
  c.version = major + "." + minor;
  // Fields are members, not methods.
  std::erase_if(c.methods,
                [](const Method& x) { return x.declaration.find('(') == std::string::npos; });
  return c;
}

// What one class must show: its archive entry, javap's header line, its access flags, its
// superclass and its members in declaration order.
struct Expected {
  const char* entry;
  const char* header;
  const char* flags;
  const char* super_class;
  std::vector<Member> members;
};

// Built once on first call and shared by both tests and the suite setup.
const std::vector<Expected>& ExpectedClasses() {
  // The flags follow the JVM access bits: 0x0021 public class, 0x0421 public abstract class,
  // 0x0601 public interface.
  static const std::vector<Expected> classes = {
      {"com/nokia/mid/sound/Sound.class",
       "public class com.nokia.mid.sound.Sound",
       "0x0021",
       "java/lang/Object",
       {{"public com.nokia.mid.sound.Sound(byte[], int);", "([BI)V"},
        {"public com.nokia.mid.sound.Sound(int, long);", "(IJ)V"},
        {"public void init(int, long);", "(IJ)V"},
        {"public void init(byte[], int);", "([BI)V"},
        {"public int getState();", "()I"},
        {"public void play(int);", "(I)V"},
        {"public void stop();", "()V"},
        {"public void resume();", "()V"},
        {"public void release();", "()V"},
        {"public void setGain(int);", "(I)V"},
        {"public int getGain();", "()I"},
        {"public static int getConcurrentSoundCount(int);", "(I)I"},
        {"public static int[] getSupportedFormats();", "()[I"},
        {"public void setSoundListener(com.nokia.mid.sound.SoundListener);",
         "(Lcom/nokia/mid/sound/SoundListener;)V"}}},
      {"com/nokia/mid/sound/SoundListener.class",
       "public interface com.nokia.mid.sound.SoundListener",
       "0x0601",
       "java/lang/Object",
       {{"public abstract void soundStateChanged(com.nokia.mid.sound.Sound, int);",
         "(Lcom/nokia/mid/sound/Sound;I)V"}}},
      {"com/nokia/mid/ui/DeviceControl.class",
       "public abstract class com.nokia.mid.ui.DeviceControl",
       "0x0421",
       "java/lang/Object",
       {{"public com.nokia.mid.ui.DeviceControl();", "()V"},
        {"public static void setLights(int, int);", "(II)V"},
        {"public static void flashLights(long);", "(J)V"},
        {"public static void startVibra(int, long);", "(IJ)V"},
        {"public static void stopVibra();", "()V"}}},
      {"com/nokia/mid/ui/DirectGraphics.class",
       "public interface com.nokia.mid.ui.DirectGraphics",
       "0x0601",
       "java/lang/Object",
       {{"public abstract void setARGBColor(int);", "(I)V"},
        {"public abstract void drawTriangle(int, int, int, int, int, int, int);", "(IIIIIII)V"},
        {"public abstract void fillTriangle(int, int, int, int, int, int, int);", "(IIIIIII)V"},
        {"public abstract void drawPolygon(int[], int, int[], int, int, int);", "([II[IIII)V"},
        {"public abstract void fillPolygon(int[], int, int[], int, int, int);", "([II[IIII)V"},
        {"public abstract void drawPixels(int[], boolean, int, int, int, int, int, int, int, int);",
         "([IZIIIIIIII)V"},
        {"public abstract void drawPixels(byte[], byte[], int, int, int, int, int, int, int, int);",
         "([B[BIIIIIIII)V"},
        {"public abstract void drawPixels(short[], boolean, int, int, int, int, int, int, int, "
         "int);",
         "([SZIIIIIIII)V"},
        {"public abstract void getPixels(int[], int, int, int, int, int, int, int);",
         "([IIIIIIII)V"},
        {"public abstract void getPixels(byte[], byte[], int, int, int, int, int, int, int);",
         "([B[BIIIIIII)V"},
        {"public abstract void getPixels(short[], int, int, int, int, int, int, int);",
         "([SIIIIIII)V"},
        {"public abstract void drawImage(javax.microedition.lcdui.Image, int, int, int, int);",
         "(Ljavax/microedition/lcdui/Image;IIII)V"}}},
      {"com/nokia/mid/ui/DirectGraphicsImplemented.class",
       "public class com.nokia.mid.ui.DirectGraphicsImplemented implements "
       "com.nokia.mid.ui.DirectGraphics",
       "0x0021",
       "java/lang/Object",
       {{"private javax.microedition.lcdui.Graphics my_g;", "Ljavax/microedition/lcdui/Graphics;"},
        {"protected com.nokia.mid.ui.DirectGraphicsImplemented(javax.microedition.lcdui.Graphics);",
         "(Ljavax/microedition/lcdui/Graphics;)V"},
        {"public void setARGBColor(int);", "(I)V"},
        {"public void drawTriangle(int, int, int, int, int, int, int);", "(IIIIIII)V"},
        {"public void fillTriangle(int, int, int, int, int, int, int);", "(IIIIIII)V"},
        {"public void drawPolygon(int[], int, int[], int, int, int);", "([II[IIII)V"},
        {"public void fillPolygon(int[], int, int[], int, int, int);", "([II[IIII)V"},
        {"public int getNativePixelFormat();", "()I"},
        {"public int getAlphaComponent();", "()I"},
        {"public void drawImage(javax.microedition.lcdui.Image, int, int, int, int);",
         "(Ljavax/microedition/lcdui/Image;IIII)V"},
        {"public void drawPixels(int[], boolean, int, int, int, int, int, int, int, int);",
         "([IZIIIIIIII)V"},
        {"public void drawPixels(short[], boolean, int, int, int, int, int, int, int, int);",
         "([SZIIIIIIII)V"},
        {"public void drawPixels(byte[], byte[], int, int, int, int, int, int, int, int);",
         "([B[BIIIIIIII)V"},
        {"public void getPixels(int[], int, int, int, int, int, int, int);", "([IIIIIIII)V"},
        {"public void getPixels(byte[], byte[], int, int, int, int, int, int, int);",
         "([B[BIIIIIII)V"},
        {"public void getPixels(short[], int, int, int, int, int, int, int);", "([SIIIIIII)V"}}},
      {"com/nokia/mid/ui/DirectUtils.class",
       "public abstract class com.nokia.mid.ui.DirectUtils",
       "0x0421",
       "java/lang/Object",
       {{"public com.nokia.mid.ui.DirectUtils();", "()V"},
        {"public static com.nokia.mid.ui.DirectGraphics "
         "getDirectGraphics(javax.microedition.lcdui.Graphics);",
         "(Ljavax/microedition/lcdui/Graphics;)Lcom/nokia/mid/ui/DirectGraphics;"},
        {"public static javax.microedition.lcdui.Image createImage(byte[], int, int);",
         "([BII)Ljavax/microedition/lcdui/Image;"},
        {"public static javax.microedition.lcdui.Image createImage(int, int, int);",
         "(III)Ljavax/microedition/lcdui/Image;"}}},
      {"com/nokia/mid/ui/FullCanvas.class",
       "public abstract class com.nokia.mid.ui.FullCanvas extends javax.microedition.lcdui.Canvas",
       "0x0421",
       "javax/microedition/lcdui/Canvas",
       {{"protected com.nokia.mid.ui.FullCanvas();", "()V"}}},
      {"com/nokia/mid/ui/KeyboardVisibilityListener.class",
       "public interface com.nokia.mid.ui.KeyboardVisibilityListener",
       "0x0601",
       "java/lang/Object",
       {{"public abstract void showNotify(int);", "(I)V"},
        {"public abstract void hideNotify(int);", "(I)V"}}},
      {"com/nokia/mid/ui/TactileFeedback.class",
       "public class com.nokia.mid.ui.TactileFeedback",
       "0x0021",
       "java/lang/Object",
       {{"public static final int FEEDBACK_STYLE_BASIC;", "I"},
        {"public static final int FEEDBACK_STYLE_SENSITIVE;", "I"},
        {"public com.nokia.mid.ui.TactileFeedback();", "()V"},
        {"public void directFeedback(int);", "(I)V"},
        {"public boolean isTouchFeedbackSupported();", "()Z"},
        {"public void registerFeedbackArea(java.lang.Object, int, int, int, int, int, int);",
         "(Ljava/lang/Object;IIIIII)V"},
        {"public void unregisterFeedbackArea(java.lang.Object, int);", "(Ljava/lang/Object;I)V"},
        {"public void removeFeedbackForComponent(java.lang.Object);", "(Ljava/lang/Object;)V"},
        {"public void moveFeedbackAreaToFirstPriority(java.lang.Object, int);",
         "(Ljava/lang/Object;I)V"}}},
      {"com/nokia/mid/ui/VirtualKeyboard.class",
       "public class com.nokia.mid.ui.VirtualKeyboard",
       "0x0021",
       "java/lang/Object",
       {{"private com.nokia.mid.ui.VirtualKeyboard();", "()V"},
        {"public static void hideOpenKeypadCommand(boolean);", "(Z)V"},
        {"public static void suppressSizeChanged(boolean);", "(Z)V"},
        {"public static void setVisibilityListener(com.nokia.mid.ui.KeyboardVisibilityListener);",
         "(Lcom/nokia/mid/ui/KeyboardVisibilityListener;)V"},
        {"public static boolean isVisible();", "()Z"},
        {"public static int getXPosition();", "()I"},
        {"public static int getYPosition();", "()I"},
        {"public static int getWidth();", "()I"},
        {"public static int getHeight();", "()I"}}},
  };
  return classes;
}

// Unpacks the archive and reads all its classes with one javap run.
class NokiaClassFiles : public testing::Test {
 protected:
  // Unzips the archive into a temporary folder and passes every expected entry to one javap run.
  static void SetUpTestSuite() {
    test::TempDir dir;
    std::string command = "cd '" + dir.Path() + "' && unzip -q '" +
                          test::SourceFile("payload/Nokia.zip") + "' && javap -v -p";
    // Entries are relative paths, valid because the command first changes into the folder.
    for (const Expected& expected : ExpectedClasses()) command += std::string(" ") + expected.entry;
    std::string out;
    ASSERT_EQ(test::RunCommand(command, out), 0) << out;
    std::istringstream lines(out);
    std::string entry, text;
    for (std::string line; std::getline(lines, line);) {
      // javap opens each class with a "Classfile" line, so that line ends the previous class's
      // text, which is parsed then.
      if (line.starts_with("Classfile ")) {
        if (!entry.empty()) classes_[entry] = ParseJavap(text);
        // The key is the path from "com/" on, so ".../com/nokia/mid/ui/FullCanvas.class" becomes
        // "com/nokia/mid/ui/FullCanvas.class", the same form as Expected.entry.
        entry = line.substr(line.find("/com/") + 1);
        text.clear();
      }
      // The "Classfile" line stays in the text; ParseJavap skips it when picking the header.
      text += line + "\n";
    }
    // The last class has no following "Classfile" line, so it is parsed after the loop.
    if (!entry.empty()) classes_[entry] = ParseJavap(text);
  }

  static const ClassFile& Class(const std::string& entry) {
    // A missing entry records a failure but carries on; operator[] then adds an empty ClassFile,
    // so the later checks fail on its empty fields.
    EXPECT_TRUE(classes_.contains(entry)) << entry;
    return classes_[entry];
  }

  // Filled once per suite and read by every test.
  static std::map<std::string, ClassFile> classes_;
};

std::map<std::string, ClassFile> NokiaClassFiles::classes_;

TEST_F(NokiaClassFiles, DeclareTheNokiaApi) {
  for (const Expected& expected : ExpectedClasses()) {
    SCOPED_TRACE(expected.entry);
    const ClassFile& c = Class(expected.entry);
    EXPECT_EQ(c.header, expected.header);
    // Every class must carry the same version.
    EXPECT_EQ(c.version, "46.0");
    EXPECT_EQ(c.flags, expected.flags);
    EXPECT_EQ(c.super_class, expected.super_class);
    // The members must match in both content and order.
    EXPECT_EQ(c.members, expected.members);
  }
}

// Every byte reaches the phone: no line numbers or local variable names. A CLDC handset checks
// code that jumps against the preverifier's stack maps and refuses a class that lacks them.
TEST_F(NokiaClassFiles, CarryStackMapsAndNoDebugTables) {
  // Counts the methods that jump, across all classes.
  int with_branches = 0;
  for (const Expected& expected : ExpectedClasses()) {
    for (const Method& method : Class(expected.entry).methods) {
      SCOPED_TRACE(method.declaration);
      // The spaces matter: "public abstract void showNotify(int);" matches, while a name merely
      // containing "abstract" does not.
      const bool is_abstract = method.declaration.find(" abstract ") != std::string::npos;
      // A method has code exactly when it is not abstract.
      EXPECT_NE(method.code, is_abstract);
      EXPECT_FALSE(method.line_numbers);
      EXPECT_FALSE(method.local_variables);
      if (method.branches) {
        ++with_branches;
        // Each method that jumps must carry a stack map.
        EXPECT_TRUE(method.stack_map);
      }
    }
  }
  // drawPolygon and the int[] and short[] drawPixels loops.
  EXPECT_GE(with_branches, 3);
}

}  // namespace
}  // namespace korvel
