#include "game/rankings/RankingHeader.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppSettings.h"

namespace vexilora {

namespace {

engine::Node* FindByProp(engine::Node& node, const nlohmann::json& props, const char* key,
                         const char* fallback) {
  std::string path = fallback;
  if (props.is_object() && props.contains(key) && props[key].is_string()) path = props[key].get<std::string>();
  return node.Find(path);
}

engine::Tween Pulse(engine::Node& target) {
  return engine::Tweens::Scale(target, target.scale() * RankingHeader::PULSE_SCALE,
                               RankingHeader::PULSE_DURATION)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace

engine::Node* RankingHeader::Face(int index) const {
  return node().Find("Image" + std::to_string(index + 1));
}

engine::Node* RankingHeader::RankMark(int index) const {
  return node().Find("RankImage" + std::to_string(index + 1));
}

void RankingHeader::OnLoad() {
  personNum = static_cast<std::int32_t>(
      std::min<std::size_t>(AppSettings::kMemberNames.size(), NUM_PERSON));
  crownObj = FindByProp(node(), props(), "crown", "Crown");
  no1Obj = FindByProp(node(), props(), "no1", "No1");
  if (auto* title = node().Find("TitleImage/Text"); title && title->text()) title->text()->value = PLACEHOLDER_TITLE;
}

void RankingHeader::OnStart() {
  if (personNum <= NUM_PERSON - 1) {
    for (int i = personNum; i < NUM_PERSON; ++i) {
      if (auto* face = Face(i)) face->SetActive(false);
      if (auto* mark = RankMark(i)) mark->SetActive(false);
    }
  }
  if (crownObj) mCrownPulse = Pulse(*crownObj);
  if (no1Obj) mNo1Pulse = Pulse(*no1Obj);
}

void RankingHeader::OnDestroy() {
  mCrownPulse.Kill();
  mNo1Pulse.Kill();
}

void RankingHeader::UpdateContents(const std::string& title, const std::vector<MemberData>& ranking) {
  if (auto* text = node().Find("TitleImage/Text"); text && text->text()) text->text()->value = title;
  for (int index = 0; index < personNum; ++index) {
    if (static_cast<std::size_t>(index) >= ranking.size()) break;
    auto picture = AppManager::GetMemberIconImage(ranking[static_cast<std::size_t>(index)].name);
    if (!picture) continue;
    auto* face = Face(index);
    if (!face) continue;
    auto& image = face->image() ? *face->image() : face->AddImage();
    image.texture = picture;
  }
}

}  // namespace vexilora
