/*
 * Copies counters of the shared play session into the header's labels when UpdateParams is called,
 * so a newly scored answer shows here only after the caller asks for a refresh; a single right
 * answer still shows a combo of 0.
 */
#include "game/play/QuizHeader.h"

#include <string>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"

namespace vexilora {

void QuizHeader::OnLoad() {
  pointText = views::TextAt(node(), views::Prop(props(), "pointText", "Points/PointText"));
  excellentText = views::TextAt(node(), views::Prop(props(), "excellentText", "Excellent/ExcellentText"));
  comboText = views::TextAt(node(), views::Prop(props(), "comboText", "Combo/ComboText"));
}

void QuizHeader::UpdateParams() {
  const PlayEntity& e = playModel.Entity();
  views::SetText(pointText, std::to_string(e.pointNum));
  views::SetText(excellentText, std::to_string(e.excellentCount));
  views::SetText(comboText, std::to_string(e.comboCount > 1 ? e.comboCount : 0));
}

}  // namespace vexilora
