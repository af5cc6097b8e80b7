#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rankings/RankingHeaderBase.h"

namespace engine {
class Node;
}

namespace vexilora {

// One face of the overall plate: a person and a number about them (wins or
// points on the history screen, the rank on the ranking screen); the plate
// shows only the face.
struct HeaderPerson {
  std::string name;
  std::int32_t count = 0;

  bool operator==(const HeaderPerson&) const = default;
};

// The overall election's title plate: the look of the member election's
// plate (RankingHeaderBase), always with five faces, showing people of any
// group by the face lookup.
class OverallRankingHeader : public RankingHeaderBase {
 public:
  // Shows `title` and, for each of the first five people of `ranking`, their
  // face; faces beyond the list keep what they showed.
  void UpdateContents(const std::string& title, const std::vector<HeaderPerson>& ranking);

  // The face of person `name` in `target`: the app's own picture of a
  // member of its group when there is one; else, for a name, the picture in
  // the image cache or the one downloaded from the image store (and then
  // cached). A failed download leaves `target` as it was.
  static void ShowFace(engine::Node& target, const std::string& name);
};

}  // namespace vexilora
