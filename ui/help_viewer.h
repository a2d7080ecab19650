#pragma once
void HelpCommand();
