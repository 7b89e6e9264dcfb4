// Reading a compiled Java class.
#include "pipeline/classfile/ClassModel.h"

#include <string>

namespace korvel {

namespace {

// The four bytes every class file starts with, per the JVM class file format.
constexpr std::uint32_t kMagic = 0xCAFEBABE;

}  // namespace

// Reads big-endian numbers from the front of the bytes; never past their end.
class ClassOutline::Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  std::size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  void Skip(std::size_t count, const char* what) {
    // The count is compared with what remains, not pos_+count, so a huge length such as a u4 of
    // 0xFFFFFFFF cannot wrap. pos_ never exceeds the size.
    if (count > bytes_.size() - pos_) {
      throw ClassFormatError(std::string("the class file ends inside ") + what);
    }
    pos_ += count;
  }
  // Big-endian, at most four bytes: each byte shifts the value left by 8. Bytes 01 02 give 0x0102
  // = 258.
  std::uint32_t Number(std::size_t width, const char* what) {
    const std::size_t at = pos_;
    // Skip checks the width against the end before any byte is read, and `at` keeps the start to
    // read from.
    Skip(width, what);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value = value << 8 | static_cast<unsigned char>(bytes_[at + i]);
    }
    return value;
  }
  std::uint8_t U1(const char* what) { return static_cast<std::uint8_t>(Number(1, what)); }
  std::uint16_t U2(const char* what) { return static_cast<std::uint16_t>(Number(2, what)); }
  std::uint32_t U4(const char* what) { return Number(4, what); }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

namespace {

using Reader = ClassOutline::Reader;

// How many bytes follow the tag of a constant; 0 for a tag no class file may carry.
std::size_t ConstantBodySize(ConstantTag tag) {
  // Body sizes after the one-byte tag follow the JVM format. Utf8 is variable-length and is
  // handled by the caller before this.
  switch (tag) {
    case ConstantTag::kClass:
    case ConstantTag::kString:
    case ConstantTag::kMethodType:
    case ConstantTag::kModule:
    case ConstantTag::kPackage:
      return 2;
    case ConstantTag::kMethodHandle:
      return 3;
    case ConstantTag::kInteger:
    case ConstantTag::kFloat:
    case ConstantTag::kFieldref:
    case ConstantTag::kMethodref:
    case ConstantTag::kInterfaceMethodref:
    case ConstantTag::kNameAndType:
    case ConstantTag::kDynamic:
    case ConstantTag::kInvokeDynamic:
      return 4;
    case ConstantTag::kLong:
    case ConstantTag::kDouble:
      return 8;
    default:
      return 0;
  }
}

// Fields and methods share one layout: flags, name, descriptor, attributes.
void SkipAttributes(Reader& in) {
  // Each attribute is skipped whole by its u4 length, without its content being looked at.
  const std::uint16_t count = in.U2("an attribute count");
  for (std::uint16_t i = 0; i < count; ++i) {
    in.U2("an attribute name");
    in.Skip(in.U4("an attribute length"), "an attribute");
  }
}

std::vector<FieldOutline> ReadFields(Reader& in) {
  const std::uint16_t count = in.U2("the fields");
  // The vector is sized from the count and filled in order. Each field's access flags are read and
  // dropped.
  std::vector<FieldOutline> fields(count);
  for (FieldOutline& field : fields) {
    in.U2("the fields");
    field.name = in.U2("the fields");
    field.descriptor = in.U2("the fields");
    SkipAttributes(in);
  }
  return fields;
}

// A Code attribute's fixed part before the code: max_stack, max_locals, code_length.
constexpr std::size_t kCodeHeaderSize = 8;

}  // namespace

void ClassOutline::ReadMethods(Reader& in) {
  const std::uint16_t count = in.U2("the methods");
  methods_.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    in.U2("the methods");
    MethodOutline method;
    // This is the byte offset in the class of this method's name index, just after its access
    // flags.
    method.name_offset = in.Position();
    method.name = in.U2("the methods");
    method.descriptor = in.U2("the methods");
    const std::uint16_t attributes = in.U2("an attribute count");
    for (std::uint16_t a = 0; a < attributes; ++a) {
      const std::uint16_t name = in.U2("an attribute name");
      const std::uint32_t length = in.U4("an attribute length");
      const std::size_t start = in.Position();
      // The whole attribute is skipped in the main reader first, so the reader stays in step
      // whatever the attribute holds.
      in.Skip(length, "an attribute");
      // The outline only notes where the code is; what a Code attribute holds is checked by
      // whoever reads the code, so that a class with odd code can still be redirected.
      if (name >= pool_.size() || pool_[name].tag != ConstantTag::kUtf8 || Utf8(name) != "Code" ||
          length < kCodeHeaderSize) {
        continue;
      }
      Reader code(bytes_.substr(start, length));
      // Skips max_stack and max_locals, two bytes each.
      code.Skip(4, "a Code attribute");
      const std::uint32_t code_length = code.U4("a Code attribute");
      // A code_length that overruns its attribute leaves code_offset at 0, as for a method without
      // code. With several Code attributes, the last valid one wins.
      if (code_length > length - kCodeHeaderSize) continue;
      // The offset is absolute within the class bytes and always past the header, so 0 can mean no
      // code.
      method.code_offset = start + kCodeHeaderSize;
      method.code_length = code_length;
    }
    methods_.push_back(method);
  }
}

ClassOutline::ClassOutline(std::string_view bytes) : bytes_(bytes) {
  Reader in(bytes);
  if (in.U4("the magic number") != kMagic) throw ClassFormatError("not a class file");
  in.Skip(4, "the version");

  const std::uint16_t count = in.U2("the constant pool count");
  // The count includes the unusable entry 0, which keeps its default value; entries run from 1 to
  // count-1.
  if (count == 0) throw ClassFormatError("the constant pool count is 0");
  pool_.resize(count);
  for (std::uint16_t index = 1; index < count; ++index) {
    const std::size_t offset = in.Position();
    const auto tag = static_cast<ConstantTag>(in.U1("the constant pool"));
    // `offset` is the tag's position, so an entry's body starts at offset+1, which is what
    // IndexIn(entry, 1) reads.
    pool_[index] = {tag, offset};
    if (tag == ConstantTag::kUtf8) {
      // A Utf8 entry is a u2 length followed by that many bytes, which are not checked as modified
      // UTF-8.
      in.Skip(in.U2("the constant pool"), "the constant pool");
      continue;
    }
    const std::size_t size = ConstantBodySize(tag);
    if (size == 0) {
      throw ClassFormatError("unknown constant pool tag " + std::to_string(static_cast<int>(tag)) +
                             " at entry " + std::to_string(index));
    }
    in.Skip(size, "the constant pool");
    if (tag == ConstantTag::kLong || tag == ConstantTag::kDouble) {
      // A long or double takes two slots, and the second keeps its default entry. With count 5 and
      // a long at index 4, index becomes 5 == count and the class is refused.
      if (++index == count) throw ClassFormatError("a long constant overruns the pool");
    }
  }
  pool_end_ = in.Position();

  in.U2("the access flags");
  this_class_ = in.U2("the class index");
  super_class_ = in.U2("the super class index");
  // The names are resolved only to check them, so a bad class or super-class entry throws here at
  // construction.
  ClassName(this_class_);
  if (super_class_ != 0) ClassName(super_class_);
  interfaces_.resize(in.U2("the interface count"));
  for (std::uint16_t& index : interfaces_) index = in.U2("the interfaces");
  fields_ = ReadFields(in);
  ReadMethods(in);
  SkipAttributes(in);
  if (!in.AtEnd()) throw ClassFormatError("bytes follow the last attribute");
}

const Constant& ClassOutline::Entry(std::uint16_t index, ConstantTag tag) const {
  // Index 0 and the second slot of a long or double fail this check, since neither carries a real
  // tag.
  if (index == 0 || index >= pool_.size() || pool_[index].tag != tag) {
    throw ClassFormatError("constant pool entry " + std::to_string(index) +
                           " is missing or of the wrong kind");
  }
  return pool_[index];
}

// No bounds check is made here.
std::uint16_t ClassOutline::IndexIn(const Constant& entry, std::size_t at) const {
  // Every entry's body was checked to lie within the bytes when the pool was read.
  const std::size_t pos = entry.offset + at;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[pos]) << 8 |
                                    static_cast<unsigned char>(bytes_[pos + 1]));
}

std::string_view ClassOutline::Utf8(std::uint16_t index) const {
  const Constant& entry = Entry(index, ConstantTag::kUtf8);
  // A Utf8 entry has its tag at offset, its length at offset+1 and its bytes from offset+3.
  return bytes_.substr(entry.offset + 3, IndexIn(entry, 1));
}

std::int32_t ClassOutline::Integer(std::uint16_t index) const {
  const Constant& entry = Entry(index, ConstantTag::kInteger);
  // The four body bytes are read as a high u2 then a low u2. Bytes 00 01 00 02 give 0x00010002 =
  // 65538.
  const std::uint32_t value =
      static_cast<std::uint32_t>(IndexIn(entry, 1)) << 16 | IndexIn(entry, 3);
  return static_cast<std::int32_t>(value);
}

std::string_view ClassOutline::ClassName(std::uint16_t index) const {
  return Utf8(IndexIn(Entry(index, ConstantTag::kClass), 1));
}

MemberRef ClassOutline::Reference(std::uint16_t index) const {
  // An out-of-range index is treated as kUnusable, so it fails the tag test below instead of
  // indexing past the pool.
  const ConstantTag tag = index < pool_.size() ? pool_[index].tag : ConstantTag::kUnusable;
  if (tag != ConstantTag::kMethodref && tag != ConstantTag::kInterfaceMethodref &&
      tag != ConstantTag::kFieldref) {
    throw ClassFormatError("constant pool entry " + std::to_string(index) + " names no member");
  }
  const Constant& entry = pool_[index];
  MemberRef ref;
  // A member reference's body holds the class index, then the name-and-type index.
  ref.class_index = IndexIn(entry, 1);
  ref.name_and_type = IndexIn(entry, 3);
  ref.owner = ClassName(ref.class_index);
  const Constant& name_and_type = Entry(ref.name_and_type, ConstantTag::kNameAndType);
  ref.name = Utf8(IndexIn(name_and_type, 1));
  // A NameAndType body holds the name index, then the descriptor index.
  ref.descriptor_index = IndexIn(name_and_type, 3);
  ref.descriptor = Utf8(ref.descriptor_index);
  return ref;
}

}  // namespace korvel
