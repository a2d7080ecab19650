#pragma once
void EditPointsCommand();
