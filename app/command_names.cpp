// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_names.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "lang/texts.h"

// Looks up the text of each command number and stores it, leaving element 0 untouched.
void FillCommandNames() {
  for (int k = 1; k <= Command::Count; ++k) App.commandNames[k] = Text(CommandNameText(k));
}
