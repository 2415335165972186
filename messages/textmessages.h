#pragma once
#include "messages.h"

#include "content/textframe.h"

#include <QString>

// The words for a text that gives no frame, in the user's language: the window names its
// dialog's controls, the command line its options.
QString TextMessage(const Content::TextProblem &problem,
                    Messages::Reader reader = Messages::Reader::Window);
