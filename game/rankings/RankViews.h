#pragma once

#include <string>

namespace engine {
class Node;
}

// The rank column shared by the ranking rows (members, people of the overall
// ranking, players): a picture for the first places, the rank as text below
// them, and the crown on the first place; and the members' faces of the rows.
namespace vexilora::RankViews {

struct RankStyle {
  // Ranks 1 to this one show the picture "rank0" + rank; lower ones the text.
  int picturesUpTo = 3;
  // Appended to the picture name of rank 1 ("s" in the player ranking).
  const char* firstSuffix = "";
};

// Fills "RankingText", "RankingImage" and "CrownImage" under `panel` for the
// rank text `ranking` (parts the row lacks are skipped) and returns the rank.
// Throws ResponseError when `ranking` is not a decimal number, before
// anything is changed, so that a caller building a list stops at that row.
int Show(engine::Node& panel, const std::string& ranking, const RankStyle& style);

}  // namespace vexilora::RankViews
