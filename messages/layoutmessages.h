#pragma once
#include "messages.h"

#include "content/layout.h"
#include "content/qrcode.h"

#include <QString>

// The words for what a layout, its values and a QR code report, in the user's language.
// A layout's problem names the file, the element (counted from 1, with its type) and the key:
//   status.json: element 2 (text), "size": "huge" is not a number.

QString LayoutMessage(const Content::LayoutProblem &problem,
                      Messages::Reader reader = Messages::Reader::Window);
QString ValuesMessage(const Content::ValuesProblem &problem,
                      Messages::Reader reader = Messages::Reader::Window);
// Why there is no QR code, as a sentence of its own.
QString QrMessage(const Content::QrProblem &problem);
