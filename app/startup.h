#pragma once
// Program entry: start-up, the main loop of workspace builds and toolbar phases, shutdown.
int ProgramEntry(int argc, char** argv);
