#pragma once

#include <cstddef>
#include <string>

namespace engine {
class Node;
}

// The rows of a scrolling list, shared by the screens whose rows are built
// from an answer or a table: rows made from a template with names of their
// own, stacked from the top of the list's content.
namespace vexilora::ListLayout {

// A press on a row that slips less than this many units still taps the row.
constexpr float DRAG_THRESHOLD = 15.0f;

// Sets the drag threshold of the scroll list that `content` is the content of.
void SetDragThreshold(engine::Node& content, float threshold = DRAG_THRESHOLD);

// Adds a row from `templateName` at the end of `content`, named after the
// template followed by `index` ("HistoryRow2"), so that a path reaches each
// row.
engine::Node& AddRow(engine::Node& content, const std::string& templateName, std::size_t index);

// Stacks the shown children of `content` (a scroll list's content) from its
// top edge down, in order: `padding` above the first and below the last,
// `spacing` between two. Sizes `content` to that length, at least its
// list's height, and re-places it in the list so that every row can be
// scrolled to. Call it again after adding rows.
void Stack(engine::Node& content, float padding, float spacing);

}  // namespace vexilora::ListLayout
