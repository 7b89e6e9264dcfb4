// The catalogue of what the adaptation puts into a game, and writing it.
#include "pipeline/InjectedClasses.h"

#include "pipeline/HandsetApi.h"
#include "pipeline/classfile/ClassModel.h"
#include "platform/FileError.h"
#include "platform/Files.h"
#include "store/Stream.h"

namespace korvel {

namespace {

// KeyMap as the program carries it holds these values where the codes go: the handset's seven,
// then the game's.
constexpr std::int32_t kFirstKeyPlaceholder = 0x4B590000;
// One placeholder per layout key on each side: the handset's codes first, then the game's.
constexpr std::size_t kKeyCodeCount = 2 * kLayoutKeyCount;
// The opcode of sipush. Its two following bytes are the 16-bit value pushed, which is where the
// canvas width and height are patched and read.
constexpr std::uint8_t kSipush = 0x11;

using KeySlots = std::array<std::uint16_t, kKeyCodeCount>;  // pool indexes of the codes

// The pool indexes of the carried key map's placeholders, in code order.
KeySlots KeyPlaceholders(const ClassOutline& outline) {
  // Filled by each constant's distance from the first placeholder, not by pool order. So slots[i]
  // is the pool index of code i wherever that constant sits in the pool.
  KeySlots slots{};
  std::size_t found = 0;
  for (std::size_t index = 1; index < outline.Pool().size(); ++index) {
    if (outline.Pool()[index].tag != ConstantTag::kInteger) continue;
    // Done in 64 bits so an Integer below the base gives a negative slot instead of wrapping. For
    // example, 0 is skipped, while base + 3 lands in slot 3.
    const std::int64_t slot =
        static_cast<std::int64_t>(outline.Integer(static_cast<std::uint16_t>(index))) -
        kFirstKeyPlaceholder;
    if (slot < 0 || slot >= static_cast<std::int64_t>(kKeyCodeCount)) continue;
    slots[static_cast<std::size_t>(slot)] = static_cast<std::uint16_t>(index);
    ++found;
  }
  // Any count other than one hit per code rejects the class as lacking its placeholders.
  if (found != kKeyCodeCount) throw ClassFormatError("the carried KeyMap lacks its placeholders");
  return slots;
}

// Where the constant a method "int NAME()" returns sits: its first instruction's sipush operand.
std::size_t ReturnedConstant(const ClassOutline& outline, std::string_view name) {
  // The method must match both the name and the "()I" descriptor, and its code must begin with
  // sipush. The result is the offset of the operand within the whole class, so callers patch or
  // read it in place.
  for (const MethodOutline& method : outline.Methods()) {
    if (outline.Utf8(method.name) != name || outline.Utf8(method.descriptor) != "()I") continue;
    const std::string_view bytes = outline.Bytes();
    // At least three code bytes keep both operand bytes inside the method's code.
    if (method.code_length >= 3 &&
        static_cast<std::uint8_t>(bytes[method.code_offset]) == kSipush) {
      return method.code_offset + 1;
    }
  }
  throw ClassFormatError("the class returns no size from " + std::string(name));
}

// Writes the low `width` bytes of `value`, most significant first, as class files store numbers.
// For example, 240 with width 2 writes 0x00 0xF0.
void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
  for (std::size_t b = 0; b < width; ++b) {
    bytes[at + b] = static_cast<char>(value >> (8 * (width - 1 - b)) & 0xFF);
  }
}

// Reads `width` bytes most significant first as an unsigned value. For example, 0x01 0x40 gives
// 320.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t b = 0; b < width; ++b)
    value = value << 8 | static_cast<unsigned char>(bytes[at + b]);
  return value;
}

// Overwrites bytes in place without changing the length. That keeps the pool and code offsets
// taken from the outline valid across every write.
void Configure(std::string& bytes, Configuration configuration, const CanvasSize& size,
               const KeyMapCodes& codes) {
  if (configuration == Configuration::kNone) return;
  const ClassOutline outline(bytes);
  if (configuration == Configuration::kCanvasSize) {
    const std::size_t width = ReturnedConstant(outline, "getWidth");
    const std::size_t height = ReturnedConstant(outline, "getHeight");
    // Only the low 16 bits of each size go into the sipush operand. A 240x320 canvas writes 0x00F0
    // and 0x0140.
    PutBigEndian(bytes, width, static_cast<std::uint32_t>(size.width), 2);
    PutBigEndian(bytes, height, static_cast<std::uint32_t>(size.height), 2);
    return;
  }
  const KeySlots slots = KeyPlaceholders(outline);
  for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
    // Codes 0 to kLayoutKeyCount-1 come from the handset and the rest from the game, matching the
    // placeholders' order.
    const int code = i < kLayoutKeyCount ? codes.handset[i] : codes.game[i - kLayoutKeyCount];
    // An Integer pool entry is one tag byte followed by its four value bytes, hence the offset +
    // 1.
    PutBigEndian(bytes, outline.Pool()[slots[i]].offset + 1, static_cast<std::uint32_t>(code), 4);
  }
}

}  // namespace

std::string SizeText(const CanvasSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A key class is ruled out first unless the game is on the key canvases; otherwise the row's
// NeededBy decides. For example, KeyMap is written for a game using only the game canvas only when
// keys is also set.
bool Needed(const InjectedClass& cls, const InjectedUse& use) {
  if (cls.keys && !use.keys) return false;
  switch (cls.needed_by) {
    case NeededBy::kCanvas:
      return use.canvas;
    case NeededBy::kGameCanvas:
      return use.game_canvas;
    case NeededBy::kAnyCanvas:
      return use.canvas || use.game_canvas;
    case NeededBy::kStandIns:
      return use.display;
  }
  return false;
}

bool IsInjectedClass(std::string_view name) {
  for (const InjectedClass& cls : kInjectedClasses) {
    if (cls.name == name) return true;
  }
  return false;
}

// For a prefix such as "a/b/", PackageOf cuts only the final slash and gives "a.b".
std::string DottedPackage(const StandInPackage& package) {
  return PackageOf(package.prefix);  // the prefix ends with its "/"
}

// Serializes the whole stored item into memory and returns those bytes.
std::string StoredItemBytes(const TmxStorage& store, std::string_view item) {
  TmxStoredItem* stored = store.ItemByName(item);
  if (!stored) {
    throw StoreError("The program's store holds no item \"" + std::string(item) + "\"");
  }
  MemoryStream out;
  stored->SaveToStream(&out);
  return out.Bytes();
}

std::string ConfiguredClass(const TmxStorage& store, const InjectedClass& cls,
                            const CanvasSize& size, const KeyMapCodes& codes) {
  std::string bytes = StoredItemBytes(store, cls.item);
  Configure(bytes, cls.configuration, size, codes);
  return bytes;
}

// Visits each catalogue row. A needed class is written afresh on every call. An unneeded one is
// deleted only with remove_leftovers, and its folder removal is tried only when that delete
// reports success.
void WriteInjectedClasses(const TmxStorage& store, const std::string& work_dir,
                          const InjectedUse& use, const CanvasSize& size, const KeyMapCodes& codes,
                          bool remove_leftovers) {
  for (const InjectedClass& cls : kInjectedClasses) {
    if (Needed(cls, use)) {
      WriteClassFile(work_dir, cls.path, ConfiguredClass(store, cls, size, codes));
    } else if (remove_leftovers) {
      const std::string path = platform::JoinPath(work_dir, cls.path);
      if (platform::DeleteFile(path)) platform::RemoveDirectory(platform::FolderPart(path));
    }
  }
}

// Only a class whose own name FindInjectedCanvas accepts is read. A parse error, or getters that
// do not start with sipush, gives nothing instead of raising.
std::optional<CanvasSize> CanvasSizeOf(std::string_view bytes) {
  try {
    const ClassOutline outline(bytes);
    if (!FindInjectedCanvas(outline.ClassName(outline.ThisClass()))) return std::nullopt;
    return CanvasSize{
        static_cast<int>(BigEndian(bytes, ReturnedConstant(outline, "getWidth"), 2)),
        static_cast<int>(BigEndian(bytes, ReturnedConstant(outline, "getHeight"), 2))};
  } catch (const ClassFormatError&) {
    return std::nullopt;
  }
}

// Relies on a configured key map differing from the carried one only in the four value bytes of
// each placeholder, so the carried pool indexes locate the codes in `bytes`. A missing store item
// or a malformed carried class still raises; only a malformed `bytes` gives nothing.
std::optional<KeyMapCodes> KeyMapCodesOf(const TmxStorage& store, std::string_view bytes) {
  const std::string carried = StoredItemBytes(store, kKeyMapClass.item);
  // A different length cannot be the carried class with only its codes changed.
  if (bytes.size() != carried.size()) return std::nullopt;
  const KeySlots slots = KeyPlaceholders(ClassOutline(carried));
  try {
    const ClassOutline outline(bytes);
    KeyMapCodes codes;
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
      (i < kLayoutKeyCount ? codes.handset[i] : codes.game[i - kLayoutKeyCount]) =
          outline.Integer(slots[i]);
    }
    return codes;
  } catch (const ClassFormatError&) {
    return std::nullopt;
  }
}

// The folders are made before the file is opened. The delete's result is ignored, so a path with
// no older copy is not an error.
std::string WriteClassFile(const std::string& work_dir, std::string_view path,
                           std::string_view bytes) {
  const std::string class_file = MakeClassFolders(work_dir, path);
  // A game adapted before carries an older copy.
  platform::DeleteFile(class_file);
  platform::BinaryFile file(class_file, platform::BinaryFile::Mode::kCreate);
  file.WriteAt(0, bytes);
  file.Close();
  return class_file;
}

// Each part before a slash becomes a folder under the previous one, and the part after the last
// slash is the file name. For example, "a/b/C.class" makes work_dir/a and work_dir/a/b and returns
// work_dir/a/b/C.class; a path with no slash makes no folder.
std::string MakeClassFolders(const std::string& work_dir, std::string_view path) {
  // The package folders, one at a time.
  std::string folder = work_dir;
  std::string_view rest = path;
  for (std::size_t slash; (slash = rest.find('/')) != std::string_view::npos;
       rest.remove_prefix(slash + 1)) {
    folder = platform::JoinPath(folder, std::string(rest.substr(0, slash)));
    if (!platform::DirectoryExists(folder)) platform::CreateDirectory(folder);
  }
  return platform::JoinPath(folder, std::string(rest));
}

}  // namespace korvel
