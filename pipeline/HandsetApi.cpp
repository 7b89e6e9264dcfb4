// The handset's API as a list of its classes, and the families of APIs it may lack.
#include "pipeline/HandsetApi.h"

#include <algorithm>
#include <array>

namespace korvel {

namespace {

// Every public class and interface of CLDC 1.1, MIDP 2.0, JSR-135 and JSR-120, in name order.
constexpr std::string_view kHandsetClasses[] = {
    "java/io/ByteArrayInputStream",
    "java/io/ByteArrayOutputStream",
    "java/io/DataInput",
    "java/io/DataInputStream",
    "java/io/DataOutput",
    "java/io/DataOutputStream",
    "java/io/EOFException",
    "java/io/IOException",
    "java/io/InputStream",
    "java/io/InputStreamReader",
    "java/io/InterruptedIOException",
    "java/io/OutputStream",
    "java/io/OutputStreamWriter",
    "java/io/PrintStream",
    "java/io/Reader",
    "java/io/UTFDataFormatException",
    "java/io/UnsupportedEncodingException",
    "java/io/Writer",
    "java/lang/ArithmeticException",
    "java/lang/ArrayIndexOutOfBoundsException",
    "java/lang/ArrayStoreException",
    "java/lang/Boolean",
    "java/lang/Byte",
    "java/lang/Character",
    "java/lang/Class",
    "java/lang/ClassCastException",
    "java/lang/ClassNotFoundException",
    "java/lang/Double",
    "java/lang/Error",
    "java/lang/Exception",
    "java/lang/Float",
    "java/lang/IllegalAccessException",
    "java/lang/IllegalArgumentException",
    "java/lang/IllegalMonitorStateException",
    "java/lang/IllegalStateException",
    "java/lang/IllegalThreadStateException",
    "java/lang/IndexOutOfBoundsException",
    "java/lang/InstantiationException",
    "java/lang/Integer",
    "java/lang/InterruptedException",
    "java/lang/Long",
    "java/lang/Math",
    "java/lang/NegativeArraySizeException",
    "java/lang/NoClassDefFoundError",
    "java/lang/NullPointerException",
    "java/lang/NumberFormatException",
    "java/lang/Object",
    "java/lang/OutOfMemoryError",
    "java/lang/Runnable",
    "java/lang/Runtime",
    "java/lang/RuntimeException",
    "java/lang/SecurityException",
    "java/lang/Short",
    "java/lang/String",
    "java/lang/StringBuffer",
    "java/lang/StringIndexOutOfBoundsException",
    "java/lang/System",
    "java/lang/Thread",
    "java/lang/Throwable",
    "java/lang/VirtualMachineError",
    "java/lang/ref/Reference",
    "java/lang/ref/WeakReference",
    "java/util/Calendar",
    "java/util/Date",
    "java/util/EmptyStackException",
    "java/util/Enumeration",
    "java/util/Hashtable",
    "java/util/NoSuchElementException",
    "java/util/Random",
    "java/util/Stack",
    "java/util/TimeZone",
    "java/util/Timer",
    "java/util/TimerTask",
    "java/util/Vector",
    "javax/microedition/io/CommConnection",
    "javax/microedition/io/Connection",
    "javax/microedition/io/ConnectionNotFoundException",
    "javax/microedition/io/Connector",
    "javax/microedition/io/ContentConnection",
    "javax/microedition/io/Datagram",
    "javax/microedition/io/DatagramConnection",
    "javax/microedition/io/HttpConnection",
    "javax/microedition/io/HttpsConnection",
    "javax/microedition/io/InputConnection",
    "javax/microedition/io/OutputConnection",
    "javax/microedition/io/PushRegistry",
    "javax/microedition/io/SecureConnection",
    "javax/microedition/io/SecurityInfo",
    "javax/microedition/io/ServerSocketConnection",
    "javax/microedition/io/SocketConnection",
    "javax/microedition/io/StreamConnection",
    "javax/microedition/io/StreamConnectionNotifier",
    "javax/microedition/io/UDPDatagramConnection",
    "javax/microedition/lcdui/Alert",
    "javax/microedition/lcdui/AlertType",
    "javax/microedition/lcdui/Canvas",
    "javax/microedition/lcdui/Choice",
    "javax/microedition/lcdui/ChoiceGroup",
    "javax/microedition/lcdui/Command",
    "javax/microedition/lcdui/CommandListener",
    "javax/microedition/lcdui/CustomItem",
    "javax/microedition/lcdui/DateField",
    "javax/microedition/lcdui/Display",
    "javax/microedition/lcdui/Displayable",
    "javax/microedition/lcdui/Font",
    "javax/microedition/lcdui/Form",
    "javax/microedition/lcdui/Gauge",
    "javax/microedition/lcdui/Graphics",
    "javax/microedition/lcdui/Image",
    "javax/microedition/lcdui/ImageItem",
    "javax/microedition/lcdui/Item",
    "javax/microedition/lcdui/ItemCommandListener",
    "javax/microedition/lcdui/ItemStateListener",
    "javax/microedition/lcdui/List",
    "javax/microedition/lcdui/Screen",
    "javax/microedition/lcdui/Spacer",
    "javax/microedition/lcdui/StringItem",
    "javax/microedition/lcdui/TextBox",
    "javax/microedition/lcdui/TextField",
    "javax/microedition/lcdui/Ticker",
    "javax/microedition/lcdui/game/GameCanvas",
    "javax/microedition/lcdui/game/Layer",
    "javax/microedition/lcdui/game/LayerManager",
    "javax/microedition/lcdui/game/Sprite",
    "javax/microedition/lcdui/game/TiledLayer",
    "javax/microedition/media/Control",
    "javax/microedition/media/Controllable",
    "javax/microedition/media/Manager",
    "javax/microedition/media/MediaException",
    "javax/microedition/media/Player",
    "javax/microedition/media/PlayerListener",
    "javax/microedition/media/TimeBase",
    "javax/microedition/media/control/FramePositioningControl",
    "javax/microedition/media/control/GUIControl",
    "javax/microedition/media/control/MIDIControl",
    "javax/microedition/media/control/MetaDataControl",
    "javax/microedition/media/control/PitchControl",
    "javax/microedition/media/control/RateControl",
    "javax/microedition/media/control/RecordControl",
    "javax/microedition/media/control/StopTimeControl",
    "javax/microedition/media/control/TempoControl",
    "javax/microedition/media/control/ToneControl",
    "javax/microedition/media/control/VideoControl",
    "javax/microedition/media/control/VolumeControl",
    "javax/microedition/media/protocol/ContentDescriptor",
    "javax/microedition/media/protocol/DataSource",
    "javax/microedition/media/protocol/SourceStream",
    "javax/microedition/midlet/MIDlet",
    "javax/microedition/midlet/MIDletStateChangeException",
    "javax/microedition/pki/Certificate",
    "javax/microedition/pki/CertificateException",
    "javax/microedition/rms/InvalidRecordIDException",
    "javax/microedition/rms/RecordComparator",
    "javax/microedition/rms/RecordEnumeration",
    "javax/microedition/rms/RecordFilter",
    "javax/microedition/rms/RecordListener",
    "javax/microedition/rms/RecordStore",
    "javax/microedition/rms/RecordStoreException",
    "javax/microedition/rms/RecordStoreFullException",
    "javax/microedition/rms/RecordStoreNotFoundException",
    "javax/microedition/rms/RecordStoreNotOpenException",
    "javax/wireless/messaging/BinaryMessage",
    "javax/wireless/messaging/Message",
    "javax/wireless/messaging/MessageConnection",
    "javax/wireless/messaging/MessageListener",
    "javax/wireless/messaging/TextMessage",
};

// Pairs a method name with its descriptor because IsObjectMethod needs both to match. The three
// wait entries are therefore three separate methods, and "wait" with "(I)V" is not one of them.
struct ObjectMethod {
  std::string_view name;
  std::string_view descriptor;
};
// CLDC's, and the two a class compiled for a desktop may still call on its super class.
constexpr ObjectMethod kObjectMethods[] = {
    {"<init>", "()V"},
    {"clone", "()Ljava/lang/Object;"},
    {"equals", "(Ljava/lang/Object;)Z"},
    {"finalize", "()V"},
    {"getClass", "()Ljava/lang/Class;"},
    {"hashCode", "()I"},
    {"notify", "()V"},
    {"notifyAll", "()V"},
    {"toString", "()Ljava/lang/String;"},
    {"wait", "()V"},
    {"wait", "(J)V"},
    {"wait", "(JI)V"},
};

// A family of APIs: the packages it covers, and its name.
struct ApiFamily {
  // Compared against the package with a dot appended. So "javax.bluetooth." matches
  // "javax.bluetooth" and "javax.bluetooth.l2cap" but not "javax.bluetoothx": the dot stops a
  // sibling package with a longer name from matching.
  std::string_view prefix;  // dotted, with the dot after the package
  // Two rows may share one text: the bluetooth and obex rows both name kApiBluetooth, so
  // MissingApiText lists that family once for either or both.
  TextId text;
};
// FamilyOf takes the first row that matches. No prefix here begins another, so the order of the
// rows does not change which family a package gets.
constexpr ApiFamily kApiFamilies[] = {
    {"javax.microedition.m3g.", TextId::kApi3dGraphics},
    {"com.mascotcapsule.", TextId::kApiMascotCapsule},
    {"javax.bluetooth.", TextId::kApiBluetooth},
    {"javax.obex.", TextId::kApiBluetooth},
    {"javax.microedition.io.file.", TextId::kApiFileAccess},
    {"javax.microedition.sensor.", TextId::kApiSensors},
    {"javax.microedition.location.", TextId::kApiLocation},
    {"javax.microedition.m2g.", TextId::kApiSvg},
    {"javax.microedition.amms.", TextId::kApiAdvancedMultimedia},
};

// Returns null for a package of no listed family. For example, "javax.microedition.io" becomes
// "javax.microedition.io.", which does not start with "javax.microedition.io.file.", so
// ApiFamilyText names it by its own package.
const ApiFamily* FamilyOf(std::string_view package) {
  const std::string dotted = std::string(package) + ".";
  for (const ApiFamily& family : kApiFamilies) {
    if (dotted.starts_with(family.prefix)) return &family;
  }
  return nullptr;
}

}  // namespace

bool IsHandsetClass(std::string_view name) {
  // std::binary_search needs the table in ascending order. This check runs at compile time, so a
  // name added out of place stops the build instead of making lookups miss.
  static_assert(std::is_sorted(std::begin(kHandsetClasses), std::end(kHandsetClasses)));
  // Only exact internal names match. A nested class such as "java/util/Hashtable$Entry", or an
  // array name, is not in the table and gives false.
  return std::binary_search(std::begin(kHandsetClasses), std::end(kHandsetClasses), name);
}

// Scans the twelve entries linearly.
bool IsObjectMethod(std::string_view name, std::string_view descriptor) {
  return std::any_of(std::begin(kObjectMethods), std::end(kObjectMethods),
                     [&](const ObjectMethod& m) { return m.name == name && m.descriptor == descriptor; });
}

// Turns each dotted package into an internal prefix ending in exactly one slash. Both
// "javax.microedition.m3g" and "javax.microedition.m3g." give "javax/microedition/m3g/". That
// final slash keeps "javax/microedition/m3gx/A" from matching.
HandsetApi::HandsetApi(const std::vector<std::string>& packages) {
  // Taken by value so each package can be rewritten here without touching the caller's vector.
  for (std::string package : packages) {
    std::replace(package.begin(), package.end(), '.', '/');
    while (!package.empty() && package.back() == '/') package.pop_back();
    // A package that is empty, or made only of dots, adds no prefix. An empty prefix would make
    // Has accept every class name, since every string starts with "".
    if (!package.empty()) prefixes_.push_back(package + "/");
  }
}

// The built-in table answers first. Otherwise a user package covers its own classes and those of
// every package below it, because the prefix test does not stop at the next slash. For example,
// "javax/microedition/m3g/" accepts "javax/microedition/m3g/util/X".
bool HandsetApi::Has(std::string_view class_name) const {
  if (IsHandsetClass(class_name)) return true;
  return std::any_of(prefixes_.begin(), prefixes_.end(),
                     [&](const std::string& prefix) { return class_name.starts_with(prefix); });
}

// Drops everything from the last slash on, so "javax/microedition/m3g/Node" gives
// "javax.microedition.m3g". A name ending in a slash keeps all but that slash, which DottedPackage
// relies on.
std::string PackageOf(std::string_view class_name) {
  const std::size_t slash = class_name.rfind('/');
  if (slash == std::string_view::npos) return "";
  std::string package(class_name.substr(0, slash));
  std::replace(package.begin(), package.end(), '/', '.');
  return package;
}

// An unlisted package is put into the kApiOfPackage text as its one argument.
std::string ApiFamilyText(const Language& texts, std::string_view package) {
  if (const ApiFamily* family = FamilyOf(package)) return texts[family->text];
  return FormatText(texts[TextId::kApiOfPackage], {std::string(package)});
}

// Turns each package into its family text and keeps only the first of equal texts, in input order.
// So packages of bluetooth and obex followed by m3g give two names.
std::string MissingApiText(const Language& texts, const std::vector<std::string>& packages) {
  std::vector<std::string> names;
  for (const std::string& package : packages) {
    std::string name = ApiFamilyText(texts, package);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // Only an empty package list leaves no names. It gives "" rather than a sentence with an empty
  // list.
  if (names.empty()) return "";
  std::string list = names[0];
  // Joins with ", " except before the last name, which gets the kApiListLast text. Names A, B and
  // C give "A, B" + last + "C"; two names give A + last + B; one name stands alone.
  for (std::size_t i = 1; i < names.size(); ++i) {
    list += (i + 1 == names.size() ? texts[TextId::kApiListLast] : std::string(", ")) + names[i];
  }
  // The joined list is the single argument of the kMissingApi sentence.
  return FormatText(texts[TextId::kMissingApi], {list});
}

}  // namespace korvel
