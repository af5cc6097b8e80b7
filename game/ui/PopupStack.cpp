/*
 * Keeps one process-wide stack of the popups on screen, with the visible one at the back. Both
 * calls first purge entries whose owner is gone, so the callback they then run belongs to a popup
 * that still exists.
 */
#include "game/ui/PopupStack.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vexilora {

namespace {

struct Entry {
  engine::LifeToken owner;
  PopupStack::Action stepBack, comeBack;
};

std::vector<Entry>& Stack() {
  static std::vector<Entry> stack;
  return stack;
}

// Neither ordering before the other means the same owner, and this holds even for expired tokens.
bool Same(const engine::LifeToken& a, const engine::LifeToken& b) { return !a.owner_before(b) && !b.owner_before(a); }

void DropGone(std::vector<Entry>& stack) {
  stack.erase(std::remove_if(stack.begin(), stack.end(), [](const Entry& e) { return engine::IsExpired(e.owner); }),
              stack.end());
}

}  // namespace

bool PopupStack::Enter(const engine::LifeToken& owner, Action stepBack, Action comeBack) {
  auto& stack = Stack();
  DropGone(stack);
  // An owner entering again moves to the top; removing it before `under` is computed keeps it from
  // stepping itself back.
  stack.erase(std::remove_if(stack.begin(), stack.end(), [&](const Entry& e) { return Same(e.owner, owner); }),
              stack.end());
  const bool under = !stack.empty();
  if (under && stack.back().stepBack) stack.back().stepBack();
  stack.push_back({owner, std::move(stepBack), std::move(comeBack)});
  return under;
}

bool PopupStack::Leave(const engine::LifeToken& owner) {
  auto& stack = Stack();
  DropGone(stack);
  // Closing from below the top only forgets the entry: the popup above still shows.
  if (stack.empty() || !Same(stack.back().owner, owner)) {
    stack.erase(std::remove_if(stack.begin(), stack.end(), [&](const Entry& e) { return Same(e.owner, owner); }),
                stack.end());
    return false;
  }
  stack.pop_back();
  if (stack.empty()) return false;
  if (stack.back().comeBack) stack.back().comeBack();
  return true;
}

}  // namespace vexilora
