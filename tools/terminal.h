#pragma once
// The one thing the renderer asks of the terminal.
bool StandardErrorIsTerminal();
