// The canvases a game's canvases build on.
#include "pipeline/classfile/Canvases.h"

namespace korvel {

// Returns a copy of the matching table row.
std::optional<InjectedCanvas> FindInjectedCanvas(std::string_view name) {
  for (const InjectedCanvas& canvas : kInjectedCanvases) {
    if (canvas.name == name) return canvas;
  }
  return std::nullopt;
}

std::string_view InjectedCanvasName(bool game_canvas, bool keys) {
  for (const InjectedCanvas& canvas : kInjectedCanvases) {
    // The table holds all four flag combinations, so with it as shown a name is always found.
    if (canvas.game_canvas == game_canvas && canvas.keys == keys) return canvas.name;
  }
  return {};
}

bool IsCanvasRoot(std::string_view name) {
  return name == kCanvasClassName || name == kGameCanvasClassName || name == kNokiaFullCanvasName ||
         name == kSiemensGameCanvasName ||
         FindInjectedCanvas(name).has_value();
}

std::optional<std::string_view> WalkSuperClasses(
    std::string_view name,
    const std::function<std::optional<std::string_view>(std::string_view)>& super_of,
    const std::function<bool(std::string_view)>& stop, std::size_t limit) {
  // depth runs from 0 to limit, so at most limit+1 names are tested. With limit 2, that is `name`,
  // its super and that super's super.
  for (std::size_t depth = 0; depth <= limit; ++depth) {
    if (stop(name)) return name;
    const std::optional<std::string_view> next = super_of(name);
    // A name that `super_of` does not know is still passed to `stop` before the walk ends here.
    if (!next) return std::nullopt;
    name = *next;
  }
  return std::nullopt;
}

}  // namespace korvel
