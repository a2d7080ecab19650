// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/output_clash.h"

#include <cctype>
#include <filesystem>

#include "platform/printable_name.h"

namespace {

namespace fs = std::filesystem;

// What an output would replace: an existing file, or a new name in a folder.
struct Place {
  FileIdentity identity;  // of the file, or of its folder when newName is set
  std::string newName;    // folded to upper case; empty for an existing file
  bool known = false;     // false when not even the folder is there (the output fails anyway)
};

std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return folded;
}

Place PlaceOf(const std::string& path) {
  Place place;
  if (IdentityOfPath(path, false, place.identity)) {
    place.known = true;
    return place;
  }
  const fs::path name(path);
  const std::string folder = name.has_parent_path() ? name.parent_path().string() : std::string(".");
  place.newName = Folded(name.filename().string());
  place.known = IdentityOfPath(folder, true, place.identity);
  return place;
}

bool SamePlace(const Place& a, const Place& b) {
  return a.known && b.known && a.identity == b.identity && a.newName == b.newName;
}

}  // namespace

std::string FindOutputClash(const std::vector<RunInput>& inputs, const std::vector<RunOutput>& outputs) {
  std::vector<Place> places;
  places.reserve(outputs.size());
  for (const RunOutput& output : outputs) places.push_back(PlaceOf(output.path));
  for (size_t i = 0; i < outputs.size(); ++i) {
    const std::string shown = PrintableHostName(outputs[i].path);
    for (const RunInput& input : inputs) {
      if (places[i].known && places[i].newName.empty() && places[i].identity == input.identity)
        return shown + ": " + outputs[i].what + " would overwrite " + input.what;
    }
    for (size_t j = 0; j < i; ++j) {
      if (SamePlace(places[i], places[j]))
        return shown + ": " + outputs[i].what + " would overwrite " + outputs[j].what;
    }
  }
  return {};
}
