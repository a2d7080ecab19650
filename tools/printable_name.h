// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tools' name for the escaping they share with the program, which lives in the platform.
#include "platform/printable_name.h"
