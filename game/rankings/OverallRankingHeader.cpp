/*
 * Puts people's faces on the overall plate, asking for the app's own member picture first and for
 * a remote one second.
 */
#include "game/rankings/OverallRankingHeader.h"

#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"
#include "game/rankings/RemotePicture.h"
#include "game/server/Endpoints.h"

namespace vexilora {

void OverallRankingHeader::UpdateContents(const std::string& title, const std::vector<HeaderPerson>& ranking) {
  SetTitle(title);
  for (int index = 0; index < personNum; ++index) {
    if (static_cast<std::size_t>(index) >= ranking.size()) break;
    if (auto* face = Face(index)) ShowFace(*face, ranking[static_cast<std::size_t>(index)].name);
  }
}

void OverallRankingHeader::ShowFace(engine::Node& target, const std::string& name) {
  // An empty name ends here as well, since the remote picture is looked up by name and there would
  // be nothing to ask for.
  if (views::ShowMemberFace(&target, name) || name.empty()) return;
  RemotePicture::Show(target, name, Endpoints::OverallFace(name));
}

}  // namespace vexilora
