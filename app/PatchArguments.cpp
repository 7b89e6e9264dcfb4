// korvel-patch's command line: the usage text and the argument parser.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/PatchCommands.h"
#include "settings/KeyLayout.h"

namespace korvel {

namespace {

// Printed for --help and after every usage error; nothing parses this text, so the option tables
// below must be kept in step with it by hand.
constexpr const char* kUsage =
    "Usage: korvel-patch [options] FILE.jar|FOLDER...\n"
    "Adapts each Java ME game in place so that it runs full-screen on the Virel.\n"
    "A folder stands for every .jar below it, subfolders included, in name order.\n"
    "Settings come from korvel.ini (beside the program, or in ~/.config/korvel when installed);\n"
    "options change them for this run only, unless --save-settings stores them.\n"
    "\n"
    "  --backup, --no-backup   keep FILE.jar.bak after a successful run, or not\n"
    "  --nokia, --no-nokia     add the Nokia compatibility classes when the game uses them\n"
    "  --jad, --no-jad         create or renew the JAD beside the JAR\n"
    "  --filter, --no-filter   drop MIDxlet and MIDlet-Install-Notify lines\n"
    "  --width N, --height N   canvas size the game sees, 1 to 255\n"
    "  --handset-keys LAYOUT   the handset's key codes: none, 6-7, 1-4, 21-22 or\n"
    "                          custom:LS,RS,FIRE,UP,DOWN,LEFT,RIGHT; a game built for\n"
    "                          another layout gets its own codes\n"
    "  --game-keys LAYOUT      the layout the game was built for, instead of the one its\n"
    "                          classes show (none: no translation); this run only\n"
    "  --handset-api LIST      packages the handset has beyond MIDP 2.0, CLDC 1.1, JSR-135\n"
    "                          and JSR-120, comma separated (javax.microedition.m3g,...)\n"
    "  --lang FILE             language file for the progress lines and reasons: a path,\n"
    "                          or a bare name found where language files live\n"
    "  --quiet                 print only errors and the closing summary\n"
    "  --json                  print one JSON object per file instead of the summary\n"
    "  --dry-run               say what a run would do to each JAR, writing nothing\n"
    "  --restore               put FILE.jar.bak (and FILE.jad.bak) back and remove them;\n"
    "                          in a folder, a JAR without a backup is skipped\n"
    "  --save-settings         store the settings with this run's options in korvel.ini\n"
    "  --help                  show this text\n"
    "  --version               show the version\n"
    "\n"
    "A game without a canvas to redirect is left as it was and reported as unchanged.\n"
    "A game that needs an API the handset lacks is adapted and says which (\"missing\"\n"
    "in JSON).\n"
    "A game already adapted for the size asked for is left as it was and reported as\n"
    "already adapted; for another size it is adapted again.\n"
    "The summary closes with a count: adapted, failed, skipped (unchanged, already adapted).\n"
    "\n"
    "Exit status: 0 when no file failed, 1 when any failed, 2 on a usage error.\n";

// The options that switch a setting on or off.
struct SettingSwitch {
  std::string_view on;
  std::string_view off;
  // A pointer to the Settings member, so that one loop in ApplySwitch serves every row.
  bool Settings::*setting;
};
// A new on/off option needs only a row here; a name repeated across tables acts only as the first
// table tested: kValueOptions, then this one, then kRunFlags.
constexpr std::array<SettingSwitch, 4> kSettingSwitches = {{
    {"--backup", "--no-backup", &Settings::Backup},
    {"--nokia", "--no-nokia", &Settings::Nokia},
    {"--jad", "--no-jad", &Settings::Jad},
    {"--filter", "--no-filter", &Settings::FilterAttr},
}};

// The options that ask for something of this run.
struct RunFlag {
  std::string_view name;
  // Only ever set to true: no option clears a run flag, so giving one twice is harmless.
  bool PatchOptions::*flag;
};
constexpr std::array<RunFlag, 7> kRunFlags = {{
    {"--quiet", &PatchOptions::quiet},
    {"--restore", &PatchOptions::restore},
    {"--dry-run", &PatchOptions::dry_run},
    {"--json", &PatchOptions::json},
    {"--save-settings", &PatchOptions::save_settings},
    {"--help", &PatchOptions::help},
    {"--version", &PatchOptions::version},
}};

// The options followed by a value.
constexpr std::array<std::string_view, 6> kValueOptions = {
    "--width", "--height", "--handset-keys", "--game-keys", "--handset-api", "--lang"};

// A key layout, or nothing for "none".
std::optional<KeyLayout> ParseLayout(const std::string& option, const std::string& text) {
  // A KeyLayoutError becomes a UsageError prefixed with the option, such as "--handset-keys: " and
  // the layout's own message, so the run ends with the usage text and status 2.
  try {
    return ParseKeyLayout(text);
  } catch (const KeyLayoutError& e) {
    throw UsageError(option + ": " + e.what());
  }
}

// stoi reports in `used` how many characters it read, so trailing text fails: "120px" reads 3 of 5
// characters and is refused; stoi itself accepts leading spaces and a plus sign, so " +12" gives
// 12.
int ParseSize(const std::string& option, const std::string& text) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    // Text that is not a number or is too large raises in stoi; a used count of 0 then fails the
    // length test, except for empty text, where the value 0 fails the range test.
    used = 0;
  }
  if (used != text.size() || value < 1 || value > 255) {
    throw UsageError(option + " needs a number from 1 to 255, not \"" + text + "\"");
  }
  return value;
}

// An option without a value; false when `arg` is none.
bool ApplySwitch(const std::string& arg, PatchOptions& options, Settings& settings) {
  for (const SettingSwitch& option : kSettingSwitches) {
    if (arg == option.on || arg == option.off) {
      settings.*option.setting = arg == option.on;
      return true;
    }
  }
  for (const RunFlag& option : kRunFlags) {
    if (arg == option.name) {
      options.*option.flag = true;
      return true;
    }
  }
  return false;
}

// Only called with a name from kValueOptions, so the final branch stands for --lang; a name added
// to that table but not here would be taken as the language file.
void ApplyValue(const std::string& arg, const std::string& value, PatchOptions& options,
                Settings& settings) {
  if (arg == "--width") {
    // These values go into `settings`, where --save-settings can store them; --game-keys goes into
    // the options, for this run only.
    settings.ResW = ParseSize(arg, value);
  } else if (arg == "--height") {
    settings.ResH = ParseSize(arg, value);
  } else if (arg == "--handset-keys") {
    settings.HandsetKeys = ParseLayout(arg, value);
  } else if (arg == "--game-keys") {
    // Wrapping the optional keeps "--game-keys none" (an empty layout) apart from no --game-keys
    // at all (no game_keys).
    options.game_keys = GivenGameKeys{ParseLayout(arg, value)};
  } else if (arg == "--handset-api") {
    settings.HandsetApi = ParsePackageList(value);
  } else {
    options.lang_file = value;
  }
}

}  // namespace

std::string_view PatchUsage() {
  return kUsage;
}

// Arguments are read once, left to right, and settings change as they are read, so after a
// UsageError `settings` may already hold some options.
PatchOptions ParsePatchArguments(const std::vector<std::string>& args, Settings& settings) {
  PatchOptions options;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument, a lone "-" and anything not starting with '-' are file names, so files
    // and options may be interleaved.
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
    } else if (arg == "--") {
      // From here on every argument is a file, even one spelled like an option, such as "--help".
      only_files = true;
    } else if (std::find(kValueOptions.begin(), kValueOptions.end(), arg) != kValueOptions.end()) {
      // The value is the next argument taken as it is, even when it starts with '-': "--lang
      // --quiet" names a language file "--quiet"; ++i then skips it.
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      ApplyValue(arg, args[++i], options, settings);
    } else if (!ApplySwitch(arg, options, settings)) {
      throw UsageError("unknown option " + arg);
    }
  }
  // Only --help, --version or --save-settings may come without files; --restore or --dry-run alone
  // is an error.
  if (options.files.empty() && !options.help && !options.version && !options.save_settings) {
    throw UsageError("no JAR given");
  }
  if (options.restore && options.dry_run)
    throw UsageError("--restore and --dry-run exclude each other");
  return options;
}

}  // namespace korvel
