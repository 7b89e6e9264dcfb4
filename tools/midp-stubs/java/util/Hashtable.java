// Compile-time stand-in for the CLDC hash table.
package java.util;

public class Hashtable {
  public Hashtable() {}

  public Object get(Object key) {
    return null;
  }

  public Object put(Object key, Object value) {
    return null;
  }

  public Object remove(Object key) {
    return null;
  }
}
