// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the languages and of the texts, which the table of texts and the lookup share.
#include <cstddef>
#include <cstdint>

// A new language is one more name here and one more column in every row of the table.
enum class Language : uint8_t { German, English };
inline constexpr size_t LanguageCount = 2;

// A new text is a name here and a row at the same place in text_table.cpp, with its room.
enum class TextId : uint16_t {
  // Toolbar command names, in command order 1..15 (the status line)
  CommandExit,
  CommandNewProject,
  CommandLoadProject,
  CommandSaveProject,
  CommandSaveProjectAs,
  CommandLoadImages,
  CommandSaveAllFrames,
  CommandSaveSomeFrames,
  CommandAddPoints,
  CommandEditPoints,
  CommandCompute,
  CommandPlay,
  CommandOptions,
  CommandInfo,
  CommandHelp,
  // Status line
  PleaseChoose,
  NotAvailable,
  SelectPoint,
  NewRadius,
  NewStartTransl,
  NewEndTransl,
  SavingProject,
  ProjectSaved,
  NewProjectDone,
  SaveFailed,
  SavingFrame,
  // Selection screen messages
  CannotOpenFile,
  ReadingProject,
  ReadingImages,
  ReadingImage,
  RefusalLine1,
  RefusalLine2,
  RefusalLine3,
  RefusalLine4,
  RefusalLine5,
  // Selection screen titles
  TitleLoadProject,
  TitleSaveProject,
  TitleImageName,
  // File selector
  SelectorError,
  SelectorOk,
  SelectorCancel,
  // Exit confirmation
  ReallyExit,
  ExitOk,
  ExitCancel,
  // Entry dialogs
  EntryOk,
  EntryCancel,
  AskFrameName,
  AskFirstFrame,
  AskLastFrame,
  AskFrameCount,
  AskDivisor,
  AskStartBlend,
  AskEndBlend,
  // Panels
  OptionsTitle,
  SaveSomeTitle,
  InfoTitle,
  InfoRoom,
  InfoCountBefore,
  InfoCountAfter,
  SaveOneFrameIn,
  SaveFramesBefore,
  SaveFramesIn,
  SaveFramesAfter,
  OverwriteWarning,
  SavingFrameCaption,
  HelpTitle,
  // Text screen
  InvalidParameter,
  NoMouse,
  NoXms,
  NoVesa,
  NoVesaMode,
  XmsNotReserved,
  XmsReservedTwice,
  Farewell,
  // Files
  HelpFileName,
  Count
};
inline constexpr size_t TextCount = static_cast<size_t>(TextId::Count);
