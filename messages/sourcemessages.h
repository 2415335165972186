#pragma once
#include "messages.h"

#include "send/source.h"

#include <QString>

// The words for why a source gives no frame, in the user's language: a picture's as the
// picture loader's, a text file's naming the file.
QString SourceMessage(const SourceProblem &problem,
                      Messages::Reader reader = Messages::Reader::Window);
