#pragma once

#include <cstddef>
#include <string>

namespace engine {
class Node;
}

// The scrolling lists of the ranking screens: rows from a template, each
// with a name of its own, stacked from the top of the list's content.
namespace vexilora::RankingList {

// Adds a row from `templateName` at the end of `content`, named after the
// template followed by `index` ("OverallHistoryRow2"), so that a path
// reaches each row.
engine::Node& AddRow(engine::Node& content, const std::string& templateName, std::size_t index);

// Stacks every child of `content` from its top edge down, `padding` above
// the first and below the last and `gap` between two, and makes `content` as
// tall as its children (at least as tall as the viewport, its parent), so
// that a long list scrolls to its last row.
void Stack(engine::Node& content, float padding, float gap);

}  // namespace vexilora::RankingList
