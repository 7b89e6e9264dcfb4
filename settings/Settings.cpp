// Loading and saving the Settings record in the settings file.
#include "settings/Settings.h"

#include <algorithm>

#include "platform/Files.h"
#include "settings/KeyLayout.h"
#include "platform/Profile.h"
#include "settings/Locations.h"
#include "settings/ProfileValues.h"

namespace korvel {

namespace {

// The INI class's ReadInteger: a missing key reads as "", which StrToIntDef turns into the default.
std::int32_t ReadInteger(const platform::ProfileFile& file, std::string_view key,
                         std::int32_t default_value) {
  return StrToIntDef(file.ReadString(kSettingsSection, key, ""), default_value);
}

bool ReadBool(const platform::ProfileFile& file, std::string_view key, bool default_value) {
  // A missing key or a value that is not an integer gives the default as 1 or 0, and any non-zero
  // integer reads as true, so "Jad=2" loads as true.
  return ReadInteger(file, key, default_value ? 1 : 0) != 0;
}

std::string ReadText(const platform::ProfileFile& file, std::string_view key) {
  return CutToCharacters(file.ReadString(kSettingsSection, key, ""));
}

}  // namespace

std::vector<std::string> ParsePackageList(std::string_view text) {
  std::vector<std::string> packages;
  std::size_t start = 0;
  while (start < text.size()) {
    // When no separator follows, find_first_of gives npos and min clamps it to the end. So "a, b"
    // splits into "a", "" (between the comma and the blank) and "b".
    const std::size_t end = std::min(text.find_first_of(",; \t", start), text.size());
    const std::string package(text.substr(start, end - start));
    // Empty pieces from runs of separators are dropped. A repeated name keeps only its first
    // place, so "x;x" gives one entry.
    if (!package.empty() && std::find(packages.begin(), packages.end(), package) == packages.end()) {
      packages.push_back(package);
    }
    // Skips the one separator at `end`. At the text's end this steps past size and stops the loop.
    start = end + 1;
  }
  return packages;
}

std::string PackageListText(const std::vector<std::string>& packages) {
  std::string text;
  // The inverse of ParsePackageList: the ", " it writes splits back into the same list.
  for (const std::string& package : packages) text += (text.empty() ? "" : ", ") + package;
  return text;
}

std::string DefaultSettingsPath() {
  // Can be "" for an installed copy when the user's configuration folder is unknown.
  return FindLocations().settings_file;
}

Settings CorrectedSettings(Settings settings) {
  const Settings defaults;
  // For example, ResW 300 or 0 becomes 128. LoadSettings leaves such values as they are, so only
  // saving and jobs see the correction.
  if (settings.ResW < 1 || settings.ResW > 255) settings.ResW = defaults.ResW;
  if (settings.ResH < 1 || settings.ResH > 255) settings.ResH = defaults.ResH;
  return settings;
}

Settings LoadSettings(const std::string& path) {
  const platform::ProfileFile file(path);
  Settings s;
  // Each read passes the field's current value as the default, so a missing key keeps the struct's
  // default.
  s.Backup = ReadBool(file, "Backup", s.Backup);
  s.Jad = ReadBool(file, "Jad", s.Jad);
  s.Nokia = ReadBool(file, "Nokia", s.Nokia);
  s.FilterAttr = ReadBool(file, "FilterAttr", s.FilterAttr);
  s.ResW = ReadInteger(file, "ResW", s.ResW);
  s.ResH = ReadInteger(file, "ResH", s.ResH);
  s.AskMidway = ReadBool(file, "AskMidway", s.AskMidway);
  s.Midway = ReadText(file, "Midway");
  s.ConfirmDrop = ReadBool(file, "ConfirmDrop", s.ConfirmDrop);
  s.LangFile = ReadText(file, "LangFile");
  try {
    s.HandsetKeys = ParseKeyLayout(ReadText(file, "HandsetKeys"));
  } catch (const KeyLayoutError&) {
    // Missing or not a layout: the default.
  }
  s.HandsetApi = ParsePackageList(ReadText(file, "HandsetApi"));
  return s;
}

void SaveSettings(const Settings& settings, const std::string& path) {
  const Settings s = CorrectedSettings(settings);
  platform::ProfileFile file(path);
  const auto write_bool = [&file](std::string_view key, bool value) {
    file.WriteString(kSettingsSection, key, value ? "1" : "0");
  };
  const auto write_int = [&file](std::string_view key, std::int32_t value) {
    file.WriteString(kSettingsSection, key, std::to_string(value));
  };
  write_bool("Backup", s.Backup);
  write_bool("Jad", s.Jad);
  write_bool("Nokia", s.Nokia);
  write_bool("FilterAttr", s.FilterAttr);
  write_int("ResW", s.ResW);
  write_int("ResH", s.ResH);
  write_bool("AskMidway", s.AskMidway);
  file.WriteString(kSettingsSection, "Midway", s.Midway);
  write_bool("ConfirmDrop", s.ConfirmDrop);
  file.WriteString(kSettingsSection, "LangFile", s.LangFile);
  // Files of earlier versions stay as they were until a layout is chosen.
  constexpr std::string_view kUnset = "\x01";
  // Reading back the sentinel default means the key is absent. A file without the key stays
  // without it while HandsetKeys is empty, but a present key is rewritten even to clear it.
  if (s.HandsetKeys || file.ReadString(kSettingsSection, "HandsetKeys", kUnset) != kUnset) {
    file.WriteString(kSettingsSection, "HandsetKeys", KeyLayoutName(s.HandsetKeys));
  }
  // An empty list is written as "" only where the file already had the key.
  if (!s.HandsetApi.empty() || file.ReadString(kSettingsSection, "HandsetApi", kUnset) != kUnset) {
    file.WriteString(kSettingsSection, "HandsetApi", PackageListText(s.HandsetApi));
  }
  // All writes above only change the in-memory file; this single save is what puts them on disk.
  file.Save();
}

}  // namespace korvel
