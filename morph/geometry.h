#pragma once
void PrepareGeometry();
