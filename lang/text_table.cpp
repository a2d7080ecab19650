// SPDX-License-Identifier: GPL-3.0-or-later
// The program's texts. Each row: key, room in characters, German, English (UTF-8 here,
// code page 437 on screen). The rooms are measured at 640 x 480, the smaller screen.
#include <span>

#include "lang/text_table.h"

namespace {

#define ROW(key, room, de, en) {TextId::key, #key, room, {de, en}}

constexpr TextRow Rows[] = {
    // The status line: from x = 13 to the right edge, 78 characters.
    ROW(CommandExit, 78, "Beenden von Quintavelorn", "Exit Quintavelorn"),
    ROW(CommandNewProject, 78, "Neues Projekt", "New project"),
    ROW(CommandLoadProject, 78, "Lade Projekt", "Load project"),
    ROW(CommandSaveProject, 78, "Speichere Projekt", "Save project"),
    ROW(CommandSaveProjectAs, 78, "Speichere Projekt als", "Save project as"),
    ROW(CommandLoadImages, 78, "Lade beide Bitmaps", "Load both bitmaps"),
    ROW(CommandSaveAllFrames, 78, "Speichere alle berechneten Bilder", "Save all computed frames"),
    ROW(CommandSaveSomeFrames, 78, "Speichere einzelne Bilder", "Save some frames"),
    ROW(CommandAddPoints, 78, "weitere Punkte hinzufügen", "Add more points"),
    ROW(CommandEditPoints, 78, "Punkteigenschaften verändern", "Change point properties"),
    ROW(CommandCompute, 78, "Berechnen", "Compute"),
    ROW(CommandPlay, 78, "Anzeigen der berechneten Bilder", "Play the computed frames"),
    ROW(CommandOptions, 78, "Optionen", "Options"),
    ROW(CommandInfo, 78, "Info", "Info"),
    ROW(CommandHelp, 78, "Hilfe", "Help"),
    ROW(PleaseChoose, 78, "Bitte wählen", "Please choose"),
    ROW(NotAvailable, 78, "Funktion momentan nicht verfügbar!", "Not available at the moment!"),
    ROW(SelectPoint, 78, "Punkt auswählen", "Select a point"),
    // followed by a radius or a percentage
    ROW(NewRadius, 70, "Neuer Radius: ", "New radius: "),
    ROW(NewStartTransl, 70, "Neuer StartTransl: ", "New StartTransl: "),
    ROW(NewEndTransl, 70, "Neuer EndTransl: ", "New EndTransl: "),
    ROW(SavingProject, 78, "speichere Projekt...", "saving project..."),
    ROW(ProjectSaved, 78, "Projekt gespeichert", "Project saved"),
    ROW(NewProjectDone, 78, "Neues Projekt", "New project"),
    // followed by a file name, here and (at x = 10) on the selection screen
    ROW(SaveFailed, 26, "Speichern fehlgeschlagen! ", "Saving failed! "),
    ROW(SavingFrame, 10, "Speichere ", "Saving "),

    // The selection screen, from x = 10 in 9-pixel steps: 34 characters.
    ROW(CannotOpenFile, 34, "konnte Datei nicht öffnen!", "could not open the file!"),
    ROW(ReadingProject, 34, "Lese Projekt...", "Reading project..."),
    ROW(ReadingImages, 34, "Lese Bitmaps...", "Reading bitmaps..."),
    ROW(ReadingImage, 34, "Lese Bitmap...", "Reading bitmap..."),
    ROW(RefusalLine1, 34, "Falsches Bildformat!", "Wrong picture format!"),
    ROW(RefusalLine2, 34, "Es muß ein True-Color-Bitmap", "It must be a true-colour bitmap"),
    ROW(RefusalLine3, 34, "mit durch 4 teilbarer Breite sein!", "with a width divisible by 4!"),
    ROW(RefusalLine4, 34, "Beide Bilder gleiche Größe!", "Both pictures of the same size!"),
    ROW(RefusalLine5, 34, "Evtl. ist auch zu wenig XMS frei!", "Or there is too little free XMS!"),
    // Titles from x = 50: 30 characters, the picture's number after the last.
    ROW(TitleLoadProject, 30, "Projekt Laden", "Load project"),
    ROW(TitleSaveProject, 30, "Projekt Speichern", "Save project"),
    ROW(TitleImageName, 29, "Name von Bild ", "Name of picture "),

    // The file selector: inside the name field from x = 19, and its two buttons.
    ROW(SelectorError, 15, "Fehler!", "Error!"),
    ROW(SelectorOk, 4, "Ok", "Ok"),
    ROW(SelectorCancel, 6, "Cancel", "Cancel"),

    // The exit box, 140 pixels wide, and its buttons of 60.
    ROW(ReallyExit, 15, "? Really Exit ?", "? Really Exit ?"),
    ROW(ExitOk, 7, "Ok", "Ok"),
    ROW(ExitCancel, 7, "Cancel", "Cancel"),

    // The entry dialogs: buttons of 38 and 60 pixels; titles centred in 340 pixels, 42
    // characters, of which a number and "]" may take 4 (a range's end) or 7 (a shown value).
    ROW(EntryOk, 4, "Ok", "Ok"),
    ROW(EntryCancel, 7, "Cancel", "Cancel"),
    ROW(AskFrameName, 42, "Name der Bilder eingeben (6 Zeichen)", "Name of the frames (6 characters)"),
    ROW(AskFirstFrame, 38, "Anfangsbild [1..", "First frame [1.."),
    ROW(AskLastFrame, 38, "Endbild [1..", "Last frame [1.."),
    ROW(AskFrameCount, 35, "Anzahl der Bilder (gesamt) [", "Number of frames (total) ["),
    ROW(AskDivisor, 35, "  1: norm. 2: kleiner [", "  1: normal 2: smaller ["),
    ROW(AskStartBlend, 35, "Start Blend 0..999 [", "Start Blend 0..999 ["),
    ROW(AskEndBlend, 35, "End Blend 1..1000 [", "End Blend 1..1000 ["),

    // The panels' titles and lines, each from where the German one starts to the panel's edge.
    ROW(OptionsTitle, 25, "Optionen", "Options"),
    ROW(SaveSomeTitle, 32, "Einige Bilder speichern", "Save some frames"),
    ROW(InfoTitle, 14, "Info", "Info"),
    ROW(InfoRoom, 24, "XMS reicht zum Speichern", "XMS has room for"),
    // around the number of frames, which keeps 11 of the line's 24
    ROW(InfoCountBefore, 4, "von ", ""),
    ROW(InfoCountAfter, 9, " Bildern.", " frames."),
    // The save-frames panel: 53 characters, a number and the folder between the parts.
    ROW(SaveOneFrameIn, 27, "Das Bild wird im akt. Pfad ", "The frame is saved in "),
    ROW(SaveFramesBefore, 4, "Die ", "The "),
    ROW(SaveFramesIn, 28, " Bilder werden im akt. Pfad ", " frames are saved in "),
    ROW(SaveFramesAfter, 13, " gespeichert.", "."),
    ROW(OverwriteWarning, 53, "Achtung: Existierende Bilder werden überschrieben!",
        "Caution: existing frames are overwritten!"),
    // centred in the frame's box, which is at least 190 pixels wide when it shows a caption
    ROW(SavingFrameCaption, 23, "...Speichere Bild...", "...Saving frame..."),
    ROW(HelpTitle, 32, "Hilfe", "Help"),

    // The text screen: 80 columns; the farewell follows 16 blanks.
    ROW(InvalidParameter, 80, "Ungültiger Parameter! Siehe qvelor.txt", "Invalid parameter! See qveloren.txt"),
    ROW(NoMouse, 80, "Maus??", "Mouse??"),
    ROW(NoXms, 80, "kein oder zuwenig XMS!", "no XMS or too little!"),
    ROW(NoVesa, 80, "Kein Vesa vorhanden?", "No VESA present?"),
    ROW(NoVesaMode, 80, "Kein solcher Vesa-Mode vorhanden?", "No such VESA mode present?"),
    ROW(XmsNotReserved, 80, "Noch kein XMS reserviert!", "No XMS reserved yet!"),
    ROW(XmsReservedTwice, 80, "In dieser Unit nur eine Reservierung möglich!", "Only one XMS reservation is possible!"),
    ROW(Farewell, 64, "... bis zum nächsten Mal mit Quintavelorn ...", "... see you again with Quintavelorn ..."),

    // The help text in the program's folder: an 8.3 name.
    ROW(HelpFileName, 12, "qvelor.txt", "qveloren.txt"),
};

#undef ROW

static_assert(std::size(Rows) == TextCount, "one row for every text");

constexpr bool RowsInIdOrder() {
  for (size_t i = 0; i < std::size(Rows); ++i)
    if (static_cast<size_t>(Rows[i].id) != i) return false;
  return true;
}
static_assert(RowsInIdOrder(), "the rows follow TextId");

}  // namespace

std::span<const TextRow> TextTable() { return Rows; }
