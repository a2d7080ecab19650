/*
 * Defines EditPointsCommand with an empty body, so calling it changes nothing.
 */
#include "ui/points_edit.h"
void EditPointsCommand() {}
