// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-suggest as a whole process: suggestions that follow a known map between the pictures,
// the anchors kept, the text format, the files written and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/project_file.h"
#include "render_fixture.h"
#include "suggest_fixture.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
#include "tools/suggest_picture.h"
#include "tools/suggest_plane.h"
#include "tools/suggest_text.h"

namespace {

using namespace render_test;
using namespace suggest_test;
using Map = std::function<Vec2(Vec2)>;

// Starts the suggestion tool as a child process and judges it by exit status, output and the files
// it leaves. Several tests warp a sample picture through a known map, so a suggested point can be
// checked by carrying its end position back and measuring how far it lands from its start. The
// fixture writes pictures and project into one folder, which serves both as drive D: and as
// working directory, then runs the tool and decodes its result. A project has to be made before a
// run that reads it, and a run without -o replaces that project. One test hands the results on to
// the renderer and the main program.
constexpr const char* MissingModel = "/nonexistent/shape_predictor_68_face_landmarks.dat";

// The end picture: each of its pixels q shows the start picture at back(q), bilinearly.
Picture Warp(const Picture& start, const Map& back) {
  // The copy brings size and buffer along; the loops then overwrite each colour byte.
  Picture out = start;
  for (int y = 0; y < start.height; ++y) {
    for (int x = 0; x < start.width; ++x) {
      // Walking over the end picture and asking back() for the source gives each end pixel exactly
      // one value. Pushing start pixels forward instead would leave holes wherever the map
      // enlarges.
      const Vec2 s = back({static_cast<double>(x), static_cast<double>(y)});
      // The limit of size minus 1.001 keeps the right and lower neighbours inside: at width 320
      // the largest sx is 318.999, so x0 is 318 and x0 + 1 is 319. Positions off the picture
      // repeat its edge. The picture must be at least 2 pixels each way, or the upper limit falls
      // below 0.
      const double sx = std::clamp(s.x, 0.0, start.width - 1.001), sy = std::clamp(s.y, 0.0, start.height - 1.001);
      const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
      // The fractions are the shares of the right and lower neighbours: s.x = 10.25 takes three
      // quarters from column 10 and one quarter from column 11.
      const double fx = sx - x0, fy = sy - y0;
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) { return start.rgb[(static_cast<size_t>(yy) * start.width + xx) * 3 + c]; };
        const double v = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                         fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
        // The four shares add up to 1, so the rounded value stays within 0 ... 255 and the cast
        // drops nothing.
        out.rgb[(static_cast<size_t>(y) * start.width + x) * 3 + c] = static_cast<uint8_t>(std::lround(v));
      }
    }
  }
  return out;
}

class SuggestTool : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test and calls SetUp before the test body, so
  // dir_ is set before a helper uses it.
  void SetUp() override { dir_ = MakeTempDir(); }

  // START.BMP and END.BMP on drive D: and a project P.QVX naming them, with these points.
  void MakeProject(const Picture& start, const Picture& end, const std::vector<ControlPoint>& points = {}) {
    // The files take the names the project gives them on drive D:, so calling this again in one
    // test replaces both pictures and the project.
    WriteBmpPicture(dir_ / "START.BMP", start);
    WriteBmpPicture(dir_ / "END.BMP", end);
    Project project;
    project.startName = "D:\\START.BMP";
    project.endName = "D:\\END.BMP";
    project.points = points;
    // Other tests lean on this value: the anchored test reads 5 back, and the render test looks
    // for frame05.bmp.
    project.frameCount = 5;
    // The blend limits are written in ten-thousandths: 1000 and 9000 are read back as 0.1 and 0.9.
    project.startBlend = 1000;
    project.endBlend = 9000;
    WriteFile(dir_ / "P.QVX", ProjectBytes(project));
  }

  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), QVELOR_SUGGEST_BINARY);
    return RunCommand(args, {{"QVELOR_DRIVE_D", dir_.string()}}, dir_.string());
  }

  ProjectContent Read(const std::string& name) {
    const Bytes bytes = ReadFile(dir_ / name);
    ProjectContent content;
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void. After
    // a failed read the caller still gets a content to look at.
    EXPECT_EQ(DecodeProject(bytes.data(), bytes.size(), content), ProjectRead::Ok) << name;
    return content;
  }

  std::vector<ControlPoint> Points(const std::string& name) {
    const ProjectContent c = Read(name);
    // Entry 0 of the table is not a point: with pointCount 3 the points are entries 1 to 3. The
    // returned vector counts from 0.
    return std::vector<ControlPoint>(c.points.begin() + 1, c.points.begin() + 1 + c.pointCount);
  }

  // The mean distance, on the start picture, between each start position and where the known
  // map takes its end position back to.
  static double MeanError(const std::vector<ControlPoint>& points, const Map& back) {
    double sum = 0;
    for (const ControlPoint& p : points) {
      // The known maps run from end to start, so the end position is the one carried over, and the
      // error is in start picture pixels.
      const Vec2 s = back({static_cast<double>(p.endX), static_cast<double>(p.endY)});
      sum += Distance(s, {static_cast<double>(p.startX), static_cast<double>(p.startY)});
    }
    // An empty result gives a huge error, so a run without points fails the caller's limit instead
    // of dividing by zero.
    return points.empty() ? 1e9 : sum / static_cast<double>(points.size());
  }

  static Picture Sample(const char* name) { return ReadBmpPicture(fs::path(QV_SOURCE_DIR) / "assets" / name); }

  fs::path dir_;
};

// A gentle affine map with a smooth bump, end picture to start picture.
Vec2 BentBack(Vec2 q) {
  // A Gaussian hill of 3 pixels at (170, 110) with a spread of 45: at 45 pixels from its middle it
  // has sunk to about 1.8.
  const double bump = 3.0 * std::exp(-(std::pow(q.x - 170, 2) + std::pow(q.y - 110, 2)) / (2 * 45.0 * 45.0));
  // The hill bends the map, so no single affine map reproduces it. At (170, 110) the result is
  // (174.5, 110.2), of which the hill contributes 3 across and 1.5 down.
  return {1.03 * q.x + 0.04 * q.y - 8 + bump, -0.03 * q.x + 0.98 * q.y + 6 + 0.5 * bump};
}

// A similarity: turned by 6 degrees and scaled by 1.08 about the middle, and shifted.
Vec2 SimilarBack(Vec2 q) {
  // The map runs from end to start, so the scale is the inverse, 1 / 1.08, and the turn below is
  // undone rather than applied.
  const double a = 6 * 3.14159265358979 / 180, s = 1 / 1.08;
  // The shift of (6, -4) comes off before turn and scale are undone about (160, 120): end position
  // (166, 116) gives dx = dy = 0 and lands on the middle.
  const double dx = q.x - 160 - 6, dy = q.y - 120 + 4;
  return {160 + s * (std::cos(a) * dx + std::sin(a) * dy), 120 + s * (-std::sin(a) * dx + std::cos(a) * dy)};
}

// The plain run and the run with --flow must meet the same limits on count, error and spread.
TEST_F(SuggestTool, FeaturesFollowABentAffineMap) {
  const Picture cat = Sample("CAT.BMP");
  MakeProject(cat, Warp(cat, BentBack));
  for (const char* flow : {"", "--flow"}) {
    std::vector<std::string> args = {"P.QVX", "--features", "-o", "F.QVX"};
    // The empty string stands for no extra option; passed on, it would reach the tool as an
    // argument of its own.
    if (*flow) args.push_back(flow);
    const RunResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<ControlPoint> points = Points("F.QVX");
    // The count is checked along with the error, because a handful of good pairs could pass the
    // mean alone.
    EXPECT_GE(points.size(), 40u) << flow;
    EXPECT_LE(MeanError(points, BentBack), 1.5) << flow;
    // Spread, not clustered: every sixth of the picture holds a point.
    for (int cell = 0; cell < 6; ++cell) {
      // Cells run in two rows of three. For a 320 x 240 picture cell 4 begins at column 106 and
      // row 120 and is 106 wide and 120 high.
      const int left = (cell % 3) * cat.width / 3, top = (cell / 3) * cat.height / 2;
      EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const ControlPoint& p) {
        return p.startX >= left && p.startX < left + cat.width / 3 && p.startY >= top && p.startY < top + cat.height / 2;
      })) << "cell " << cell << " " << flow;
    }
  }
}

// The first run asks for --faces, the second names no mode. Equal point texts show that the tool
// settled on the face points by itself.
TEST_F(SuggestTool, FacesFollowASimilarityAndAreChosenByThemselves) {
  const Picture face = Sample("FACE.BMP");
  MakeProject(face, Warp(face, SimilarBack));
  RunResult r = Run({"P.QVX", "--faces", "-o", "F.QVX", "--text", "f.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<ControlPoint> points = Points("F.QVX");
  // The dlib model marks 68 landmarks on a face, and the result has to hold at least that many
  // points.
  EXPECT_GE(points.size(), 68u);
  EXPECT_LE(MeanError(points, SimilarBack), 2.5);
  r = Run({"P.QVX", "-o", "A.QVX", "--text", "a.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), ReadFile(dir_ / "f.txt"));
}

// Two unrelated pictures have no true map to compare with, so the three anchors themselves define
// what the other points must follow.
TEST_F(SuggestTool, AnchoredKeepsTheAnchorsAndCarriesTheFace) {
  // The second anchor has its own time window, 0.1 to 0.9, so falling back to the usual 0 to 1
  // would show up in the comparison below.
  const std::vector<ControlPoint> anchors = {MakePoint(130, 121, 117, 90, 80), MakePoint(200, 125, 235, 107, 70, 0.1f, 0.9f),
                                             MakePoint(162, 192, 187, 210, 60)};
  MakeProject(Sample("FACE.BMP"), Sample("CAT.BMP"), anchors);
  const RunResult r = Run({"P.QVX", "--anchored"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const ProjectContent c = Read("P.QVX");  // replaced in place
  // Stopping here on too few points also keeps the reads of entries 1 to 3 below meaningful.
  ASSERT_GE(c.pointCount, 3 + 60);
  for (size_t i = 0; i < anchors.size(); ++i) {
    // The anchors must come first and in their old order: anchor i sits in entry i + 1.
    const ControlPoint& p = c.points[i + 1];
    EXPECT_EQ(p.startX, anchors[i].startX);
    EXPECT_EQ(p.startY, anchors[i].startY);
    EXPECT_EQ(p.endX, anchors[i].endX);
    EXPECT_EQ(p.endY, anchors[i].endY);
    EXPECT_EQ(p.radius, anchors[i].radius);
    EXPECT_FLOAT_EQ(p.startTransl, anchors[i].startTransl);
    EXPECT_FLOAT_EQ(p.endTransl, anchors[i].endTransl);
  }
  // Names and options stay as they were.
  EXPECT_EQ(c.imageNames[1], "D:\\START.BMP");
  EXPECT_EQ(c.imageNames[2], "D:\\END.BMP");
  EXPECT_EQ(c.frameCount, 5);
  EXPECT_NEAR(static_cast<double>(c.startBlend), 0.1, 1e-9);
  EXPECT_NEAR(static_cast<double>(c.endBlend), 0.9, 1e-9);
  // The anchors' affine map carries the face: the suggested pairs follow it, to the rounding of
  // a start position to its pixel (half a pixel's diagonal) as the map enlarges it; only where
  // the map takes the border off the picture does a pair hold it on the border instead.
  std::vector<Vec2> from, to;
  for (const ControlPoint& a : anchors) {
    from.push_back({static_cast<double>(a.startX), static_cast<double>(a.startY)});
    to.push_back({static_cast<double>(a.endX), static_cast<double>(a.endY)});
  }
  PlaneMap forward, backward;
  // Three pairs off one line fix an affine map exactly, so the two fits are each other's inverse
  // and differ only in which picture the error is measured on.
  ASSERT_TRUE(FitAffine(from, to, forward));
  ASSERT_TRUE(FitAffine(to, from, backward));
  auto onBorder = [](int x, int y) { return x == 0 || y == 0 || x == 319 || y == 239; };
  bool topHeld = false;
  // Entries 1 to 3 are the anchors, so the suggested points begin at 4.
  for (int i = 4; i <= c.pointCount; ++i) {
    const ControlPoint& p = c.points[i];
    const Vec2 s{static_cast<double>(p.startX), static_cast<double>(p.startY)};
    const Vec2 e{static_cast<double>(p.endX), static_cast<double>(p.endY)};
    // Meeting one of the two limits is enough: 2 pixels on the end picture or 1 pixel on the start
    // picture.
    const bool follows = Distance(ApplyMap(forward, s), e) < 2.0 || Distance(ApplyMap(backward, e), s) < 1.0;
    const bool held = onBorder(p.startX, p.startY) && onBorder(p.endX, p.endY);
    EXPECT_TRUE(follows || held) << i << ": " << p.startX << "," << p.startY << " -> " << p.endX << "," << p.endY;
    // Only a pair on the top edge of both pictures that the map does not explain counts here. It
    // proves that the border exception was really needed.
    topHeld = topHeld || (held && p.startY == 0 && p.endY == 0 && !follows);
  }
  EXPECT_TRUE(topHeld);  // the affine map lifts the top edge of the face off the cat's picture
}

// With --faces, with --features and with no mode, the run must fail with status 1, name --anchored
// as the way out and leave the project's bytes alone. No -o is given, so a wrongly accepted run
// would overwrite P.QVX.
TEST_F(SuggestTool, NoModeFitsAFaceAndACatWithoutAnchors) {
  MakeProject(Sample("FACE.BMP"), Sample("CAT.BMP"));
  const Bytes before = ReadFile(dir_ / "P.QVX");
  for (const char* mode : {"--faces", "--features", ""}) {
    const RunResult r = *mode ? Run({"P.QVX", mode}) : Run({"P.QVX"});
    EXPECT_EQ(r.exitCode, 1) << mode;
    EXPECT_NE(r.err.find("--anchored"), std::string::npos) << mode << ": " << r.err;
  }
  EXPECT_EQ(ReadFile(dir_ / "P.QVX"), before);
}

// The three points off one line are there for --anchored, which needs them to fit its map.
TEST_F(SuggestTool, WithoutTheModelFacesAreRefusedAndTheOtherModesWork) {
  const Picture cat = Sample("CAT.BMP");
  MakeProject(cat, Warp(cat, BentBack), {MakePoint(60, 60, 55, 50, 30), MakePoint(250, 70, 240, 62, 30),
                                         MakePoint(150, 200, 140, 196, 30)});
  RunResult r = Run({"P.QVX", "--faces", "--model", MissingModel});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("libdlib-data"), std::string::npos) << r.err;
  for (const char* mode : {"--features", "--anchored"}) {
    // Writing to OUT.QVX leaves P.QVX with its three points for the next runs.
    r = Run({"P.QVX", mode, "--model", MissingModel, "-o", "OUT.QVX"});
    EXPECT_EQ(r.exitCode, 0) << mode << ": " << r.err;
  }
  // With neither mode nor model the tool must end up with the points of --features. The run it is
  // compared with is not given --model at all.
  r = Run({"P.QVX", "--model", MissingModel, "-o", "AUTO.QVX", "--text", "auto.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Run({"P.QVX", "--features", "-o", "FEAT.QVX", "--text", "feat.txt"}).exitCode, 0);
  EXPECT_EQ(ReadFile(dir_ / "auto.txt"), ReadFile(dir_ / "feat.txt"));
}

TEST_F(SuggestTool, PointsTakenFromTextAndWrittenBackAsText) {
  const Picture cat = Sample("CAT.BMP");
  MakeProject(cat, cat, {MakePoint(1, 2, 3, 4, 5)});
  // The input mixes CRLF and LF and opens with a comment; the text written back holds only the
  // point lines, each ended by LF.
  const std::string text = "# hand-edited\r\n10 20 30 40 25 0.0000 1.0000\n319 239 0 0 80 0.2500 0.7500\n";
  WriteFile(dir_ / "in.txt", Bytes(text.begin(), text.end()));
  RunResult r = Run({"P.QVX", "--from-text", "in.txt", "-o", "T.QVX", "--text", "out.txt", "--marks", "m.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The files are named one to a line: marks, text, project.
  EXPECT_EQ(r.out, "m.png\nout.txt\nT.QVX\n");
  const Bytes out = ReadFile(dir_ / "out.txt");
  EXPECT_EQ(std::string(out.begin(), out.end()), "10 20 30 40 25 0.0000 1.0000\n319 239 0 0 80 0.2500 0.7500\n");
  const std::vector<ControlPoint> points = Points("T.QVX");
  // Without --keep the project's own point is replaced, so there are two points and not three.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].startX, 319);
  EXPECT_EQ(points[1].radius, 80);
  EXPECT_FLOAT_EQ(points[1].startTransl, 0.25f);
  // --keep appends to the point already there.
  r = Run({"P.QVX", "--from-text", "in.txt", "--keep", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::vector<ControlPoint> kept = Points("P.QVX");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].startX, 1);
  EXPECT_EQ(kept[2].startX, 319);
  // The marks: both pictures side by side at twice their size.
  PngImage marks;
  ASSERT_TRUE(ReadPng((dir_ / "m.png").string(), marks));
  EXPECT_EQ(marks.width, 4 * cat.width);
  EXPECT_EQ(marks.height, 2 * cat.height);
  // Source pixel (150, 200) lies well away from the points in the file. Doubled it is (300, 400)
  // on the left picture, and the right one begins 2 * width further on.
  const uint8_t* far = &cat.rgb[(static_cast<size_t>(200) * cat.width + 150) * 3];
  EXPECT_EQ(marks.At(300, 400), (Rgb{far[0], far[1], far[2]}));
  EXPECT_EQ(marks.At(2 * cat.width + 300, 400), (Rgb{far[0], far[1], far[2]}));
}

// --max limits the whole project, not just the new points: with --keep the two old points leave
// room for 28 new ones, and the total is again 30.
TEST_F(SuggestTool, MaxHoldsTheProjectsPointCount) {
  const Picture cat = Sample("CAT.BMP");
  MakeProject(cat, Warp(cat, BentBack), {MakePoint(1, 2, 3, 4, 5), MakePoint(9, 9, 9, 9, 9)});
  ASSERT_EQ(Run({"P.QVX", "--features", "--max", "30", "-o", "M.QVX"}).exitCode, 0);
  EXPECT_EQ(Points("M.QVX").size(), 30u);
  ASSERT_EQ(Run({"P.QVX", "--features", "--max", "30", "--keep", "-o", "K.QVX"}).exitCode, 0);
  const std::vector<ControlPoint> kept = Points("K.QVX");
  ASSERT_EQ(kept.size(), 30u);
  EXPECT_EQ(kept[1].startX, 9);
}

TEST_F(SuggestTool, RefusalsAndUsageErrors) {
  const Picture cat = Sample("CAT.BMP");
  // Two points are one too few for --anchored and exactly fill --max 2; both refusals below depend
  // on that.
  MakeProject(cat, cat, {MakePoint(1, 2, 3, 4, 5), MakePoint(9, 9, 9, 9, 9)});
  WriteFile(dir_ / "bad.txt", {'1', ' ', '2', '\n'});
  // Column 320 is one past the last column of a 320-pixel picture.
  WriteFile(dir_ / "wide.txt", Bytes{'3', '2', '0', ' ', '0', ' ', '0', ' ', '0', ' ', '9', ' ', '0', ' ', '1', '\n'});
  WriteFile(dir_ / "V2.QVX", [&] {
    Bytes b = ReadFile(dir_ / "P.QVX");
    // A 2 in this byte is what makes the tool report a newer version. The change goes into a copy,
    // so P.QVX stays readable for the other cases.
    b[12] = 2;
    return b;
  }());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // a part of standard error
  };
  // Status 2 marks a faulty command line, status 1 a well-formed request that cannot be met. The
  // last case puts escape and bell characters in a file name: they must come back spelled out as
  // \x1b and \x07, so that the message cannot steer a terminal.
  const std::vector<Case> cases = {
      {{}, 2, "qvelor-suggest: a project is needed"},
      {{"P.QVX", "--max", "0"}, 2, "--max 0: a number 1 ... 250"},
      {{"P.QVX", "--from-text", "bad.txt", "--faces"}, 2, "no mode goes with it"},
      {{"NONE.QVX"}, 1, "project NONE.QVX: no such file"},
      {{"V2.QVX"}, 1, "written by a newer version"},
      {{"P.QVX", "--anchored"}, 1, "--anchored needs at least 3 points in the project"},
      {{"P.QVX", "--from-text", "bad.txt"}, 1, "bad.txt: line 1: 7 fields are needed"},
      {{"P.QVX", "--from-text", "wide.txt"}, 1, "wide.txt: point 1 lies outside the 320 x 240 pictures"},
      {{"P.QVX", "--from-text", "no.txt"}, 1, "no.txt: no such file"},
      {{"P.QVX", "--from-text", "/dev/null"}, 1, "/dev/null: is not a regular file"},
      {{"P.QVX", "--keep", "--max", "2", "--features"}, 1, "holds 2 points already; --max 2 leaves no room"},
      {{"P.QVX", "--from-text", "bad\x1b]0;x\x07.txt"}, 1, "bad\\x1b]0;x\\x07.txt: no such file"},
  };
  const Bytes before = ReadFile(dir_ / "P.QVX");
  for (const Case& c : cases) {
    const RunResult r = Run(c.args);
    const std::string line = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(r.exitCode, c.status) << line << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << line << ": " << r.err;
    EXPECT_EQ(r.out, "") << line;
  }
  EXPECT_EQ(ReadFile(dir_ / "P.QVX"), before);
  // A file that cannot be written leaves the project as it was.
  const std::string good = "1 1 2 2 20 0 1\n";
  WriteFile(dir_ / "good.txt", Bytes(good.begin(), good.end()));
  // The project would be replaced in place here, so its unchanged bytes show that a failed marks
  // picture stops the project from being written.
  const RunResult r = Run({"P.QVX", "--from-text", "good.txt", "--marks", "nodir/m.png"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("nodir/m.png"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "P.QVX"), before);
}

// The red marks the work screen draws for a point: two pixels left and two right of it.
bool MarkedAt(const PngImage& screen, int x, int y) {
  // For a point at (10, 20) the four pixels looked at are (9, 48), (11, 48), (9, 50) and (11, 50).
  for (int dx : {-1, 1}) {
    for (int dy : {0, 2}) {
      const int sx = x + dx, sy = 28 + y + dy;  // below the toolbar
      // A mark cut off by the screen's edge, as for a point in column 0, is passed over and does
      // not count as lacking.
      if (sx < 0 || sx >= screen.width || sy >= screen.height) continue;
      if (!(screen.At(sx, sy) == Rgb{255, 0, 0})) return false;
    }
  }
  return true;
}

TEST_F(SuggestTool, ProjectsOfEveryModeRenderAndLoadInTheProgram) {
  const Picture face = Sample("FACE.BMP"), cat = Sample("CAT.BMP");
  struct Case {
    const char* mode;
    Picture start, end;
    std::vector<ControlPoint> anchors;
  };
  const std::vector<Case> cases = {
      {"--faces", face, Warp(face, SimilarBack), {}},
      {"--features", cat, Warp(cat, BentBack), {}},
      {"--anchored", face, cat, {MakePoint(130, 121, 117, 90, 80), MakePoint(200, 125, 235, 107, 80),
                                 MakePoint(162, 192, 187, 210, 80)}},
  };
  for (const Case& c : cases) {
    MakeProject(c.start, c.end, c.anchors);
    RunResult r = Run({"P.QVX", c.mode, "-o", "S.QVX"});
    ASSERT_EQ(r.exitCode, 0) << c.mode << ": " << r.err;
    const std::vector<ControlPoint> points = Points("S.QVX");
    // Frames of the mode before are cleared away, or an old frame05.bmp could satisfy the check
    // below.
    fs::remove_all(dir_ / "frames");
    fs::create_directory(dir_ / "frames");
    r = RunCommand({QVELOR_RENDER_BINARY, "S.QVX", "-o", "frames", "--quiet"}, {{"QVELOR_DRIVE_D", dir_.string()}},
                   dir_.string());
    EXPECT_EQ(r.exitCode, 0) << c.mode << ": " << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "frames" / "frame05.bmp")) << c.mode;

    // The last move parks the pointer at (600, 300), below the pictures, whose rows end at 267 on
    // the screen.
    const std::string load = "click 75 12\nwait 50\nkey Backspace Backspace Backspace Backspace Backspace\n"
                             "type S.QVX\nkey Enter\nwait 50\nmove 600 300\nsnap loaded.png\n";
    r = RunQvelor(load, {}, {{"QVELOR_DRIVE_D", dir_.string()}}, dir_.string());
    EXPECT_EQ(r.exitCode, 3) << c.mode << ": " << r.err;
    PngImage screen;
    ASSERT_TRUE(ReadPng((dir_ / "loaded.png").string(), screen)) << c.mode;
    // The start picture is on the screen, so the pictures were found and admitted: a pixel
    // clear of every mark shows it (within the levels the screen's pixel format rounds away).
    int x = 2, y = 2;
    // A mark reaches one column to each side and two rows down, so a pixel at least 3 columns or 4
    // rows from a point is free of it. The search steps along row 2.
    while (std::any_of(points.begin(), points.end(),
                       [&](const ControlPoint& p) { return std::abs(p.startX - x) < 3 && std::abs(p.startY - y) < 4; }))
      x += 5;
    const uint8_t* pixel = &c.start.rgb[(static_cast<size_t>(y) * c.start.width + x) * 3];
    const Rgb shown = screen.At(x, 28 + y);
    EXPECT_NEAR(shown.r, pixel[0], 8) << c.mode;
    EXPECT_NEAR(shown.g, pixel[1], 8) << c.mode;
    EXPECT_NEAR(shown.b, pixel[2], 8) << c.mode;
    for (size_t i = 0; i < points.size(); ++i) {
      const ControlPoint& p = points[i];
      EXPECT_TRUE(MarkedAt(screen, p.startX, p.startY)) << c.mode << " point " << i + 1 << " start";
      // The end picture starts at screen column 320, directly right of the start picture.
      EXPECT_TRUE(MarkedAt(screen, 320 + p.endX, p.endY)) << c.mode << " point " << i + 1 << " end";
    }
  }
}

TEST_F(SuggestTool, HelpAndVersion) {
  RunResult r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* part : {"--faces", "--features", "--anchored", "--keep", "--max N", "--marks", "--text", "--from-text"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  r = Run({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(r.out.rfind("qvelor-suggest (Quintavelorn) ", 0), 0u) << r.out;
}

}  // namespace
