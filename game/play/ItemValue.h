#pragma once

#include <array>
#include <string>

#include "game/play/ItemTypes.h"

namespace vexilora {

// The fixed table of play items, indexed by `ItemTypes`: the item's name, its
// price in coins per use and the description shown on the pre-play screen
// while the item is switched on.
struct ItemValue {
  static inline const std::array<std::string, ITEM_TYPE_NUM> names = {
      "PlusPoint", "PlusCoin", "PlusExp",     "PlusTime",
      "PlusPass",  "PlusLife", "MinusAnswer", "NoAD",
  };

  // NoAD's 1 is a placeholder: the pre-play screen prices that item itself.
  static constexpr std::array<int, ITEM_TYPE_NUM> needCoinNum = {
      500, 500, 500, 500, 1000, 1500, 1500, 1,
  };

  static inline const std::array<std::string, ITEM_TYPE_NUM> descriptions = {
      "獲得ポイント50%アップ",
      "獲得コイン2倍",
      "獲得経験値2倍",
      "制限時間5秒プラス",
      "パスの使用回数をプラス２",
      "ライフをプラス２",
      "解答の選択肢が減ります",
      "24時間広告が非表示になります",
  };

  static const std::string& Name(ItemTypes type) { return names[static_cast<int>(type)]; }
  static int NeedCoinNum(ItemTypes type) { return needCoinNum[static_cast<int>(type)]; }
  static const std::string& Description(ItemTypes type) {
    return descriptions[static_cast<int>(type)];
  }
};

}  // namespace vexilora
