#pragma once
void PlaySequence();
void ShowFrame(int frameIndex);
