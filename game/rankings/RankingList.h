#pragma once

#include <cstddef>
#include <string>

namespace engine {
class Node;
}

// The scrolling lists of the ranking screens: rows from a template, each
// with a name of its own, stacked from the top of the list's content.
namespace vexilora::RankingList {

// Space above the first child and below the last, and between two.
constexpr float PADDING = 16.0f;
constexpr float GAP = 12.0f;
// A press on a row that slips less than this many units still taps the row.
constexpr float DRAG_THRESHOLD = 15.0f;

// Readies the list whose scrolled content is `content`: the drag threshold
// of its scroll list, and the children already in it (a plate above the
// rows) stacked.
void Prepare(engine::Node& content);

// Adds a row from `templateName` at the end of `content`, named after the
// template followed by `index` ("OverallHistoryRow2"), so that a path
// reaches each row.
engine::Node& AddRow(engine::Node& content, const std::string& templateName, std::size_t index);

// Stacks every child of `content` from its top edge down, PADDING and GAP
// apart, and makes `content` as tall as its children (at least as tall as
// the viewport, its parent), so that a long list scrolls to its last row.
void Stack(engine::Node& content);

}  // namespace vexilora::RankingList
