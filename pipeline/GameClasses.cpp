// The class step: a game's classes read, adapted and written back once.
#include "pipeline/GameClasses.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "archive/ZipFormat.h"
#include "pipeline/ClassPasses.h"
#include "pipeline/ZipInMemory.h"
#include "platform/FileError.h"
#include "platform/Files.h"

namespace korvel {

namespace {

// This is the prefix for the nokia_ui evidence.
constexpr std::string_view kNokiaUiPrefix = "com/nokia/mid/ui/";

// A class of a stand-in package that goes in (the Nokia one only with the Nokia option): it waits
// for the stand-ins, which may yet be added over it.
bool WaitsForStandIn(std::string_view path, bool nokia) {
  // With nokia false, a class of the Nokia package does not wait, and Adapt treats it like the
  // game's own.
  for (const StandInPackage& package : kStandInPackages) {
    if (InStandInPackage(path, package) && (nokia || !package.nokia_option)) return true;
  }
  return false;
}

// The local time a zip entry's date stands for, as the unpacking engine reads it.
std::filesystem::file_time_type FileTimeOf(std::uint32_t dos_time) {
  // The zip date is taken through the system clock and then cast into the file clock's duration.
  const auto system = std::chrono::system_clock::from_time_t(zip::FromDosDateTime(dos_time));
  return std::chrono::file_clock::from_sys(
      std::chrono::time_point_cast<std::chrono::file_clock::duration>(system));
}

void WriteNew(const std::string& work_dir, const GameClass& cls) {
  const std::string path = WriteClassFile(work_dir, cls.path, cls.bytes);
  // A changed added class keeps the time of this write. A failure to set the date is ignored.
  if (!cls.changed) {
    std::error_code ignored;  // the date only decides the entry's date in the new JAR
    std::filesystem::last_write_time(path, FileTimeOf(cls.dos_time), ignored);
  }
}

std::optional<std::string> BytesOf(const GameClass* cls) {
  if (!cls) return std::nullopt;
  return cls->bytes;
}

// The bytes of the class file `path` below `work_dir`; nothing when it is not there or cannot be
// read.
std::optional<std::string> ReadClassFile(const std::string& work_dir, std::string_view path) {
  const std::string class_file = platform::JoinPath(work_dir, std::string(path));
  if (!platform::FileExists(class_file)) return std::nullopt;
  // A read that fails counts the same as a file that is not there.
  try {
    return platform::ReadWholeFile(class_file);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

}  // namespace

std::set<std::string> ClassKeyEvidence::Canvases(bool nokia_stand_in) const {
  return CanvasDescendants(facts, nokia_stand_in);
}

GameClasses GameClasses::Read(const std::string& work_dir, const std::vector<std::string>& paths) {
  GameClasses set;
  set.classes_.reserve(paths.size());
  for (const std::string& path : paths) {
    // Opening for writing here makes a read-only file fail at Read rather than later at Write.
    platform::BinaryFile file(platform::JoinPath(work_dir, path),
                              platform::BinaryFile::Mode::kReadWrite);
    // A class read from the folder starts unchanged and not added, with dos_time 0.
    set.classes_.push_back({path, file.ReadAll()});
    file.Close();
  }
  return set;
}

const GameClass* GameClasses::Find(std::string_view path) const {
  // This is a linear search that returns the first class with that path.
  for (const GameClass& cls : classes_) {
    if (cls.path == path) return &cls;
  }
  return nullptr;
}

ClassKeyEvidence GameClasses::KeyEvidence() const {
  ClassKeyEvidence evidence;
  for (const GameClass& cls : classes_) {
    // This test uses the raw bytes, so it also counts a class that cannot be read.
    if (cls.bytes.find(kNokiaPackagePrefix) != std::string::npos) evidence.nokia_package = true;
    try {
      ClassKeyFacts facts = ReadClassKeyFacts(cls.bytes);
      // Only a class whose own name lies outside the Nokia package sets nokia_ui, so the Nokia
      // package's own classes never do.
      if (facts.name.rfind(kNokiaPackagePrefix, 0) != 0 &&
          cls.bytes.find(kNokiaUiPrefix) != std::string::npos) {
        evidence.nokia_ui = true;
      }
      evidence.facts.push_back(std::move(facts));
    } catch (const ClassFormatError&) {
      // Adapt names it and leaves it as it is.
    }
  }
  // Our key classes are looked for among the classes in memory.
  for (const InjectedClass& ours : kInjectedClasses) {
    if (ours.keys && Find(ours.path)) evidence.key_classes = true;
  }
  evidence.compared = LayoutShownByCodes(KeyHandlerComparisons(evidence.facts));
  return evidence;
}

void GameClasses::AdaptOne(GameClass& cls, const AdaptOptions& options, AdaptResult& result) {
  try {
    CanvasKind kind = CanvasKind::kOther;
    // Both passes share one editor, so the class is written once. The rename runs only with keys,
    // and |= keeps a change marked by an earlier step.
    cls.changed |= ApplyPasses(cls.bytes, [&](PoolEditor& editor) {
      kind = RedirectCanvas(editor, options.keys);
      if (options.keys) RenameKeyHandlers(editor, options.canvases);
    });
    // A class that extended Canvas gives kCanvas: redirected goes up by 1 and uses_full_canvas is
    // set. A kFullCanvas class sets only the flag.
    result.redirected += kind == CanvasKind::kCanvas || kind == CanvasKind::kGameCanvas;
    if (kind == CanvasKind::kCanvas || kind == CanvasKind::kFullCanvas) {
      result.uses_full_canvas = true;
    }
    if (kind == CanvasKind::kGameCanvas || kind == CanvasKind::kFullGameCanvas) {
      result.uses_full_game_canvas = true;
    }
  } catch (const ClassFormatError& e) {
    // ApplyPasses left the bytes as they were, so the class only gets a warning and is not
    // counted.
    result.warnings.push_back({cls.path, e.what()});
  }
}

AdaptResult GameClasses::Adapt(const AdaptOptions& options) {
  AdaptResult result;
  for (GameClass& cls : classes_) {
    if (WaitsForStandIn(cls.path, options.nokia)) continue;
    AdaptOne(cls, options, result);
  }
  return result;
}

void GameClasses::Write(const std::string& work_dir) {
  for (GameClass& cls : classes_) {
    if (cls.added) {
      WriteNew(work_dir, cls);
    } else if (cls.changed) {
      // The passes only insert bytes, so the new content covers the old one entirely.
      platform::BinaryFile file(platform::JoinPath(work_dir, cls.path),
                                platform::BinaryFile::Mode::kReadWrite);
      file.WriteAt(0, cls.bytes);
      file.Close();
    }
    // Resetting the flags makes a second Write write nothing again.
    cls.changed = cls.added = false;
  }
}

std::optional<CanvasSize> GameClasses::InjectedCanvasSize() const {
  return AgreedCanvasSize(BytesOf(Find(kFullCanvasClass.path)),
                          BytesOf(Find(kFullGameCanvasClass.path)));
}

std::optional<KeyMapCodes> GameClasses::InjectedKeyMap(const TmxStorage& store) const {
  const GameClass* key_map = Find(kKeyMapClass.path);
  if (!key_map) return std::nullopt;
  return KeyMapCodesOf(store, key_map->bytes);
}

CanvasKind RedirectCanvasClass(std::string& bytes, bool keys) {
  CanvasKind kind = CanvasKind::kOther;
  // The result of ApplyPasses is dropped, and the bytes are replaced only when a pass changed
  // them.
  ApplyPasses(bytes, [&](PoolEditor& editor) { kind = RedirectCanvas(editor, keys); });
  return kind;
}

bool CarriesKeyClasses(const std::string& work_dir) {
  for (const InjectedClass& ours : kInjectedClasses) {
    // Any one of the key classes on disk is enough.
    if (ours.keys && platform::FileExists(platform::JoinPath(work_dir, ours.path))) return true;
  }
  return false;
}

std::optional<CanvasSize> AgreedCanvasSize(const std::optional<std::string>& canvas,
                                           const std::optional<std::string>& game_canvas) {
  // For example, FullCn giving 240x320 with no FullGameCn yields 240x320. Adding FullGameCn at
  // 176x208 yields nothing. FullCn telling no size with FullGameCn at 176x208 yields 176x208.
  const auto size = canvas ? CanvasSizeOf(*canvas) : std::nullopt;
  const auto game_size = game_canvas ? CanvasSizeOf(*game_canvas) : std::nullopt;
  if (size && game_size && *size != *game_size) return std::nullopt;
  return size ? size : game_size;
}

std::optional<CanvasSize> InjectedCanvasSize(const std::string& work_dir) {
  return AgreedCanvasSize(ReadClassFile(work_dir, kFullCanvasClass.path),
                          ReadClassFile(work_dir, kFullGameCanvasClass.path));
}

std::optional<KeyMapCodes> InjectedKeyMap(const TmxStorage& store, const std::string& work_dir) {
  const std::optional<std::string> read = ReadClassFile(work_dir, kKeyMapClass.path);
  // With no KeyMap file, this returns without consulting the store.
  if (!read) return std::nullopt;
  return KeyMapCodesOf(store, *read);
}

}  // namespace korvel
