/*
 * Limits the plate to the size of the member table and fills its faces by member name.
 */
#include "game/rankings/RankingHeader.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppSettings.h"

namespace vexilora {

void RankingHeader::OnLoad() {
  RankingHeaderBase::OnLoad();
  // OnStart hides the faces beyond this number, so it is set during loading: three members give 3,
  // eight give 5.
  personNum = static_cast<std::int32_t>(
      std::min<std::size_t>(AppSettings::kMemberNames.size(), NUM_PERSON));
}

void RankingHeader::UpdateContents(const std::string& title, const std::vector<MemberData>& ranking) {
  SetTitle(title);
  for (int index = 0; index < personNum; ++index) {
    if (static_cast<std::size_t>(index) >= ranking.size()) break;
    views::ShowMemberFace(Face(index), ranking[static_cast<std::size_t>(index)].name);
  }
}

}  // namespace vexilora
