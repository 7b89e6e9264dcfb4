// Siemens melody composer on the Virel: notes become an MMAPI tone sequence (ToneControl), which
// Melody plays on the tone device. Repeats are written out note by note.
package com.siemens.mp.game;

public class MelodyComposer {
  // Five octaves of semitones in German note names (H is B); TONE_C0 plays as MIDI note 48.
  public static final int TONE_C0 = 0, TONE_CIS0 = 1, TONE_D0 = 2, TONE_DIS0 = 3;
  public static final int TONE_E0 = 4, TONE_F0 = 5, TONE_FIS0 = 6, TONE_G0 = 7;
  public static final int TONE_GIS0 = 8, TONE_A0 = 9, TONE_AIS0 = 10, TONE_H0 = 11;
  public static final int TONE_C1 = 12, TONE_CIS1 = 13, TONE_D1 = 14, TONE_DIS1 = 15;
  public static final int TONE_E1 = 16, TONE_F1 = 17, TONE_FIS1 = 18, TONE_G1 = 19;
  public static final int TONE_GIS1 = 20, TONE_A1 = 21, TONE_AIS1 = 22, TONE_H1 = 23;
  public static final int TONE_C2 = 24, TONE_CIS2 = 25, TONE_D2 = 26, TONE_DIS2 = 27;
  public static final int TONE_E2 = 28, TONE_F2 = 29, TONE_FIS2 = 30, TONE_G2 = 31;
  public static final int TONE_GIS2 = 32, TONE_A2 = 33, TONE_AIS2 = 34, TONE_H2 = 35;
  public static final int TONE_C3 = 36, TONE_CIS3 = 37, TONE_D3 = 38, TONE_DIS3 = 39;
  public static final int TONE_E3 = 40, TONE_F3 = 41, TONE_FIS3 = 42, TONE_G3 = 43;
  public static final int TONE_GIS3 = 44, TONE_A3 = 45, TONE_AIS3 = 46, TONE_H3 = 47;
  public static final int TONE_C4 = 48, TONE_CIS4 = 49, TONE_D4 = 50, TONE_DIS4 = 51;
  public static final int TONE_E4 = 52, TONE_F4 = 53, TONE_FIS4 = 54, TONE_G4 = 55;
  public static final int TONE_GIS4 = 56, TONE_A4 = 57, TONE_AIS4 = 58, TONE_H4 = 59;
  public static final int TONE_PAUSE = 60, TONE_REPEAT = 61, TONE_MARK = 62, TONE_STOP = 63;
  public static final int TONE_REPEV = 64, TONE_REPON = 65;

  public static final int TONELENGTH_1_1 = 0, TONELENGTH_1_2 = 1, TONELENGTH_1_4 = 2;
  public static final int TONELENGTH_1_8 = 3, TONELENGTH_1_16 = 4, TONELENGTH_1_32 = 5;
  public static final int TONELENGTH_1_64 = 6, TONELENGTH_DOTTED_1_1 = 7;
  public static final int TONELENGTH_DOTTED_1_2 = 8, TONELENGTH_DOTTED_1_4 = 9;
  public static final int TONELENGTH_DOTTED_1_8 = 10, TONELENGTH_DOTTED_1_16 = 11;
  public static final int TONELENGTH_DOTTED_1_32 = 12, TONELENGTH_DOTTED_1_64 = 13;

  private static final int MAX_NOTES = 256;
  private static final int BASE_NOTE = 48;
  private static final byte SILENCE = -1;

  private final byte[] notes = new byte[2 * MAX_NOTES];  // pairs: MMAPI note, 1/64 notes
  private int count;
  private int mark;
  private boolean stopped;
  private boolean forever;
  private int bpm = 120;

  public MelodyComposer() {}

  // tones: pairs of note and length.
  public MelodyComposer(int[] tones, int bpm) throws Exception {
    setBPM(bpm);
    for (int i = 0; i + 1 < tones.length; i += 2) appendNote(tones[i], tones[i + 1]);
  }

  public void setBPM(int bpm) throws Exception {
    // The tone sequence holds the tempo in steps of 4 from 20 to 508 beats a minute.
    this.bpm = bpm < 20 ? 20 : bpm > 508 ? 508 : bpm;
  }

  public void appendNote(int note, int length) throws Exception {
    if (stopped) return;
    if (note == TONE_MARK) {
      mark = count;
    } else if (note == TONE_REPEAT) {
      repeat(length);
    } else if (note == TONE_REPEV || note == TONE_REPON) {
      forever = true;
      stopped = true;
    } else if (note == TONE_STOP) {
      stopped = true;
    } else {
      if (count >= MAX_NOTES) throw new Exception("melody full");
      notes[2 * count] = note == TONE_PAUSE || note < 0 || note > TONE_H4 ? SILENCE
                                                                          : (byte) (BASE_NOTE + note);
      notes[2 * count + 1] = (byte) duration(length);
      count++;
    }
  }

  // The notes since the mark played times more (as far as there is room).
  private void repeat(int times) {
    int from = mark;
    int to = count;
    for (int t = 0; t < times; t++) {
      for (int i = from; i < to && count < MAX_NOTES; i++, count++) {
        notes[2 * count] = notes[2 * i];
        notes[2 * count + 1] = notes[2 * i + 1];
      }
    }
  }

  // In 1/64 notes, the tone sequence's default resolution; dotted lengths half as long again.
  private static int duration(int length) {
    int plain = 64 >> ((length < 0 ? 0 : length) % 7);
    return length >= TONELENGTH_DOTTED_1_1 && length <= TONELENGTH_DOTTED_1_64 ? plain * 3 / 2 : plain;
  }

  public Melody getMelody() {
    byte[] sequence = new byte[4 + 2 * count];
    sequence[0] = -2;  // ToneControl.VERSION
    sequence[1] = 1;
    sequence[2] = -3;  // ToneControl.TEMPO, in beats a minute / 4
    sequence[3] = (byte) (bpm / 4);
    System.arraycopy(notes, 0, sequence, 4, 2 * count);
    return new Melody(sequence, forever);
  }

  public int length() {
    return count;
  }

  public static int maxLength() {
    return MAX_NOTES;
  }

  public void resetMelody() {
    count = 0;
    mark = 0;
    stopped = false;
    forever = false;
  }
}
