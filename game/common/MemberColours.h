#pragma once

#include <optional>
#include <string>

#include "engine/core/Color.h"

namespace engine {
class Node;
}

// The members' own colours, which mark everything that stands for one
// member: their rows in the election lists, the winner of a past election,
// their line in the favourite choice.
namespace vexilora::MemberColours {

// The colour of the member named `name`; nothing for a name the group does
// not know (another group's member of the overall ranking, an empty name).
std::optional<engine::Color> Of(const std::string& name);

// Paints the member-coloured parts of a row in the colour of `name`: the
// panel of the child "Accent" (keeping the layout's opacity), the rings of
// "IconImage" and "Frame" and the filled part of "ShareBar"; parts the row lacks are
// skipped, and a name without a colour leaves the layout's colours.
void Paint(engine::Node& row, const std::string& name);

}  // namespace vexilora::MemberColours
