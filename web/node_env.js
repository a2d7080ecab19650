// SPDX-License-Identifier: GPL-3.0-or-later
// The program reads its settings (QVELOR_SCRIPT, QVELOR_DRIVE_D, ...) from the environment:
// under node that is the process's own, not the fixed one a browser program gets. The
// program's own file is this script, beside which its help texts and the sample pair lie.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
  ENV['QV_WEB_PROGRAM'] = require('fs').realpathSync(process.argv[1]);
});
