// The Siemens base class of objects held in the phone's own memory; on the Virel there is none,
// and nothing is held outside the Java heap.
package com.siemens.mp.misc;

public class NativeMem {
  protected NativeMem() {}
}
