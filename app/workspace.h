#pragma once
void BuildWorkspace();
void DrawTitle(int x, int y);
