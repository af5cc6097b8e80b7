/*
 * Builds a scrolling list in two steps: AddRow appends a named row without placing it, and Stack
 * sizes the content and places all its children. Call Stack again after the last row has been
 * added.
 */
#include "game/rankings/RankingList.h"

#include <algorithm>

#include "engine/core/Layout.h"
#include "engine/core/Node.h"

namespace vexilora::RankingList {

engine::Node& AddRow(engine::Node& content, const std::string& templateName, std::size_t index) {
  engine::Node& row = engine::Templates::Instantiate(templateName, content);
  row.SetName(row.name() + std::to_string(index));
  return row;
}

void Prepare(engine::Node& content) {
  if (auto* viewport = content.parent(); viewport && viewport->scrollList())
    viewport->scrollList()->dragThreshold = DRAG_THRESHOLD;
  Stack(content);
}

void Stack(engine::Node& content) {
  const auto& rows = content.children();
  float height = 2 * PADDING;
  for (const auto& row : rows) height += row->size().y;
  if (rows.size() > 1) height += GAP * static_cast<float>(rows.size() - 1);
  const engine::Node* viewport = content.parent();
  if (viewport) height = std::max(height, viewport->size().y);
  content.SetSize({content.size().x, height});
  // Positions count upwards from the middle of the content. Two rows of 100 in a low viewport give
  // a height of 32 + 200 + 12 = 244; top starts at 106, and the row centres land at 56 and -56.
  float top = height * 0.5f - PADDING;
  for (const auto& row : rows) {
    const float h = row->size().y;
    row->SetPositionY(top - h * 0.5f);
    top -= h + GAP;
  }
  if (viewport && viewport->scrollList()) viewport->scrollList()->Refresh();
}

}  // namespace vexilora::RankingList
