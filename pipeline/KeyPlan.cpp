// What a job does about a game's keys.
#include "pipeline/KeyPlan.h"

namespace korvel {

// Keys are considered with a handset layout set, or when the game already holds key canvases.
bool KeysConsidered(const std::optional<KeyLayout>& handset, bool key_canvases) {
  return handset.has_value() || key_canvases;
}

KeyPlan PlanKeys(const std::optional<KeyLayout>& handset, const KeyEvidence& evidence,
                 const std::optional<GivenGameKeys>& given) {
  KeyPlan plan;
  // A layout given by the caller wins, then Nokia UI use, then what the comparisons showed, which
  // may be nothing.
  if (given) {
    plan.game = given->layout;
  } else if (evidence.nokia_ui) {
    plan.game = KnownKeyLayouts()[0];  // the Nokia UI API's FullCanvas codes
  } else {
    plan.game = evidence.compared;
  }
  // Translation needs both layouts known and different; an unknown game layout never translates.
  plan.translated = handset && plan.game && !(*handset == *plan.game);
  // Existing key canvases keep the plan active with nothing to translate, and they get the
  // identity map below.
  plan.active = plan.translated || evidence.key_canvases;
  if (plan.translated) {
    plan.map = {handset->codes, plan.game->codes};
  } else {
    // Key canvases from before that now translate nothing.
    const auto& codes = (plan.game ? *plan.game : handset ? *handset : KnownKeyLayouts()[0]).codes;
    plan.map = {codes, codes};
  }
  return plan;
}

std::string KeyPlanLine(const Language& texts, const std::optional<KeyLayout>& handset,
                        const KeyPlan& plan) {
  std::string line = texts.Text(TextId::kGameKeys) + " " +
                     (plan.game ? plan.game->name : texts.Text(TextId::kKeysNotFound)) + ", " +
                     texts.Text(TextId::kHandsetKeysFound) + " " +
                     (handset ? handset->name : texts.Text(TextId::kNoKeyLayout));
  if (plan.translated) line += ", " + texts.Text(TextId::kKeysTranslated);
  return line;
}

}  // namespace korvel
