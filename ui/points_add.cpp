#include "ui/points_add.h"
void AddPointsCommand() {}
