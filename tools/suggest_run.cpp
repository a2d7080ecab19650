// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/suggest_run.h"

#include "platform/printable_name.h"
#include "tools/suggest_faces.h"
#include "tools/suggest_features.h"
#include "tools/suggest_modes.h"

namespace {

// The one face on each picture, or none when either shows none or more than one.
bool OneFaceEach(const Picture& start, const Picture& end, FaceLandmarks& a, FaceLandmarks& b) {
  // The end picture is searched only when the start picture shows exactly one face, and a and b
  // are written only on success.
  const std::vector<FaceLandmarks> onStart = FindFaces(start);
  if (onStart.size() != 1) return false;
  const std::vector<FaceLandmarks> onEnd = FindFaces(end);
  if (onEnd.size() != 1) return false;
  a = onStart[0];
  b = onEnd[0];
  return true;
}

// Unlike Automatic, this mode accepts several faces on a picture and takes the first that
// FindFaces returned.
bool Faces(const Picture& start, const Picture& end, const SuggestRequest& request, Suggestion& out,
           std::string& error) {
  if (!LoadLandmarkModel(request.modelPath, error)) {
    // The loader's own message is in error at this point; it is read and put back with the mode's
    // name in front.
    error = "--faces: " + PrintableHostName(error);
    return false;
  }
  const std::vector<FaceLandmarks> onStart = FindFaces(start);
  const std::vector<FaceLandmarks> onEnd = FindFaces(end);
  if (onStart.empty() || onEnd.empty()) {
    // When neither picture shows a face, the message names the start picture.
    error = std::string("--faces: no face found on the ") + (onStart.empty() ? "start" : "end") +
            " picture (--anchored carries a face through points placed by hand)";
    return false;
  }
  // The start picture's size stands for both, as the two pictures are of one size.
  out = FromFaces(onStart[0], onEnd[0], start.width, start.height);
  return true;
}

// Shared by Features and Automatic, which have already checked that there are enough matches. The
// null pointer tells FromMatches to use the smooth map, and the flow is computed only on request.
Suggestion FromFeatures(const Picture& start, const Picture& end, const SuggestRequest& request,
                        const FeatureMatches& matches) {
  std::vector<Vec2> flow;
  if (request.flow) flow = OpticalFlow(start, end);
  return FromMatches(matches, request.flow ? &flow : nullptr, start.width, start.height);
}

// The part of the refusal that Features and Automatic have in common, such as "5 of 40 matched
// details agree", followed by the number needed.
std::string NoMatch(const FeatureMatches& matches) {
  return std::to_string(matches.start.size()) + " of " + std::to_string(matches.candidates) +
         " matched details agree, " + std::to_string(FewestMatches) + " are needed";
}

bool Features(const Picture& start, const Picture& end, const SuggestRequest& request, Suggestion& out,
              std::string& error) {
  const FeatureMatches matches = MatchFeatures(start, end);
  if (static_cast<int>(matches.start.size()) < FewestMatches) {
    error = "--features: the pictures do not match as two shots of one subject (" + NoMatch(matches) +
            "); --anchored works from three or more points placed by hand";
    return false;
  }
  out = FromFeatures(start, end, request, matches);
  return true;
}

// The anchors are request.kept, the same points that SuggestPoints later hands to ComposePoints. A
// model that cannot be loaded is no failure here, and its message is dropped.
bool Anchored(const Picture& start, const Picture& end, const SuggestRequest& request, Suggestion& out,
              std::string& error) {
  std::vector<FaceLandmarks> onStart, onEnd;
  std::string ignored;
  // Without the model the grid still fills the picture: a face only adds detail.
  if (LoadLandmarkModel(request.modelPath, ignored)) {
    onStart = FindFaces(start);
    // FromAnchors prefers a face on the start picture, so the end picture is searched only when
    // there is none.
    if (onStart.empty()) onEnd = FindFaces(end);
  }
  // A null pointer means no face. The others point into the local vectors and are valid only
  // during this call.
  return FromAnchors(request.kept, onStart.empty() ? nullptr : &onStart[0], onEnd.empty() ? nullptr : &onEnd[0],
                     start.width, start.height, out, error);
}

// Tries the faces first, then the matched details, and refuses only when both fail. Two faces on
// one picture send it on to the details, since nothing tells which face is meant.
bool Automatic(const Picture& start, const Picture& end, const SuggestRequest& request, Suggestion& out,
               std::string& error) {
  std::string modelError;
  FaceLandmarks a, b;
  // A model that cannot be loaded only rules out the faces. Its message waits in modelError and
  // reaches the user if the details do not match either.
  if (LoadLandmarkModel(request.modelPath, modelError) && OneFaceEach(start, end, a, b)) {
    out = FromFaces(a, b, start.width, start.height);
    return true;
  }
  const FeatureMatches matches = MatchFeatures(start, end);
  if (static_cast<int>(matches.start.size()) >= FewestMatches) {
    out = FromFeatures(start, end, request, matches);
    return true;
  }
  // An empty modelError is taken to mean that the model was loaded and the faces were the
  // obstacle.
  const std::string why =
      modelError.empty() ? "the pictures do not show one face each" : PrintableHostName(modelError);
  error = why + ", and they do not match as two shots of one subject (" + NoMatch(matches) +
          "); place three or more points by hand (the eyes and the mouth) and use --anchored";
  return false;
}

}  // namespace

// Each mode fills the same Suggestion, so the steps after the switch are common to all four. When
// the mode fails, added is left as it was and error holds that mode's message.
bool SuggestPoints(const Picture& start, const Picture& end, const SuggestRequest& request,
                   std::vector<ControlPoint>& added, std::string& error) {
  Suggestion found;
  bool ok = false;
  switch (request.mode) {
    case SuggestMode::Faces: ok = Faces(start, end, request, found, error); break;
    case SuggestMode::Features: ok = Features(start, end, request, found, error); break;
    case SuggestMode::Anchored: ok = Anchored(start, end, request, found, error); break;
    case SuggestMode::Automatic: ok = Automatic(start, end, request, found, error); break;
  }
  if (!ok) return false;
  // The kept points are passed along with the found and the filling pairs, but the result is only
  // what comes in addition to them, with room as its limit.
  added = ComposePoints(request.kept, found.found, found.fill, start.width, start.height, request.room);
  if (added.empty()) {
    error = "no point could be suggested inside the pictures";
    return false;
  }
  return true;
}
