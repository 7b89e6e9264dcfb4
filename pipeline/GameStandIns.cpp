// The class step's stand-ins: the classes of the makers' packages a game names, added from the
// program's store with those they name in turn, adapted, and the display requests redirected.
#include <algorithm>
#include <map>
#include <set>

#include "pipeline/ClassPasses.h"
#include "pipeline/GameClasses.h"
#include "pipeline/ZipInMemory.h"

namespace korvel {

namespace {

// A name our archive may give a class of its package: below the package, no ".." part.
bool SafeStandInPath(std::string_view path, const StandInPackage& package) {
  if (!InStandInPackage(path, package) || path.find('\\') != std::string_view::npos) return false;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return path.size() > 6 && path.substr(path.size() - 6) == ".class";
}

// The stand-in package a class name lies in, among those that go in.
const StandInPackage* StandInPackageOf(std::string_view name, bool nokia) {
  for (const StandInPackage& package : kStandInPackages) {
    if (InStandInPackage(name, package) && (nokia || !package.nokia_option)) return &package;
  }
  return nullptr;
}

// Every class name the class's pool holds: its Class entries (an array's element class) and the
// "L...;" of its descriptors, which the verifier may load too.
void NamesIn(const ClassOutline& outline, std::set<std::string>& names) {
  const std::vector<Constant>& pool = outline.Pool();
  for (std::size_t index = 1; index < pool.size(); ++index) {
    const auto at = static_cast<std::uint16_t>(index);
    if (pool[index].tag == ConstantTag::kClass) {
      std::string_view name = outline.ClassName(at);
      if (!name.starts_with('[')) names.emplace(name);
    } else if (pool[index].tag == ConstantTag::kUtf8) {
      const std::string_view text = outline.Utf8(at);
      for (std::size_t l = text.find('L'); l != std::string_view::npos; l = text.find('L', l + 1)) {
        const std::size_t end = text.find(';', l);
        if (end == std::string_view::npos) break;
        names.emplace(text.substr(l + 1, end - l - 1));
      }
    }
  }
}

}  // namespace

std::set<std::string> GameClasses::NamedStandInClasses(bool nokia) const {
  std::set<std::string> names;
  for (const GameClass& cls : classes_) {
    try {
      NamesIn(ClassOutline(cls.bytes), names);
    } catch (const ClassFormatError&) {
      // Adapt names it, and leaves it as it is.
    }
  }
  std::erase_if(names, [nokia](const std::string& name) { return !StandInPackageOf(name, nokia); });
  return names;
}

std::vector<const StandInPackage*> GameClasses::AddStandIns(
    const TmxStorage& store, bool nokia,
    const std::function<void(const StandInPackage&)>& on_open) {
  std::map<const StandInPackage*, std::map<std::string, ZipFileEntry>> archives;
  std::set<std::string> tried;
  std::vector<const StandInPackage*> added;
  for (bool more = true; more;) {
    more = false;
    for (const std::string& name : NamedStandInClasses(nokia)) {
      if (!tried.insert(name).second) continue;
      const StandInPackage* package = StandInPackageOf(name, nokia);
      auto [archive, fresh] = archives.try_emplace(package);
      if (fresh) {
        on_open(*package);
        for (ZipFileEntry& entry : ReadZipFiles(StoredItemBytes(store, package->item))) {
          if (entry.name.back() == '/') continue;
          if (!SafeStandInPath(entry.name, *package)) {
            throw ZipFormatError(entry.name + ": no class of the package " +
                                 std::string(package->prefix));
          }
          archive->second.emplace(entry.name, std::move(entry));
        }
      }
      const auto entry = archive->second.find(name + ".class");
      if (entry == archive->second.end()) continue;  // the handset check names it
      Put({entry->first, std::move(entry->second.data), false, true, entry->second.dos_time});
      if (std::find(added.begin(), added.end(), package) == added.end()) added.push_back(package);
      more = true;
    }
  }
  std::sort(added.begin(), added.end());  // in the catalogue's order
  return added;
}

void GameClasses::Put(GameClass ours) {
  for (GameClass& cls : classes_) {
    if (cls.path == ours.path) {
      cls = std::move(ours);
      return;
    }
  }
  classes_.push_back(std::move(ours));
}

void GameClasses::AdaptStandInPackage(const StandInPackage& package, const AdaptOptions& options,
                                      AdaptResult& result) {
  for (GameClass& cls : classes_) {
    if (InStandInPackage(cls.path, package)) AdaptOne(cls, options, result);
  }
}

bool GameClasses::ReferToClass(std::string_view name) const {
  return std::any_of(classes_.begin(), classes_.end(), [&](const GameClass& cls) {
    return RefersToPackage(cls.bytes, name);
  });
}

void GameClasses::RedirectDisplayRequests() {
  for (GameClass& cls : classes_) {
    try {
      cls.changed |= ApplyPasses(cls.bytes, [](PoolEditor& editor) {
        const ClassOutline& outline = editor.Outline();
        // Our CurrentDisplay, from an earlier adaptation, still asks the handset.
        if (IsInjectedClass(outline.ClassName(outline.ThisClass()))) return;
        korvel::RedirectDisplayRequests(editor, kCurrentDisplayClass.name);
      });
    } catch (const ClassFormatError&) {
      // Adapt named it already, and left it as it is.
    }
  }
}

}  // namespace korvel
