#pragma once
#include "messages.h"

#include "pictures/pictureproblem.h"

#include <QString>

// The words for what the picture loader and the picture folder report, in the user's
// language; the window's boxes and the command line say the same.
QString PictureMessage(const PictureProblem &problem,
                       Messages::Reader reader = Messages::Reader::Window);
QString FolderMessage(const FolderProblem &problem);
