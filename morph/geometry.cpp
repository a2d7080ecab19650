#include "morph/geometry.h"
void PrepareGeometry() {}
