// SPDX-License-Identifier: GPL-3.0-or-later
// The program reads its settings (QVELOR_SCRIPT, QVELOR_DRIVE_D, ...) from the environment:
// under node that is the process's own, not the fixed one a browser program gets.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
