#pragma once
void OptionsCommand();
void InfoCommand();
