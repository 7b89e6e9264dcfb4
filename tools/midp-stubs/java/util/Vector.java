// Compile-time stand-in for the CLDC vector.
package java.util;

public class Vector {
  public Vector() {}

  public int size() {
    return 0;
  }

  public Object elementAt(int index) {
    return null;
  }

  public int indexOf(Object elem) {
    return 0;
  }

  public void addElement(Object obj) {}

  public void insertElementAt(Object obj, int index) {}

  public boolean removeElement(Object obj) {
    return false;
  }

  public void removeElementAt(int index) {}
}
