/*
 * Prints lines to standard output and ends the process through _Exit, flushing stdio explicitly
 * beforehand.
 */
#include "platform/text_screen.h"
#include <cstdio>
#include <cstdlib>
void WriteLine(const std::string& t) { std::printf("%s\n", t.c_str()); }
void EndProgram(int code) { std::fflush(nullptr); std::_Exit(code); }
