#include "platform/cp437.h"
std::string Cp437(std::string_view s) { return std::string(s); }
std::string Utf8FromCp437(std::string_view s) { return std::string(s); }
unsigned char Cp437FromCodePoint(char32_t c) { return c < 128 ? static_cast<unsigned char>(c) : 0; }
char32_t CodePointFromCp437(unsigned char c) { return c; }
