// The handset check, over the class models of the game's classes in memory.
#include "pipeline/ApiCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "pipeline/InjectedClasses.h"
#include "pipeline/classfile/ClassModel.h"

namespace korvel {

namespace {

// A member's name and descriptor.
using MemberKey = std::pair<std::string_view, std::string_view>;

// What a class provides to a member reference; the views are of the class's bytes.
struct ClassMembers {
  std::string_view super;
  std::vector<std::string_view> interfaces;
  std::vector<MemberKey> members;  // fields and methods, sorted
  bool added = false;              // from a stand-in package
};

ClassMembers MembersOf(const ClassOutline& outline, bool added) {
  ClassMembers members;
  if (outline.SuperClass() != 0) members.super = outline.ClassName(outline.SuperClass());
  for (std::uint16_t index : outline.Interfaces()) {
    members.interfaces.push_back(outline.ClassName(index));
  }
  for (const FieldOutline& field : outline.Fields()) {
    members.members.emplace_back(outline.Utf8(field.name), outline.Utf8(field.descriptor));
  }
  for (const MethodOutline& method : outline.Methods()) {
    members.members.emplace_back(outline.Utf8(method.name), outline.Utf8(method.descriptor));
  }
  std::sort(members.members.begin(), members.members.end());
  members.added = added;
  return members;
}

using ClassMap = std::map<std::string_view, ClassMembers>;

// The class a Class entry stands for: an array's element class, nothing for an array of a
// primitive type.
std::optional<std::string_view> NamedClass(std::string_view name) {
  if (!name.starts_with('[')) return name;
  name.remove_prefix(name.find_first_not_of('['));
  if (name.size() > 2 && name.front() == 'L' && name.back() == ';') {
    return name.substr(1, name.size() - 2);
  }
  return std::nullopt;
}

class Resolver {
 public:
  Resolver(const ClassMap& classes, const HandsetApi& handset)
      : classes_(classes), handset_(handset) {}

  bool ClassKnown(std::string_view name) const {
    return classes_.contains(name) || IsInjectedClass(name) || handset_.Has(name);
  }

  // Walks the class, its super classes and interfaces for the member. When it is not found and
  // the walk passed a class added from a stand-in package, the first such class: the member is
  // the stand-in's to provide. Nothing otherwise.
  std::optional<std::string> LackingStandIn(std::string_view owner, std::string_view name,
                                            std::string_view descriptor) const {
    const MemberKey key{name, descriptor};
    std::vector<std::string_view> pending{owner};
    std::set<std::string_view> seen;
    std::optional<std::string> stand_in;
    while (!pending.empty()) {
      const std::string_view current = pending.back();
      pending.pop_back();
      if (!seen.insert(current).second) continue;
      const auto found = classes_.find(current);
      if (found == classes_.end()) {
        // Every class of the handset's but Object, and ours, provide what they are asked; an
        // unknown class is named already.
        if (current != "java/lang/Object" || IsObjectMethod(name, descriptor)) return std::nullopt;
        continue;
      }
      const ClassMembers& members = found->second;
      if (std::binary_search(members.members.begin(), members.members.end(), key)) {
        return std::nullopt;
      }
      if (members.added && !stand_in) stand_in = current;
      if (!members.super.empty()) pending.push_back(members.super);
      for (std::string_view base : members.interfaces) pending.push_back(base);
    }
    return stand_in;
  }

 private:
  const ClassMap& classes_;
  const HandsetApi& handset_;
};

void CheckReferences(const ClassOutline& outline, const Resolver& resolver,
                     std::set<std::string>& missing) {
  const std::vector<Constant>& pool = outline.Pool();
  for (std::size_t index = 1; index < pool.size(); ++index) {
    const auto at = static_cast<std::uint16_t>(index);
    const ConstantTag tag = pool[index].tag;
    if (tag == ConstantTag::kClass) {
      const std::optional<std::string_view> name = NamedClass(outline.ClassName(at));
      if (name && !resolver.ClassKnown(*name) && !PackageOf(*name).empty()) {
        missing.insert(PackageOf(*name));
      }
    } else if (tag == ConstantTag::kFieldref || tag == ConstantTag::kMethodref ||
               tag == ConstantTag::kInterfaceMethodref) {
      const MemberRef ref = outline.Reference(at);
      if (const auto stand_in = resolver.LackingStandIn(ref.owner, ref.name, ref.descriptor)) {
        missing.insert(PackageOf(*stand_in));
      }
    }
  }
}

}  // namespace

std::vector<std::string> MissingPackages(const std::vector<GameClass>& classes,
                                         const HandsetApi& handset) {
  // What each class provides, then each class's references; the class models are read twice,
  // so that only one is held at a time.
  ClassMap members;
  for (const GameClass& cls : classes) {
    try {
      const ClassOutline outline(cls.bytes);
      members.emplace(outline.ClassName(outline.ThisClass()), MembersOf(outline, cls.added));
    } catch (const ClassFormatError&) {
      // Named by the class step, and left as it is.
    }
  }
  const Resolver resolver(members, handset);
  std::set<std::string> missing;
  for (const GameClass& cls : classes) {
    try {
      CheckReferences(ClassOutline(cls.bytes), resolver, missing);
    } catch (const ClassFormatError&) {
      // A class or reference that cannot be read names nothing.
    }
  }
  return {missing.begin(), missing.end()};
}

}  // namespace korvel
