#pragma once

namespace engine {
class Node;
}

// The placement of the rows of a scrolling list, shared by the screens whose
// rows are built from an answer or a table.
namespace vexilora::ListLayout {

// Stacks the shown children of `content` (a scroll list's content) from its
// top edge down, in order: `padding` above the first and below the last,
// `spacing` between two. Sizes `content` to that length, at least its
// list's height, and re-places it in the list so that every row can be
// scrolled to. Call it again after adding rows.
void Stack(engine::Node& content, float padding, float spacing);

}  // namespace vexilora::ListLayout
