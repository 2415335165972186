#pragma once
#include "sendoptions.h"

#include <QCommandLineParser>
#include <QString>

// --display NAME: the display profile's values for the options not given beside it (port,
// settings, size, invert, rotate, mirror, row delay). A problem with the profile in words (its
// file, key and value), else empty.
QString ApplyDisplayProfile(const QCommandLineParser &parser, SendRequest &request);
