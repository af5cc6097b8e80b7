#pragma once

#include <array>
#include <string>
#include <vector>

// Build settings of the app. A namespace rather than a class, so that the
// subsystems that own further settings (server addresses, app identity) can
// add their members under the same name from their own headers.
namespace vexilora::AppSettings {

// The members of ヴェクシローラ, in display order. A display name is also the
// member's key on the server and the name of the member's icon file.
inline const std::vector<std::string> kMemberNames = {
    "朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか",
};

// Number of quiz groups.
inline constexpr int QUIZ_GROUP_NUM = 11;

// One name per quiz group; only the count matters (the number of groups).
inline const std::vector<std::string> kGroupNames = {
    "グループ1", "グループ2", "グループ3", "グループ4",  "グループ5",  "グループ6",
    "グループ7", "グループ8", "グループ9", "グループ10", "グループ11",
};

// Number of quiz levels (rows of the draw tables).
inline constexpr int QUIZ_LEVEL_NUM = 7;

using GroupNumTable = std::array<std::array<int, QUIZ_GROUP_NUM>, QUIZ_LEVEL_NUM>;

// For each level (row), how many quizzes of a play are drawn from each group
// (column = group 1 … 11). Every row sums to 10.
inline constexpr GroupNumTable kGroupNumOfLevel = {{
    {2, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1},
    {2, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 6},
    {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 6},
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
}};

// The same shape, used when the server asks for the demo draw.
inline constexpr GroupNumTable kGroupNumOfLevelDemo = {{
    {2, 2, 2, 0, 2, 2, 0, 0, 0, 0, 0},
    {2, 2, 2, 0, 2, 2, 0, 0, 0, 0, 0},
    {2, 2, 2, 0, 2, 2, 0, 0, 0, 0, 0},
    {2, 2, 2, 0, 2, 2, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 6},
    {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 6},
    {2, 2, 2, 0, 2, 2, 0, 0, 0, 0, 0},
}};

}  // namespace vexilora::AppSettings
