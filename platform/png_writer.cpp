/*
 * Writes no picture: every call returns false, whatever string it gets.
 */
#include "platform/png_writer.h"

bool WriteScreenPng(const std::string&) { return false; }
