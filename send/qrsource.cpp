/*
 * Draws the text as a QR code at the upright size, then turns it as mounted; a code that fails
 * gives only its problem.
 */
#include "qrsource.h"

DrawnSource DrawQrSource(const Source &source, const SourceFrame &frame)
{
    const Content::QrFrame code = Content::DrawQr(source.text, frame.Upright());
    DrawnSource drawn;
    if (!code.Ok()) {
        drawn.problem.kind = SourceProblem::Kind::Qr;
        drawn.problem.qr = code.problem;
        return drawn;
    }
    drawn.placed = Content::Mounted(code.image, frame.choice.rotation, frame.choice.mirror);
    return drawn;
}
