// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/toolbar_buttons.h"

namespace {

// Tests toolbar icons as grids of colour indices, and the table that turns an index into a red,
// green and blue value. The helper walks a whole icon through IconPixel and returns the distinct
// indices, which lets two cases judge an icon by the colours present, whatever their place. One
// icon is compared pixel by pixel instead, and the table entry by entry. The cases share no state
// and can run in any order.
std::set<int> IndicesUsedBy(int icon) {
  std::set<int> used;
  for (int row = 0; row < IconEdge; ++row) {
    for (int column = 0; column < IconEdge; ++column) used.insert(IconPixel(icon, row, column));
  }
  return used;
}

}  // namespace

TEST(Icons, QuestionMarkIsTheGivenPicture) {
  const int rows[16][16] = {
      {0, 0, 0, 0, 0, 6, 6, 6, 6, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 6, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 6, 2, 2, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 6, 2, 2, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0},
      {0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0}, {0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 6, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      // EXPECT goes on after a mismatch, so one run lists every wrong pixel with its place.
      EXPECT_EQ(IconPixel(15, row, column), rows[row][column]) << "row " << row << " column " << column;
    }
  }
}

TEST(Icons, ColourTableHasTheGivenEntries) {
  // Entries are compared by position, since a colour may repeat: indices 0 and 18 are both {192,
  // 192, 192}.
  const int table[28][3] = {
      {192, 192, 192}, {0, 0, 123},     {0, 0, 132},     {0, 0, 156},     {0, 0, 189},     {0, 0, 206},
      {0, 0, 255},     {0, 123, 0},     {0, 123, 123},   {0, 255, 0},     {0, 255, 255},   {8, 8, 8},
      {66, 66, 66},    {90, 90, 90},    {123, 0, 0},     {132, 132, 0},   {128, 128, 128}, {164, 164, 164},
      {192, 192, 192}, {231, 231, 231}, {255, 0, 0},     {0, 0, 0},       {255, 255, 0},   {255, 255, 189},
      {196, 255, 255}, {255, 157, 157}, {157, 255, 157}, {255, 255, 157},
  };
  for (int i = 0; i < 28; ++i) {
    IconRgb c = IconColour(i);
    EXPECT_EQ(c.red, table[i][0]) << "index " << i;
    EXPECT_EQ(c.green, table[i][1]) << "index " << i;
    EXPECT_EQ(c.blue, table[i][2]) << "index " << i;
  }
}

// The colours each motif is described with.
TEST(Icons, MotifsUseTheirDescribedColours) {
  struct Case {
    int icon;
    std::vector<int> indices;
  };
  const Case cases[] = {
      {1, {21, 20}},          {2, {21, 23}}, {3, {21}},    {4, {21, 23, 6}},
      {5, {21, 23, 6, 20}},   {6, {21}},     {7, {21, 6}}, {8, {21, 6, 17, 24, 25, 26, 27}},
      {9, {21}},              {10, {21, 20}}, {11, {21, 22}}, {12, {21, 6}},
      {13, {21}},             {14, {21, 6}}, {15, {2, 6}},
  };
  for (const Case& c : cases) {
    std::set<int> used = IndicesUsedBy(c.icon);
    // Only presence is tested. An icon may use further indices, such as 0, without failing here.
    for (int index : c.indices) EXPECT_TRUE(used.count(index)) << "icon " << c.icon << " lacks index " << index;
  }
}

TEST(Icons, EveryIconHasAPictureAndStaysInsideItsCell) {
  for (int icon = 1; icon <= IconCount; ++icon) {
    // A blank icon yields the single index 0, and a flat one also has size 1, so both fail.
    EXPECT_GT(IndicesUsedBy(icon).size(), 1u) << "icon " << icon;
  }
  // Each triple is icon, row, column: icon numbers 0 and 16, then rows and columns just outside 0
  // to 15. They must read as index 0, which is also an ordinary pixel value, so a caller cannot
  // tell outside from background.
  const int outside[][3] = {{0, 0, 0}, {16, 0, 0}, {1, -1, 0}, {1, 0, 16}, {1, 16, 0}, {15, 0, -1}};
  for (const auto& o : outside) EXPECT_EQ(IconPixel(o[0], o[1], o[2]), 0);
}
