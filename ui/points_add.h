#pragma once
void AddPointsCommand();
