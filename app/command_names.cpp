// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_names.h"

#include "app/app_state.h"
#include "platform/cp437.h"

namespace {

constexpr const char* CommandNamesUtf8[16] = {
    "",
    "Beenden von Quintavelorn",
    "Neues Projekt",
    "Lade Projekt",
    "Speichere Projekt",
    "Speichere Projekt als",
    "Lade beide Bitmaps",
    "Speichere alle berechneten Bilder",
    "Speichere einzelne Bilder",
    "weitere Punkte hinzufügen",
    "Punkteigenschaften verändern",
    "Berechnen",
    "Anzeigen der berechneten Bilder",
    "Optionen",
    "Info",
    "Hilfe",
};

}  // namespace

void FillCommandNames() {
  for (int k = 1; k <= 15; ++k) App.commandNames[k] = Cp437(CommandNamesUtf8[k]);
}
