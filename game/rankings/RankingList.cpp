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

void Stack(engine::Node& content, float padding, float gap) {
  const auto& rows = content.children();
  float height = 2 * padding;
  for (const auto& row : rows) height += row->size().y;
  if (rows.size() > 1) height += gap * static_cast<float>(rows.size() - 1);
  const engine::Node* viewport = content.parent();
  if (viewport) height = std::max(height, viewport->size().y);
  content.SetSize({content.size().x, height});
  float top = height * 0.5f - padding;
  for (const auto& row : rows) {
    const float h = row->size().y;
    row->SetPositionY(top - h * 0.5f);
    top -= h + gap;
  }
  if (viewport && viewport->scrollList()) viewport->scrollList()->Refresh();
}

}  // namespace vexilora::RankingList
