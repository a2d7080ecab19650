#pragma once
// Two short tones with which every command refuses an input.
void ErrorBeep();
