// Something Siemens media controls are asked of, as in MMAPI.
package com.siemens.mp.media;

public interface Controllable {
  Control getControl(String controlType);

  Control[] getControls();
}
