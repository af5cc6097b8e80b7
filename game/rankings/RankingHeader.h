#pragma once

#include <string>
#include <vector>

#include "game/rankings/RankingHeaderBase.h"
#include "game/server/ResponseRecords.h"

namespace vexilora {

// The member election's title plate: a title and up to five member faces in
// rank order, one for each member of the group up to five, with the crown
// and the first-place mark pulsing (RankingHeaderBase).
class RankingHeader : public RankingHeaderBase {
 public:
  void OnLoad() override;

  // Shows `title` and, for each face in use that the list reaches, the
  // member's picture; faces beyond the list or without a picture keep what
  // they showed.
  void UpdateContents(const std::string& title, const std::vector<MemberData>& ranking);
};

}  // namespace vexilora
