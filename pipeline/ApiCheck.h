// The handset check: every class, field and method a game's classes name, resolved against the
// game's own classes, what the job adds to them and the handset's API (pipeline/HandsetApi.h).
// What does not resolve is named by its package, so that the user learns which of the game's
// APIs their handset lacks before the game fails on the phone.
#pragma once

#include <string>
#include <vector>

#include "pipeline/GameClasses.h"
#include "pipeline/HandsetApi.h"

namespace korvel {

// The packages (dotted, sorted, each once) of what `classes` name and nothing provides:
//  - a class (or an array's element class) that is neither one of `classes`, nor one the
//    catalogue injects, nor the handset's;
//  - a field or method looked for in a class added from a stand-in package (the class named, or
//    one on the walk up its super classes and interfaces) and found nowhere on that walk: the
//    handset's classes provide every member but java/lang/Object, which provides its own.
// A class that cannot be read names nothing (the class step names it). A game's reference to
// a class of no package, or to a member its own classes lack, is the game's own affair.
std::vector<std::string> MissingPackages(const std::vector<GameClass>& classes,
                                         const HandsetApi& handset);

}  // namespace korvel
