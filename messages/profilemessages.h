#pragma once
#include "send/displayprofile.h"

#include <QString>

// The words for a display profile that cannot be used, naming its file, key and value.
QString ProfileMessage(const DisplayProfile::Problem &problem);
