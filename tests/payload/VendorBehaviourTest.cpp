// The Samsung, LG and Motorola stand-ins and the newer Nokia classes, from their zips in payload/,
// running in a JVM against recording MIDP, MMAPI and WMA stand-ins (tests/data/vendors): each call
// must reach its MIDP counterpart, or fail or do nothing as the maker's phone without the feature.
#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "tests/payload/ProbeOutput.h"

namespace korvel {
namespace {

class VendorBehaviour : public testing::Test {
 protected:
  // Unpacks the five zips, compiles CurrentDisplay, the recording stand-ins and the probe beside
  // them, and runs the probe twice: with WMA, and with the WMA classes left off the class path.
  static void SetUpTestSuite() {
    test::TempDir dir;
    const std::string classes = dir.MakeDir("classes");
    const std::string wma = dir.MakeDir("wma");
    const std::string data = test::TestDataFile("vendors");
    std::string out;
    test::UnpackStandIns({"Samsung", "Lg", "MotorolaFunlight", "MotorolaMultimedia", "Nokia"},
                         classes);
    const auto javac = [&](const std::string& into, const std::string& path,
                           const std::string& files) {
      return test::RunCommand("cd '" + data + "' && javac -nowarn -cp '" + path + "' -d '" + into +
                                  "' " + files,
                              out);
    };
    ASSERT_EQ(javac(classes, classes,
                    "record/*.java javax/microedition/*/*.java javax/microedition/media/control/*.java '" +
                        test::SourceFile("payload/display/com/quillmoss/fullscreen/CurrentDisplay.java") +
                        "'"),
              0)
        << out;
    ASSERT_EQ(javac(wma, classes, "wma/javax/wireless/messaging/*.java"), 0) << out;
    ASSERT_EQ(javac(classes, classes + ":" + wma, "VendorProbe.java"), 0) << out;
    // The data folder is on the class path for the probe's sound resource, snd/tune.mid.
    const std::string java = "java -Xshare:off -cp '" + classes + ":" + data;
    ASSERT_EQ(test::RunCommand(java + ":" + wma + "' VendorProbe", out), 0) << out;
    std::string all = out;
    ASSERT_EQ(test::RunCommand(java + "' VendorProbe nowma", out), 0) << out;
    sections_.Read(all + out);
  }

  static std::string Section(const std::string& name) { return sections_[name]; }

  static test::ProbeSections sections_;
};

test::ProbeSections VendorBehaviour::sections_;

// Until the game has asked for its display there is nothing to light or shake.
TEST_F(VendorBehaviour, NothingHappensBeforeTheGameHasADisplay) {
  EXPECT_EQ(Section("before display"), "region 0\n");
}

TEST_F(VendorBehaviour, SamsungLightAndVibrationReachTheDisplay) {
  EXPECT_EQ(Section("samsung light and vibration"),
            "supported true true\n"
            "Display.flashBacklight 500\n"
            "Display.flashBacklight 0\n"
            "Display.vibrate 300\n"
            "Display.vibrate 0\n"  // a negative length
            "Display.vibrate 0\n");
}

// Each play starts over with its loop count (0: endless) and volume 0 to 5 as 0 to 100.
TEST_F(VendorBehaviour, SamsungClipsPlayThroughMmapi) {
  EXPECT_EQ(Section("samsung clip"),
            "Manager.createPlayer [MMMDclip] application/vnd.smaf\n"
            "player1.setMediaTime 0\n"
            "player1.setLoopCount -1\n"
            "player1.setLevel 60\n"
            "player1.start\n"
            "player1.stop\n"
            "player1.setMediaTime 0\n"
            "player1.setLoopCount 2\n"
            "player1.setLevel 100\n"
            "player1.start\n"
            "player1.stop\n"    // pause
            "player1.start\n"   // resume
            "player1.stop\n"    // stop; the resume after it does nothing
            "supported true\n");
  // A missing resource is an IOException; a clip MMAPI refuses is silent.
  EXPECT_EQ(Section("samsung clip from the jar"),
            "Manager.createPlayer [MThd-tune] audio/midi\n"
            "player2.setMediaTime 0\n"
            "player2.setLoopCount 1\n"
            "player2.setLevel 0\n"
            "player2.start\n"
            "java.io.IOException /snd/none.mid\n"
            "Manager.createPlayer [?] null\n");
}

// The text goes to sms://NUMBER; every failure, the connector's or a refusal, is an IOException.
TEST_F(VendorBehaviour, SamsungMessagesGoThroughWma) {
  EXPECT_EQ(Section("samsung sms"),
            "supported true\n"
            "Connector.open sms://5551234\n"
            "connection.send sms://5551234 [hello]\n"
            "connection.close\n"
            "sent\n"
            "fail +1 null\n"
            "Connector.open sms://fail\n"
            "java.io.IOException no network\n"
            "Connector.open sms://deny\n"
            "java.io.IOException Not sent\n"
            "java.io.IOException No destination\n"
            "java.io.IOException No message\n");
  EXPECT_EQ(Section("sms without wma"),
            "supported false\n"
            "java.io.IOException No messaging\n");
}

// Volume 0 to 5 as 0 to 100, the loop flag as endless or once; a new clip closes the last one's
// player; the type comes from the name or the data.
TEST_F(VendorBehaviour, LgPlayerPlaysThroughMmapi) {
  EXPECT_EQ(Section("lg player"),
            "volume 5\n"
            "Manager.createPlayer [MThd-song] audio/midi\n"
            "player3.setMediaTime 0\n"
            "player3.setLoopCount -1\n"
            "player3.setLevel 40\n"
            "player3.start\n"
            "volume 2\n"
            "player3.stop\n"
            "player3.start\n"
            "player3.setLevel 100\n"
            "player3.stop\n"
            "player3.close\n"
            "Manager.createPlayer [MThd-tune] audio/midi\n"
            "player4.setMediaTime 0\n"
            "player4.setLoopCount 1\n"
            "player4.setLevel 100\n"
            "player4.start\n"
            "player4.close\n"
            "Manager.createPlayer http://host/a.mp3\n"
            "player5.close\n"
            "Manager.createPlayer [#!AMR] audio/amr\n"
            "player6.close\n"
            "Manager.createPlayer [zz] null\n"
            "volume 5\n");
}

// Only the display region shows: any colour lights the backlight white, black puts it out.
TEST_F(VendorBehaviour, MotorolaLightsAndVibratorReachTheDisplay) {
  EXPECT_EQ(Section("motorola fun lights"),
            "ids [1, 2, 3, 4]\n"
            "Display.flashBacklight 2147483647\n"
            "set 0 colour ffffff\n"
            "Display.flashBacklight 0\n"
            "keypad 2 800102 control 0\n"
            "Display.flashBacklight 2147483647\n"
            "all 0 display ffffff keypad ff0000\n"
            "regions 4 true none null null\n");
  EXPECT_EQ(Section("motorola lighting and vibrator"),
            "Display.flashBacklight 2147483647\n"
            "Display.flashBacklight 0\n"
            "Display.vibrate 200\n"
            "Display.vibrate 300\n"
            "Display.vibrate 400\n"
            "Display.vibrate 2147483647\n"
            "Display.vibrate 0\n");
}

TEST_F(VendorBehaviour, NokiaTouchAndVirtualKeyboardAreAbsent) {
  EXPECT_EQ(Section("nokia touch and keyboard"), "touch false keyboard false 0 0 0 0\n");
}

}  // namespace
}  // namespace korvel
