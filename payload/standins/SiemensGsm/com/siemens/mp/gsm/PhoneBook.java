// The Siemens phone book on the Virel: MIDP gives games no phone book, so it holds no numbers.
package com.siemens.mp.gsm;

public class PhoneBook {
  public PhoneBook() {}

  // The last numbers dialled: none.
  public static String[] getMDN() {
    return new String[0];
  }
}
