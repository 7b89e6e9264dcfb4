// Stand-in: the type and its place in the hierarchy, for compiling and linking.
package javax.microedition.media;

public interface Controllable {
  Control getControl(String controlType);

  Control[] getControls();
}
