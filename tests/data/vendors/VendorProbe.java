// Calls the Samsung, LG, Motorola and the newer Nokia stand-ins and prints, case by case after a
// "== name" line, what each returned and the MIDP, MMAPI and WMA calls it made. With the argument
// "nowma" it runs on a handset without WMA and tries only the short messages.
import com.motorola.funlight.FunLight;
import com.motorola.funlight.Region;
import com.motorola.multimedia.Lighting;
import com.motorola.multimedia.Vibrator;
import com.nokia.mid.ui.KeyboardVisibilityListener;
import com.nokia.mid.ui.TactileFeedback;
import com.nokia.mid.ui.VirtualKeyboard;
import com.quillmoss.fullscreen.CurrentDisplay;
import com.samsung.util.AudioClip;
import com.samsung.util.LCDLight;
import com.samsung.util.SM;
import com.samsung.util.SMS;
import com.samsung.util.Vibration;
import java.util.Arrays;
import javax.microedition.media.Manager;
import javax.microedition.midlet.MIDlet;
import mmpp.media.MediaPlayer;
import record.Log;

public class VendorProbe {
  static void print(String line) {
    Log.line(line);
  }

  static void begin(String name) {
    print("== " + name);
  }

  static void send(SM message) {
    try {
      SMS.send(message);
      print("sent");
    } catch (Exception e) {
      print(e.getClass().getName() + " " + e.getMessage());
    }
  }

  public static void main(String[] args) {
    if (args.length > 0) {
      begin("sms without wma");
      print("supported " + SMS.isSupported());
      send(new SM("5551234", null, "hello"));
    } else {
      beforeDisplay();
      CurrentDisplay.getDisplay(new MIDlet() {});
      samsung();
      lg();
      motorola();
      nokia();
    }
    System.out.print(Log.text);
  }

  static void beforeDisplay() {
    begin("before display");
    LCDLight.on(100);
    Vibration.start(100, 1);
    Lighting.backlightOn();
    Vibrator.vibrateFor(5);
    print("region " + FunLight.getRegion(FunLight.DISPLAY).setColor(FunLight.WHITE));
  }

  static void samsung() {
    begin("samsung light and vibration");
    print("supported " + LCDLight.isSupported() + " " + Vibration.isSupported());
    LCDLight.on(500);
    LCDLight.off();
    Vibration.start(300, 5);
    Vibration.start(-1, 1);
    Vibration.stop();

    begin("samsung clip");
    AudioClip clip = new AudioClip(AudioClip.TYPE_MMF, "--MMMDclip--".getBytes(), 2, 8);
    clip.play(0, 3);
    clip.play(2, 9);  // while playing: from the start again
    clip.pause();
    clip.resume();
    clip.stop();
    clip.resume();  // not paused: stays stopped
    print("supported " + AudioClip.isSupported());

    begin("samsung clip from the jar");
    try {
      new AudioClip(AudioClip.TYPE_MIDI, "snd/tune.mid").play(1, 0);
      new AudioClip(AudioClip.TYPE_MIDI, "/snd/none.mid");
    } catch (Exception e) {
      print(e.getClass().getName() + " " + e.getMessage());
    }
    Manager.refuse = true;
    AudioClip refused = new AudioClip(7, "?".getBytes(), 0, 1);
    Manager.refuse = false;
    refused.play(1, 5);
    refused.pause();
    refused.resume();
    refused.stop();

    begin("samsung sms");
    print("supported " + SMS.isSupported());
    SM message = new SM("5551234", "+7812", "hello");
    send(message);
    message.setDestAddress("fail");
    message.setCallbackAddress("+1");
    message.setData(null);
    print(message.getDestAddress() + " " + message.getCallbackAddress() + " " + message.getData());
    send(message);
    send(new SM("deny", "", "x"));
    send(new SM());
    send(null);
  }

  static void lg() {
    begin("lg player");
    MediaPlayer player = new MediaPlayer();
    player.start();  // nothing to play yet
    print("volume " + player.getVolumeLevel());
    player.setMediaSource("..MThd-song..".getBytes(), 2, 9);
    player.setVolumeLevel(2);  // kept for the start
    player.setPlayBackLoop(true);
    player.start();
    print("volume " + player.getVolumeLevel());
    player.pause();
    player.resume();
    player.setVolumeLevel(9);
    player.stop();
    player.setPlayBackLoop(false);
    player.setMediaLocation("/snd/tune.mid");
    player.start();
    player.setMediaLocation("http://host/a.mp3");
    player.setMediaSource("#!AMR".getBytes(), 0, 5);
    player.setMediaSource("zz".getBytes(), 0, 2);
    print("volume " + player.getVolumeLevel());
  }

  static void motorola() {
    begin("motorola fun lights");
    print("ids " + Arrays.toString(FunLight.getRegionsIDs()));
    Region display = FunLight.getRegion(FunLight.DISPLAY);
    print("set " + display.setColor(0x123456) + " colour " + Integer.toHexString(display.getColor()));
    display.setColor(FunLight.BLACK);
    Region keypad = FunLight.getRegion(FunLight.KEYPAD);
    keypad.setColor((byte) 0x80, (byte) 1, (byte) 2);
    print("keypad " + keypad.getID() + " " + Integer.toHexString(keypad.getColor()) + " control "
        + keypad.getControl());
    keypad.releaseControl();
    print("all " + FunLight.setColor(FunLight.RED) + " display "
        + Integer.toHexString(display.getColor()) + " keypad "
        + Integer.toHexString(keypad.getColor()));
    Region[] regions = FunLight.getRegions();
    regions[0] = null;
    print("regions " + FunLight.getRegions().length + " " + (FunLight.getRegions()[0] == display)
        + " none " + FunLight.getRegion(0) + " " + FunLight.getRegion(5));

    begin("motorola lighting and vibrator");
    Lighting.backlightOn();
    Lighting.backlightOff();
    Vibrator.vibrateFor(200);
    Vibrator.vibratePeriodicaly(300);
    Vibrator.vibratePeriodicaly(400, 100);
    Vibrator.setVibrateTone(2);
    Vibrator.vibrateOn();
    Vibrator.vibrateOff();
  }

  static void nokia() {
    begin("nokia touch and keyboard");
    TactileFeedback feedback = new TactileFeedback();
    feedback.directFeedback(TactileFeedback.FEEDBACK_STYLE_BASIC);
    feedback.registerFeedbackArea(new Object(), 1, 0, 0, 10, 10, 2);
    feedback.moveFeedbackAreaToFirstPriority(null, 1);
    feedback.unregisterFeedbackArea(null, 1);
    feedback.removeFeedbackForComponent(null);
    VirtualKeyboard.hideOpenKeypadCommand(true);
    VirtualKeyboard.suppressSizeChanged(true);
    VirtualKeyboard.setVisibilityListener(new KeyboardVisibilityListener() {
      public void showNotify(int category) {
        print("shown");
      }

      public void hideNotify(int category) {
        print("hidden");
      }
    });
    print("touch " + feedback.isTouchFeedbackSupported() + " keyboard " + VirtualKeyboard.isVisible()
        + " " + VirtualKeyboard.getXPosition() + " " + VirtualKeyboard.getYPosition() + " "
        + VirtualKeyboard.getWidth() + " " + VirtualKeyboard.getHeight());
  }
}
