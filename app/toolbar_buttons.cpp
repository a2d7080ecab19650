// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolbar_buttons.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "app/app_state.h"
#include "platform/screen/graphics_kit.h"

namespace {

using IconRows = std::array<std::string_view, IconEdge>;

// One character per pixel. The legend gives the colour index of each character:
// position i of Legend is the character of index i.
//   .  0 transparent         n  1 navy (0,0,123)       d  2 dark blue (0,0,132)
//   m  3 (0,0,156)           j  4 (0,0,189)            k  5 (0,0,206)
//   B  6 blue (0,0,255)      g  7 dark green           t  8 teal (0,123,123)
//   G  9 green               C 10 cyan                 z 11 near black (8,8,8)
//   3 12 grey 66             5 13 grey 90              r 14 dark red (123,0,0)
//   o 15 olive (132,132,0)   8 16 grey 128             a 17 grey 164
//   s 18 grey 192            w 19 grey 231             R 20 red
//   # 21 black               Y 22 yellow               p 23 pale yellow (255,255,189)
//   c 24 pale cyan           q 25 pale red             h 26 pale green
//   l 27 pale yellow (255,255,157)
constexpr std::string_view Legend = ".ndmjkBgtGCz35ro8aswR#Ypcqhl";

// A colour's place here must equal its character's place in Legend: R is at position 20 in both,
// giving (255, 0, 0). Reordering one table without the other recolours every icon that uses the
// moved entries. Entry 0 stands for transparent and is not drawn, but it is also the answer for an
// index out of range.
constexpr std::array<IconRgb, IconColourCount> Colours = {{
    {192, 192, 192}, {0, 0, 123},     {0, 0, 132},     {0, 0, 156},     {0, 0, 189},
    {0, 0, 206},     {0, 0, 255},     {0, 123, 0},     {0, 123, 123},   {0, 255, 0},
    {0, 255, 255},   {8, 8, 8},       {66, 66, 66},    {90, 90, 90},    {123, 0, 0},
    {132, 132, 0},   {128, 128, 128}, {164, 164, 164}, {192, 192, 192}, {231, 231, 231},
    {255, 0, 0},     {0, 0, 0},       {255, 255, 0},   {255, 255, 189}, {196, 255, 255},
    {255, 157, 157}, {157, 255, 157}, {255, 255, 157},
}};

// Entry 0 is left empty so that a button number indexes the table directly. Its rows hold no
// characters, so they must not be read by column; IconPixel turns icon 0 away for that reason.
// Reading goes icon, row, column: Icons[1][8][2] is Y, the yellow handle on the red door.
constexpr std::array<IconRows, IconCount + 1> Icons = {{
    {},
    // 1: a red door standing open in a black frame
    {{
        ".#..............",
        ".##..##########.",
        ".#R#.#33333333#.",
        ".#RR##33333333#.",
        ".#RRR#33333333#.",
        ".#RRR#33333333#.",
        ".#RRR#33333333#.",
        ".#RRR#33333333#.",
        ".#YRR#33333333#.",
        ".#RRR#33333333#.",
        ".#RRR#33333333#.",
        ".#RRR#33333333#.",
        ".#RRR#33333333#.",
        ".#RR##33333333#.",
        ".#R#.##########.",
        ".##.............",
    }},
    // 2: a blank pale-yellow sheet with a folded corner
    {{
        "................",
        "..########......",
        "..#pppppp##.....",
        "..#pppppp#w#....",
        "..#pppppp####...",
        "..#ppppppppp#...",
        "..#ppppppppp#...",
        "..#ppppppppp#...",
        "..#ppppppppp#...",
        "..#ppppppppp#...",
        "..#ppppppppp#...",
        "..#ppppppppp#...",
        "..#ppppppppp#...",
        "..#ppppppppp#...",
        "..###########...",
        "................",
    }},
    // 3: an opening yellow folder under a blue curved arrow
    {{
        ".......BBBB.....",
        ".....BB....B....",
        "....B.......B.B.",
        "............BBB.",
        "...........BBBB.",
        "................",
        ".####...........",
        "#YYYY#######....",
        "#YYYYYYYYYYY#...",
        "#YY###########..",
        "#Y#YYYYYYYYYY#..",
        "#Y#YYYYYYYYY#...",
        "##YYYYYYYYYY#...",
        "#oYYYYYYYYY#....",
        "############....",
        "................",
    }},
    // 4: a blue diskette with a pale-yellow label
    {{
        "................",
        ".##############.",
        ".#B#pppppppp#B#.",
        ".#B#pppppppp#B#.",
        ".#B#pppppppp#B#.",
        ".#B#pppppppp#B#.",
        ".#B#pppppppp#B#.",
        ".#B#pppppppp#B#.",
        ".#B##########B#.",
        ".#BBBBBBBBBBBB#.",
        ".#BBB######BBB#.",
        ".#BBB#ss#s#BBB#.",
        ".#BBB#ss#s#BBB#.",
        ".#BBB#ss#s#BBB#.",
        ".##############.",
        "................",
    }},
    // 5: the diskette with red letters on the label
    {{
        "................",
        ".##############.",
        ".#B#pppppppp#B#.",
        ".#B#pRpRRpRp#B#.",
        ".#B#RpRRppRp#B#.",
        ".#B#RRRRRpRp#B#.",
        ".#B#RpRRRpRR#B#.",
        ".#B#pppppppp#B#.",
        ".#B##########B#.",
        ".#BBBBBBBBBBBB#.",
        ".#BBB######BBB#.",
        ".#BBB#ss#s#BBB#.",
        ".#BBB#ss#s#BBB#.",
        ".#BBB#ss#s#BBB#.",
        ".##############.",
        "................",
    }},
    // 6: two small pictures over an opening folder
    {{
        ".######.######..",
        ".#CCYC#.#CCCC#..",
        ".#CCCC#.#CRCC#..",
        ".#GGGG#.#GGGG#..",
        ".######.######..",
        "................",
        ".####...........",
        "#YYYY#######....",
        "#YYYYYYYYYYY#...",
        "#YY###########..",
        "#Y#YYYYYYYYYY#..",
        "#Y#YYYYYYYYY#...",
        "##YYYYYYYYYY#...",
        "#oYYYYYYYYY#....",
        "############....",
        "................",
    }},
    // 7: a diskette between four small pictures
    {{
        "#####......#####",
        "#CCY#......#CRC#",
        "#GGG#......#GGG#",
        "#####......#####",
        "....########....",
        "....#B#pp#B#....",
        "....#B#pp#B#....",
        "....#B####B#....",
        "....#BBBBBB#....",
        "....#B####B#....",
        "....#B#ss#B#....",
        "....########....",
        "#####......#####",
        "#CRC#......#CCY#",
        "#GGG#......#GGG#",
        "#####......#####",
    }},
    // 8: the same with two pictures faded
    {{
        "#####......aaaaa",
        "#CCY#......acqca",
        "#GGG#......ahhha",
        "#####......aaaaa",
        "....########....",
        "....#B#pp#B#....",
        "....#B#pp#B#....",
        "....#B####B#....",
        "....#BBBBBB#....",
        "....#B####B#....",
        "....#B#ss#B#....",
        "....########....",
        "aaaaa......#####",
        "accla......#CCY#",
        "ahhha......#GGG#",
        "aaaaa......#####",
    }},
    // 9: an arrow pointer with a small cross
    {{
        "#...............",
        "##..............",
        "#w#.............",
        "#ww#............",
        "#www#...........",
        "#wwww#..........",
        "#wwwww#.........",
        "#wwwwww#........",
        "#wwww####.......",
        "#ww#w#..........",
        "#w#.#w#....#....",
        "##...#w#...#....",
        "#....#w#.#####..",
        "......##...#....",
        "...........#....",
        "................",
    }},
    // 10: a four-way arrow cross with a small red x
    {{
        ".......#........",
        "......###.......",
        ".....#####......",
        ".......#........",
        ".......#........",
        "..#....#....#...",
        ".##....#....##..",
        "###############.",
        ".##....#....##..",
        "..#....#....#...",
        ".......#........",
        ".......#........",
        ".....#####..R.R.",
        "......###....R..",
        ".......#....R.R.",
        "................",
    }},
    // 11: a yellow lightning bolt beside a monitor
    {{
        "................",
        "................",
        "...YY...........",
        "..YY..##########",
        "..YY..#tttttttt#",
        ".YY...#tttttttt#",
        ".YYYY.#tttttttt#",
        "...YY.#tttttttt#",
        "..YY..#tttttttt#",
        "..Y...#tttttttt#",
        ".YY...#tttttttt#",
        ".Y....##########",
        "Y.........##....",
        "........######..",
        "................",
        "................",
    }},
    // 12: a strip of pictures over a projector with a blue play mark
    {{
        "################",
        "#CC#CC#CC#CC#CC#",
        "#GG#GG#GG#GG#GG#",
        "################",
        "................",
        "...###...###....",
        "..#555#.#555#...",
        "...###...###....",
        ".############...",
        ".#5B55555555#...",
        ".#5BB5555555###.",
        ".#5BBB555555#3#.",
        ".#5BB5555555###.",
        ".#5B55555555#...",
        ".############...",
        "................",
    }},
    // 13: a grey wrench
    {{
        "................",
        "..........##.##.",
        ".........#a#.#a#",
        ".........#8###8#",
        "........#8a8888#",
        ".......#8a888##.",
        "......#8a8##....",
        ".....#8a8#......",
        "....#8a8#.......",
        "...#8a8#........",
        "..#8a8#.........",
        ".#8a8#..........",
        "#8a8#...........",
        "#88#............",
        ".##.............",
        "................",
    }},
    // 14: a white "i" on a blue disc
    {{
        ".....######.....",
        "...##BBBBBB##...",
        "..#BBBBwwBBBB#..",
        ".#BBBBBwwBBBBB#.",
        ".#BBBBBBBBBBBB#.",
        "#BBBBBwwwBBBBBB#",
        "#BBBBBBwwBBBBBB#",
        "#BBBBBBwwBBBBBB#",
        "#BBBBBBwwBBBBBB#",
        "#BBBBBBwwBBBBBB#",
        "#BBBBBBwwBBBBBB#",
        ".#BBBBwwwwBBBB#.",
        ".#BBBBBBBBBBBB#.",
        "..#BBBBBBBBBB#..",
        "...##BBBBBB##...",
        ".....######.....",
    }},
    // 15: a blue question mark
    {{
        ".....BBBB.......",
        "....Bddddd......",
        "...Bdd...dd.....",
        "..Bdd.....dd....",
        "..dd......Bdd...",
        "..dd......Bdd...",
        "..........Bdd...",
        ".........Bdd....",
        "........Bdd.....",
        ".......Bdd......",
        "......Bdd.......",
        ".....Bdd........",
        ".....Bdd........",
        "................",
        ".....Bdd........",
        ".....Bdd........",
    }},
}};

// Runs during compilation only, so a mistyped icon stops the build instead of drawing wrongly. It
// starts at 1 because entry 0 is empty on purpose. A forgotten row is caught as well: the array
// fills it with an empty string, whose size is 0 and not 16. The last test keeps Legend and
// Colours the same length.
consteval bool IconsAreWellFormed() {
  for (int k = 1; k <= IconCount; ++k) {
    for (std::string_view row : Icons[k]) {
      if (row.size() != IconEdge) return false;
      for (char c : row) {
        if (Legend.find(c) == std::string_view::npos) return false;
      }
    }
  }
  return Legend.size() == IconColourCount;
}
static_assert(IconsAreWellFormed(), "every icon row is 16 legend characters");

// The three greys and two offsets from which one button state is drawn. light goes to the top and
// left edges, dark to the bottom and right ones. The offsets move the picture right and down by
// the same amount.
struct ButtonLook {
  uint8_t light, face, dark;
  int shadowOffset;  // 0: no shadow
  int iconOffset;
  bool washedOut;
};

// Indexed by the state given to DrawButtonState, so the order of the rows is fixed. Pressed swaps
// light and dark, which makes the button look sunken, and moves the icon from 5 to 6. With the
// pointer over a button the icon stays at 5 while its shadow goes from 6 to 7, so the icon seems
// to lift.
constexpr ButtonLook Looks[4] = {
    {255, 191, 100, 6, 5, false},  // normal
    {255, 191, 100, 7, 5, false},  // pointer over it
    {100, 128, 255, 0, 6, false},  // pressed
    {255, 191, 100, 0, 5, true},   // not available
};

// Paints the whole button ground, so a change of state needs no separate erasing. The light pair
// lies on rows 1 and 2 and columns bx and bx + 1, the dark pair on rows 25 and 26 and columns bx +
// 24 and bx + 25. For button 1, with bx at 5, the columns run from 5 to 30.
void DrawBevel(int bx, const ButtonLook& look) {
  const uint8_t l = look.light, f = look.face, d = look.dark;
  // The face has to come first, since it would cover edge lines drawn before it.
  FillBox(bx, 1, 25, 25, f, f, f);
  HLine(bx, 1, 25, l, l, l);
  HLine(bx + 1, 2, 24, l, l, l);
  VLine(bx, 1, 25, l, l, l);
  VLine(bx + 1, 1, 24, l, l, l);
  HLine(bx + 1, 26, 25, d, d, d);
  HLine(bx + 1, 25, 24, d, d, d);
  // The outer dark column starts at row 2 and the inner one at row 3, each just below the light
  // row that ends at that corner, so light and dark meet in a step.
  VLine(bx + 25, 2, 25, d, d, d);
  VLine(bx + 24, 3, 24, d, d, d);
}

enum class IconInk { Shadow, Colour, WashedOut };

// Draws one pass of icon k. The offset a serves both directions, and ink decides whether the
// icon's own colours, a grey version of them or a flat silhouette is put down.
void DrawIcon(int k, int bx, int a, IconInk ink) {
  for (int row = 0; row < IconEdge; ++row) {
    for (int column = 0; column < IconEdge; ++column) {
      uint8_t index = IconPixel(k, row, column);
      // Skipped pixels keep what is already there: the button face, or the shadow from the earlier
      // pass.
      if (index == 0) continue;
      const int x = bx + a + column;
      // The extra 1 is there because the button's top edge is on row 1, not 0. With bx 5 and a 5,
      // the pixel at row 0, column 1 lands on x 11, y 6; pressed, with a 6, it lands on x 12, y 7.
      const int y = a + row + 1;
      IconRgb c = IconColour(index);
      if (ink == IconInk::Shadow) {
        // The shadow ignores the pixel's colour, so it is the icon's outline filled with one
        // middle grey.
        PutPixel(x, y, 128, 128, 128);
      } else if (ink == IconInk::Colour) {
        // Blue is passed first here although IconRgb stores red first; swapping them would turn
        // the red door blue.
        PutPixel(x, y, c.blue, c.green, c.red);
      } else {
        // This is the mean of the three channels, averaged once more with white: (sum / 3 + 255) /
        // 2 equals (sum + 765) / 6. Black gives 127, pure red 170 and the 231 grey 243. The sum is
        // computed as int, and its largest result is 255, so the cast loses nothing.
        const auto g = static_cast<uint8_t>((c.red + c.green + c.blue + 765) / 6);
        PutPixel(x, y, g, g, g);
      }
    }
  }
}

}  // namespace

uint8_t IconPixel(int icon, int row, int column) {
  if (icon < 1 || icon > IconCount || row < 0 || row >= IconEdge || column < 0 || column >= IconEdge) return 0;
  // The compile-time check guarantees that the column exists and that the character is found, so
  // the position is at most 27 and fits in a byte.
  return static_cast<uint8_t>(Legend.find(Icons[icon][row][column]));
}

IconRgb IconColour(int index) {
  // An index out of range gets the light grey of entry 0 instead of a read past the table.
  if (index < 0 || index >= IconColourCount) return Colours[0];
  return Colours[index];
}

// Draws the button from nothing in the given state and remembers nothing; the caller decides which
// state applies and keeps the mouse pointer out of the way where needed.
void DrawButtonState(int button, int state) {
  // A number outside 1 to 15 or a state outside 0 to 3 draws nothing, which also keeps the lookups
  // in App.buttonX and Looks within their bounds.
  if (button < 1 || button > IconCount || state < 0 || state > 3) return;
  const int bx = App.buttonX[button];
  const ButtonLook& look = Looks[state];
  DrawBevel(bx, look);
  // The shadow goes down before the icon, so that the icon covers it where they overlap and only
  // the rim to the right and below stays visible. Pressed and unavailable buttons skip this pass.
  if (look.shadowOffset > 0) DrawIcon(button, bx, look.shadowOffset, IconInk::Shadow);
  DrawIcon(button, bx, look.iconOffset, look.washedOut ? IconInk::WashedOut : IconInk::Colour);
}
