// The MMAPI content type of a clip, from its name or its first bytes; null lets MMAPI decide.
package mmpp.media;

final class MediaType {
  private MediaType() {}

  static String ofName(String name) {
    String lower = name.toLowerCase();
    if (lower.endsWith(".mmf")) return "application/vnd.smaf";
    if (lower.endsWith(".mid") || lower.endsWith(".midi")) return "audio/midi";
    if (lower.endsWith(".wav")) return "audio/x-wav";
    if (lower.endsWith(".mp3")) return "audio/mpeg";
    if (lower.endsWith(".amr")) return "audio/amr";
    return null;
  }

  static String ofData(byte[] data, int offset, int length) {
    if (starts(data, offset, length, "MMMD")) return "application/vnd.smaf";
    if (starts(data, offset, length, "MThd")) return "audio/midi";
    if (starts(data, offset, length, "RIFF")) return "audio/x-wav";
    if (starts(data, offset, length, "ID3")) return "audio/mpeg";
    if (starts(data, offset, length, "#!AMR")) return "audio/amr";
    return null;
  }

  private static boolean starts(byte[] data, int offset, int length, String magic) {
    int n = magic.length();
    if (data == null || offset < 0 || length < n || offset + n > data.length) return false;
    for (int i = 0; i < n; i++) {
      if (data[offset + i] != magic.charAt(i)) return false;
    }
    return true;
  }
}
