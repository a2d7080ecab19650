#include "selector/file_selector.h"
void SelectorInit() {}
std::string SelectFile(uint16_t, uint16_t, const std::string&, const std::string&) { return {}; }
