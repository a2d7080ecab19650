// SPDX-License-Identifier: GPL-3.0-or-later
// qvelor-import with the suggestion tool's finders: the face fit and the suggested points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/project_file.h"
#include "render_fixture.h"
#include "suggest_fixture.h"
#include "tests/support/run_program.h"
#include "tools/import_face_fit.h"
#include "tools/suggest_faces.h"

namespace {

using namespace render_test;
using namespace suggest_test;

constexpr const char* MissingModel = "/nonexistent/shape_predictor_68_face_landmarks.dat";

// A face whose eye landmarks ring the two given centres; the rest of it does not matter here.
FaceLandmarks FaceWithEyes(Vec2 left, Vec2 right) {
  FaceLandmarks face{};
  for (int k = 0; k < 6; ++k) {
    const double a = k * 3.14159265358979 / 3;
    face[LeftEyeFirst + k] = {left.x + 4 * std::cos(a), left.y + 2 * std::sin(a)};
    face[RightEyeFirst + k] = {right.x + 4 * std::cos(a), right.y + 2 * std::sin(a)};
  }
  return face;
}

// The mean position of the white pixels of a picture.
Vec2 WhiteCentre(const std::vector<uint8_t>& rgb, int width, int x0, int x1, int height) {
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      if (p[0] < 128) continue;
      const double w = p[0] / 255.0;
      sx += w * x;
      sy += w * y;
      n += w;
    }
  }
  return n > 0 ? Vec2{sx / n, sy / n} : Vec2{-1, -1};
}

TEST(FaceFit, TheEyesLandWhereTheyGoAtOneScale) {
  struct Case {
    int workWidth, workHeight;
    Vec2 left, right;
    int width, height;
  };
  const std::vector<Case> cases = {
      {1280, 960, {500, 400}, {700, 400}, 320, 240},  // a large face, shrunk
      {1280, 960, {100, 800}, {140, 800}, 320, 240},  // a small one near a corner, enlarged
      {800, 1200, {350, 500}, {470, 500}, 240, 320},  // a tall picture
  };
  for (const Case& c : cases) {
    Picture work{c.workWidth, c.workHeight, std::vector<uint8_t>(static_cast<size_t>(c.workWidth) * c.workHeight * 3, 0)};
    // A white disc on each eye centre, in proportion to the eyes' distance.
    const double r = Distance(c.left, c.right) / 12;
    for (Vec2 eye : {c.left, c.right})
      for (int y = static_cast<int>(eye.y - r); y <= eye.y + r; ++y)
        for (int x = static_cast<int>(eye.x - r); x <= eye.x + r; ++x)
          if (Distance({static_cast<double>(x), static_cast<double>(y)}, eye) <= r)
            std::fill_n(&work.rgb[(static_cast<size_t>(y) * c.workWidth + x) * 3], 3, uint8_t{255});
    const std::vector<uint8_t> out = FitFace(work, FaceWithEyes(c.left, c.right), c.width, c.height);
    ASSERT_EQ(out.size(), static_cast<size_t>(c.width) * c.height * 3);
    const EyePlace place = EyesGoTo(c.width, c.height);
    const Vec2 left = WhiteCentre(out, c.width, 0, c.width / 2, c.height);
    const Vec2 right = WhiteCentre(out, c.width, c.width / 2, c.width, c.height);
    EXPECT_NEAR(left.x, place.middle.x - place.span / 2, 0.75) << c.left.x;
    EXPECT_NEAR(right.x, place.middle.x + place.span / 2, 0.75) << c.left.x;
    EXPECT_NEAR(left.y, place.middle.y, 0.75) << c.left.x;
    EXPECT_NEAR(right.y, place.middle.y, 0.75) << c.left.x;
  }
}

class ImportWithFinders : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    for (const char* name : {"FACE.BMP", "CAT.BMP"}) fs::copy_file(fs::path(QV_SOURCE_DIR) / "assets" / name, dir_ / name);
  }

  RunResult Import(std::vector<std::string> args) {
    args.insert(args.begin(), QVELOR_IMPORT_BINARY);
    return RunCommand(args, {}, dir_.string());
  }

  uint16_t PointCount(const std::string& name) {
    const Bytes bytes = ReadFile(dir_ / name);
    ProjectContent content;
    EXPECT_EQ(DecodeProject(bytes.data(), bytes.size(), content), ProjectRead::Ok) << name;
    return content.pointCount;
  }

  fs::path dir_;
};

TEST_F(ImportWithFinders, SuggestedPointsGoIntoTheProject) {
  RunResult r = Import({"FACE.BMP", "FACE.BMP", "--names", "a,b", "--project", "P", "--points", "faces", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GE(PointCount("P.QVX"), 68);
  // Without a suggestion nothing is written.
  r = Import({"FACE.BMP", "CAT.BMP", "--names", "c,d", "--project", "Q", "--points", "features"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--points: --features: the pictures do not match"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "C.BMP"));
  EXPECT_FALSE(fs::exists(dir_ / "Q.QVX"));
  r = Import({"FACE.BMP", "CAT.BMP", "--points", "auto"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--points needs --project"), std::string::npos) << r.err;
  r = Import({"FACE.BMP", "CAT.BMP", "--project", "R", "--points", "all"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--points all: faces, features or auto"), std::string::npos) << r.err;
}

// Two portraits, one of them small in a corner of a larger photo: without --fit both are cut
// so that the eyes lie where the face fit puts them.
TEST_F(ImportWithFinders, TwoPortraitsAreFittedByTheirEyes) {
  const Picture face = ReadBmpPicture(dir_ / "FACE.BMP");
  Picture photo{800, 600, std::vector<uint8_t>(800 * 600 * 3, 90)};
  for (int y = 0; y < face.height; ++y)  // the portrait at 0.75 of its size, 380 right and 300 down
    for (int x = 0; x < face.width * 3 / 4; ++x)
      for (int c = 0; c < 3; ++c)
        photo.rgb[((static_cast<size_t>(300 + y * 3 / 4)) * 800 + 380 + x) * 3 + c] =
            face.rgb[(static_cast<size_t>(y) * face.width + x * 4 / 3) * 3 + c];
  WriteBmpPicture(dir_ / "photo.bmp", photo);
  const RunResult r = Import({"FACE.BMP", "photo.bmp", "--names", "a,b", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string error;
  ASSERT_TRUE(LoadLandmarkModel(DefaultLandmarkModel, error)) << error;
  const EyePlace place = EyesGoTo(320, 240);
  for (const char* name : {"A.BMP", "B.BMP"}) {
    const std::vector<FaceLandmarks> faces = FindFaces(ReadBmpPicture(dir_ / name));
    ASSERT_EQ(faces.size(), 1u) << name;
    Vec2 left, right;
    EyeCentres(faces[0], left, right);
    EXPECT_NEAR((left.x + right.x) / 2, place.middle.x, 3) << name;
    EXPECT_NEAR((left.y + right.y) / 2, place.middle.y, 3) << name;
    EXPECT_NEAR(Distance(left, right), place.span, 3) << name;
  }
}

TEST_F(ImportWithFinders, FaceFitNeedsAFaceOnEachAndTheModel) {
  RunResult r = Import({"FACE.BMP", "CAT.BMP", "--names", "a,b", "--fit", "face"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("CAT.BMP: --fit face finds no face on it"), std::string::npos) << r.err;
  r = Import({"FACE.BMP", "FACE.BMP", "--names", "a,b", "--fit", "face", "--model", MissingModel});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("libdlib-data"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "A.BMP"));
  // Without --fit, a pair that is not two faces, or a missing model, is cropped as before.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"FACE.BMP", "CAT.BMP", "--names", "c,d"},
        std::vector<std::string>{"FACE.BMP", "FACE.BMP", "--names", "e,f", "--model", MissingModel}}) {
    r = Import(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  EXPECT_TRUE(fs::exists(dir_ / "D.BMP"));
  EXPECT_TRUE(fs::exists(dir_ / "F.BMP"));
}

}  // namespace
