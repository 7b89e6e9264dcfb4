// Arbitrary bytes through the passes as the class step runs them on one class: the redirect onto
// the key canvases, the key-handler rename and the display pass on one editor, then the package
// test and the handset check. A class the passes accept must read again, and running them once
// more must leave it as it is; the check never raises.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "pipeline/ApiCheck.h"
#include "pipeline/ClassPasses.h"
#include "pipeline/InjectedClasses.h"
#include "pipeline/KeyHandlers.h"

namespace {

korvel::CanvasKind Adapt(std::string& bytes, const std::set<std::string>& canvases) {
  korvel::CanvasKind kind = korvel::CanvasKind::kOther;
  korvel::ApplyPasses(bytes, [&](korvel::PoolEditor& editor) {
    kind = korvel::RedirectCanvas(editor, true);
    korvel::RenameKeyHandlers(editor, canvases);
    korvel::RedirectDisplayRequests(editor, korvel::kCurrentDisplayClass.name);
  });
  return kind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using korvel::CanvasKind;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  korvel::RefersToPackage(bytes, korvel::kNokiaPackagePrefix);
  for (bool added : {false, true}) {
    korvel::MissingPackages({{"a.class", bytes, false, added}},
                            korvel::HandsetApi({"javax.microedition.m3g"}));
  }
  std::set<std::string> canvases;
  try {
    const korvel::ClassKeyFacts facts = korvel::ReadClassKeyFacts(bytes);
    canvases = korvel::CanvasDescendants({facts}, true);
    canvases.insert(facts.name);
  } catch (const korvel::ClassFormatError&) {
  }
  const std::string original = bytes;
  CanvasKind kind;
  try {
    kind = Adapt(bytes, canvases);
  } catch (const korvel::ClassFormatError&) {
    if (bytes != original) __builtin_trap();
    return 0;
  }
  const std::string once = bytes;
  const CanvasKind again = Adapt(bytes, canvases);  // must not raise
  if (bytes != once) __builtin_trap();
  if (kind == CanvasKind::kCanvas && again != CanvasKind::kFullCanvas) __builtin_trap();
  if (kind == CanvasKind::kGameCanvas && again != CanvasKind::kFullGameCanvas) __builtin_trap();
  return 0;
}
