/*
 * Fills and arranges a scroll list, taking the parent of the content node to be the list. AddRow
 * creates rows without placing them; Stack then measures them all, sizes the content and sets
 * their positions.
 */
#include "game/ui/ListLayout.h"

#include <algorithm>
#include <vector>

#include "engine/core/Components.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"

namespace vexilora::ListLayout {

void SetDragThreshold(engine::Node& content, float threshold) {
  // Content without a parent, or under a node that is no scroll list, is left alone.
  if (auto* list = content.parent(); list && list->scrollList()) list->scrollList()->dragThreshold = threshold;
}

engine::Node& AddRow(engine::Node& content, const std::string& templateName, std::size_t index) {
  engine::Node& row = engine::Templates::Instantiate(templateName, content);
  row.SetName(row.name() + std::to_string(index));
  return row;
}

void Stack(engine::Node& content, float padding, float spacing) {
  std::vector<engine::Node*> rows;
  // Hidden and destroyed children take up neither height nor a gap.
  for (const auto& child : content.children())
    if (child->active() && !child->IsDestroyed()) rows.push_back(child.get());

  float height = 2.0f * padding;
  for (const auto* row : rows) height += row->size().y;
  if (rows.size() > 1) height += spacing * static_cast<float>(rows.size() - 1);
  engine::Node* list = content.parent();
  if (list) height = std::max(height, list->size().y);
  content.SetSize({content.size().x, height});

  // Rows are placed by their centres, measured from the content's centre with Y up. Two rows of
  // 100 with padding 20 and spacing 10 make a height of 250; top starts at 105 and the rows sit at
  // 55 and -55.
  float top = height * 0.5f - padding;
  for (auto* row : rows) {
    row->SetPositionY(top - row->size().y * 0.5f);
    top -= row->size().y + spacing;
  }
  // Comes last, once the content has its new size and the rows their places.
  if (list && list->scrollList()) list->scrollList()->Refresh();
}

}  // namespace vexilora::ListLayout
