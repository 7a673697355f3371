#pragma once
// Small helpers of the message classes.
#include "cobase/json.h"

#include <QString>

// 21 characters drawn uniformly from letters and digits: the uid of a new note or
// configuration item.
QString dataUidGen();

// The value when it is a text; otherwise throws std::runtime_error
// "not str or blob type[<value>]".
QString strSafe(const Json &value);
