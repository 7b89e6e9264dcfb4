// The Siemens stand-in packages (payload/Siemens*.zip) running in a JVM against recording MIDP,
// MMAPI and WMA stand-ins (tests/data/siemens): each call reaches its MIDP counterpart with the
// values a Siemens phone would act on.
#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "tests/payload/ProbeOutput.h"

namespace korvel {
namespace {

class SiemensBehaviour : public testing::Test {
 protected:
  // Unpacks every Siemens zip, compiles the recording stand-ins, CurrentDisplay and the probe
  // beside them and runs the probe once; each test reads its own sections of the output.
  static void SetUpTestSuite() {
    test::TempDir dir;
    const std::string classes = dir.MakeDir("classes");
    std::string out;
    test::UnpackStandIns({"SiemensGame", "SiemensColorGame", "SiemensMedia", "SiemensUi",
                          "SiemensGsm", "SiemensMisc"},
                         classes);
    ASSERT_EQ(test::RunCommand("cd '" + test::TestDataFile("siemens") + "' && javac -cp '" +
                                   classes + "' -d '" + classes + "' $(find . -name '*.java') '" +
                                   test::SourceFile("payload/display") +
                                   "/com/quillmoss/fullscreen/CurrentDisplay.java'",
                               out),
              0)
        << out;
    ASSERT_EQ(test::RunCommand("java -Xshare:off -cp '" + classes + "' SiemensProbe", out), 0)
        << out;
    sections_.Read(out);
  }

  static std::string Section(const std::string& name) { return sections_[name]; }

  static test::ProbeSections sections_;
};

test::ProbeSections SiemensBehaviour::sections_;

TEST_F(SiemensBehaviour, LightAndVibrationReachTheGamesDisplay) {
  // Nothing before the game asked for its display; then on and off, a pulse, on and off.
  EXPECT_EQ(Section("light and vibration"),
            "display.flashBacklight 2147483647\n"
            "display.flashBacklight 0\n"
            "display.vibrate 250\n"
            "display.vibrate 2147483647\n"
            "display.vibrate 0\n");
}

TEST_F(SiemensBehaviour, TonesAndMelodiesPlayOnMmapi) {
  // 440, 880, 262 and 466 Hz are A4, A5, C4 and A#4; pauses and empty tones play nothing; a
  // refused tone is silence.
  EXPECT_EQ(Section("tones"),
            "Manager.playTone 69 100 100\n"
            "Manager.playTone 81 50 100\n"
            "Manager.playTone 60 10 100\n"
            "Manager.playTone 70 20 100\n"
            "Manager.playTone 69 13 100 refused\n");
  // 240 bpm, A3 a quarter, a pause an eighth, C0 a dotted half three times (repeated twice from
  // the mark); nothing after the stop. A new melody stops the one playing.
  EXPECT_EQ(Section("melody"),
            "length 5\n"
            "Manager.createPlayer device://tone -> player1\n"
            "player1.realize\n"
            "player1.getControl ToneControl\n"
            "player1.tones.setSequence [-2, 1, -3, 60, 93, 16, -1, 8, 48, 48, 48, 48, 48, 48]\n"
            "player1.start\n"
            "player1.close\n"
            "Manager.createPlayer device://tone -> player2\n"
            "player2.realize\n"
            "player2.getControl ToneControl\n"
            "player2.tones.setSequence [-2, 1, -3, 60, 93, 16, -1, 8, 48, 48, 48, 48, 48, 48]\n"
            "player2.start\n"
            "player2.close\n");
}

TEST_F(SiemensBehaviour, GraphicObjectsDrawWhereMidpSpritesWould) {
  // Frame 1 of a 4x16 image of two frames at (5, 6) from the origin (1, 2); the hidden sprite is
  // not drawn. A bitmap's set bits are black, its mask's clear bits transparent.
  EXPECT_EQ(Section("sprites"),
            "Image.createImage 4 16 -> image1\n"
            "colliding true false\n"
            "colliding false false\n"
            "Image.createImage 20 20 -> image2\n"
            "image2.setClip 1 2 19 18\n"
            "image2.drawRegion image1 0 8 4 8 0 6 8 20\n"
            "Image.createRGBImage [ff000000 ffffffff ff000000 0 ff000000 ffffffff] 3 2 true"
            " -> image3\n");
  // Map elements 0 (nothing), 1 (white), 2 (black), 3 and 4 (the tiles), from 4 pixels into the
  // map, which repeats both ways.
  EXPECT_EQ(Section("backgrounds"),
            "Image.createImage 8 16 -> image4\n"
            "Image.createImage 36 8 -> image5\n"
            "image5.setClip 0 0 36 8\n"
            "image5.setColor ffffff\n"
            "image5.fillRect 4 0 8 8\n"
            "image5.setColor 000000\n"
            "image5.fillRect 12 0 8 8\n"
            "image5.drawRegion image4 0 0 8 8 0 20 0 20\n"
            "image5.setClip 0 0 36 8\n"
            "image5.drawRegion image4 0 8 8 8 0 -4 0 20\n"
            "image5.drawRegion image4 0 0 8 8 0 4 0 20\n"
            "image5.drawRegion image4 0 8 8 8 0 28 0 20\n");
}

TEST_F(SiemensBehaviour, ColourGameLayersAreMidpLayers) {
  EXPECT_EQ(Section("colour game"),
            "Image.createImage 16 8 -> image6\n"
            "Sprite image6 8 8 -> sprite1\n"
            "sprite1.setPosition 3 4\n"
            "sprite1.setFrame 1\n"
            "sprite1.setTransform 2\n"
            "TiledLayer 2 2 image6 8 8 -> tiled1\n"
            "tiled1.setCell 1 0 2\n"
            "sprite1.collidesWith tiled1 false\n"
            "collides true x 3\n"
            "layers.append tiled1\n"
            "layers.insert sprite1 0\n"
            "layers.append sprite1\n"
            "layers 2 last is the sprite true\n"
            "layers.setViewWindow 0 0 10 10\n"
            "layers.paint screen 1 2\n"
            "GameCanvas true\n");
}

TEST_F(SiemensBehaviour, MediaIsMmapiUnderSiemensTypes) {
  // The clip's bytes reach MMAPI; events come from the Siemens player, a volume control as the
  // Siemens one; a removed listener hears nothing; MMAPI's failure is the Siemens one.
  EXPECT_EQ(Section("media"),
            "Manager.createPlayer [1, 2, 3] audio/midi -> player3\n"
            "player3.prefetch\n"
            "player3.setLoopCount -1\n"
            "player3.start\n"
            "event started from the Siemens player true 0\n"
            "player3.getControl VolumeControl\n"
            "player3.volume.setLevel 40\n"
            "event volumeChanged from the Siemens player true with a Siemens volume control\n"
            "level 40\n"
            "player3.getControl VolumeControl\n"
            "same control true\n"
            "player3.stop\n"
            "player3.start\n"
            "Siemens MediaException unsupported video/mpeg\n");
}

TEST_F(SiemensBehaviour, MessagesGoThroughWma) {
  // Sent as the number of parts WMA needs; a failure to connect, or a refusal, is an IOException.
  EXPECT_EQ(Section("messages"),
            "Connector.open sms://12345\n"
            "sms1.newMessage text\n"
            "sms1.send hello\n"
            "sms1.close\n"
            "sent 2\n"
            "Connector.open sms://+4912\n"
            "sms2.newMessage binary\n"
            "sms2.send [7, 8]\n"
            "sms2.close\n"
            "sent 2\n"
            "Connector.open sms://000\n"
            "IOException no network\n"
            "Connector.open sms://999\n"
            "IOException not allowed\n");
}

TEST_F(SiemensBehaviour, UiImagesAreMidpImages) {
  // Mirrors are MIDP transforms 2 (mirror) and 1 (mirror, turned half round); bitmaps are black
  // on white; 8-bit colour is RRRGGGBB, 16-bit RRRRRGGGGGGBBBBB with the low byte first.
  EXPECT_EQ(Section("images"),
            "Image.createImage 6 4 -> image7\n"
            "Image.createImage image7 0 0 6 4 2 -> image8\n"
            "Image.createImage image7 0 0 6 4 1 -> image9\n"
            "Image.createImage /pic.png -> image10\n"
            "Image.createRGBImage [ff000000 ffffffff ffffffff ff000000] 2 2 true -> image11\n"
            "Image.createRGBImage [ffe00000 ff0000c0] 2 1 false -> image12\n"
            "Image.createRGBImage [ff0000f8 fff80000] 2 1 false -> image13\n");
}

}  // namespace
}  // namespace korvel
