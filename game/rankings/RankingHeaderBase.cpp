/*
 * Drives an election plate through node paths: the title, the faces with their marks, and two
 * pulsing nodes that OnLoad looks up. OnStart hides the places not in use and starts the tweens,
 * and OnDestroy stops them. Nodes the layout lacks are skipped.
 */
#include "game/rankings/RankingHeaderBase.h"

#include "engine/core/Node.h"

namespace vexilora {

namespace {

engine::Node* FindByProp(engine::Node& node, const nlohmann::json& props, const char* key,
                         const char* fallback) {
  std::string path = fallback;
  // The key is checked first because operator[] on a const json must not be given a missing key.
  if (props.is_object() && props.contains(key) && props[key].is_string()) path = props[key].get<std::string>();
  return node.Find(path);
}

engine::Tween Pulse(engine::Node& target) {
  // The target is relative to the layout's own scale: a node at 2.0 swings between 2.0 and 2.1.
  return engine::Tweens::Scale(target, target.scale() * RankingHeaderBase::PULSE_SCALE,
                               RankingHeaderBase::PULSE_DURATION)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace

engine::Node* RankingHeaderBase::Face(int index) const {
  return node().Find("Image" + std::to_string(index + 1));
}

engine::Node* RankingHeaderBase::RankMark(int index) const {
  return node().Find("RankImage" + std::to_string(index + 1));
}

void RankingHeaderBase::SetTitle(const std::string& title) {
  if (auto* text = node().Find("TitleImage/Text"); text && text->text()) text->text()->value = title;
}

void RankingHeaderBase::OnLoad() {
  crownObj = FindByProp(node(), props(), "crown", "Crown");
  no1Obj = FindByProp(node(), props(), "no1", "No1");
  SetTitle(PLACEHOLDER_TITLE);
}

void RankingHeaderBase::OnStart() {
  // A derived class must set personNum before this runs; with 3, "Image4" and "Image5" and their
  // marks are hidden.
  for (int i = personNum; i < NUM_PERSON; ++i) {
    if (auto* face = Face(i)) face->SetActive(false);
    if (auto* mark = RankMark(i)) mark->SetActive(false);
  }
  if (crownObj) mCrownPulse = Pulse(*crownObj);
  if (no1Obj) mNo1Pulse = Pulse(*no1Obj);
}

void RankingHeaderBase::OnDestroy() {
  mCrownPulse.Kill();
  mNo1Pulse.Kill();
}

}  // namespace vexilora
