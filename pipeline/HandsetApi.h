// The API the Virel offers a game: CLDC 1.1, MIDP 2.0, the Mobile Media API (JSR-135) and the
// Wireless Messaging API (JSR-120), and the packages the user says their handset has beyond
// those; and the words for a family of APIs a handset may lack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/Language.h"

namespace korvel {

// Whether `name` (an internal name, "javax/microedition/lcdui/Canvas") is a class or interface
// of the handset's own API.
bool IsHandsetClass(std::string_view name);

// Whether java/lang/Object has the method `name` with `descriptor`.
bool IsObjectMethod(std::string_view name, std::string_view descriptor);

// The handset: its own API, and further packages (dotted, "javax.microedition.m3g"), each with
// the packages below it.
class HandsetApi {
 public:
  explicit HandsetApi(const std::vector<std::string>& packages = {});
  bool Has(std::string_view class_name) const;

 private:
  std::vector<std::string> prefixes_;  // "javax/microedition/m3g/"
};

// The dotted package of an internal class name ("javax/microedition/m3g/Node" ->
// "javax.microedition.m3g"); "" for a class of no package.
std::string PackageOf(std::string_view class_name);

// What a missing package stands for, in words: a known family of APIs ("3D graphics (JSR-184)")
// or "an API of PACKAGE".
std::string ApiFamilyText(const Language& texts, std::string_view package);

// "needs A, B and C, which the handset lacks" for the missing packages (dotted, sorted), a
// family named once however many of its packages are missing; "" when none are.
std::string MissingApiText(const Language& texts, const std::vector<std::string>& packages);

}  // namespace korvel
