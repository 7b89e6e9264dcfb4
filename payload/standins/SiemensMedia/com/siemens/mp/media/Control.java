// A Siemens media control, as MMAPI's.
package com.siemens.mp.media;

public interface Control {}
