// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/save_frames_text.h"

#include "lang/texts.h"
#include "platform/screen/vga_screen.h"

// Builds the names and message text for saving frames, without touching disk or screen.
// SaveFramesMessage turns pixels into a character limit; SavePathMessage gives the folder what the
// fixed words leave of it.
std::string FrameFileName(const std::string& startDir, const std::string& baseName, int frame) {
  return startDir + "\\" + baseName + (frame < 10 ? "0" : "") + IntToStr(frame) + ".bmp";
}

bool FrameNameFits(const std::string& baseName, int frame) {
  constexpr size_t DosNameChars = 8;
  // Counts the padding zero FrameFileName adds: a six-character base fits up to frame 99, while
  // frame 100 makes nine.
  const size_t digits = frame < 10 ? 2 : IntToStr(frame).size();
  return baseName.find('.') == std::string::npos && baseName.size() + digits <= DosNameChars;
}

std::string SavePathMessage(const std::string& prefix, const std::string& folder, size_t maxChars) {
  const std::string& suffix = Text(TextId::SaveFramesAfter);
  static const std::string ellipsis = "...";
  const size_t fixed = prefix.size() + suffix.size();
  const size_t room = maxChars > fixed ? maxChars - fixed : 0;
  if (folder.size() <= room) return prefix + folder + suffix;
  // With room 10, a 14-character folder becomes "..." and its last 7 characters; with room 2 only
  // ".." remains.
  const size_t tail = room > ellipsis.size() ? room - ellipsis.size() : 0;
  return prefix + ellipsis.substr(0, room) + folder.substr(folder.size() - tail) + suffix;
}

std::string SaveFramesMessage(int first, int last, const std::string& folder, int screenWidth, int x) {
  constexpr int CharWidth = 8;
  const int room = (screenWidth - x - CharWidth) / CharWidth;
  // Width 640 and x 105 give 527 / 8 = 65; a negative room would convert to a huge size_t.
  const size_t maxChars = room > 0 ? static_cast<size_t>(room) : 0;
  if (first == last) return SavePathMessage(Text(TextId::SaveOneFrameIn), folder, maxChars);
  return SavePathMessage(Text(TextId::SaveFramesBefore) + IntToStr(static_cast<int16_t>(last - first + 1)) +
                             Text(TextId::SaveFramesIn),
                         folder, maxChars);
}
