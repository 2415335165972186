/*
 * Reads a layout and its values, draws it upright and then turns it as mounted. Each way out lists
 * the followed paths, failures included, so a watch can draw again once a file is put right.
 */
#include "layoutsource.h"

#include <QFileInfo>

namespace {

DrawnSource LayoutProblems(const QList<Content::LayoutProblem> &problems)
{
    DrawnSource drawn;
    drawn.problem.kind = SourceProblem::Kind::Layout;
    drawn.problem.layout = problems;
    return drawn;
}

} // namespace

DrawnSource DrawLayoutSource(const Source &source, const SourceFrame &frame)
{
    const bool fromFile = !source.path.isEmpty();
    const Content::LayoutRead read
        = fromFile ? Content::ReadLayoutFile(source.path) : Content::ParseLayout(source.bytes);
    Content::LayoutValues values = source.values;
    if (!source.valuesPath.isEmpty()) {
        const Content::ValuesRead file = Content::ReadValuesFile(source.valuesPath);
        // The layout has been read by now, but a fault in the values is told first, even when the
        // layout is faulty too.
        if (!file.Ok()) {
            DrawnSource drawn;
            drawn.problem.kind = SourceProblem::Kind::Values;
            drawn.problem.values = file.problem;
            drawn.files = source.FollowedPaths();
            return drawn;
        }
        values.insert(file.values);
    }
    DrawnSource drawn;
    if (!read.Ok()) {
        drawn = LayoutProblems(read.problems);
    } else {
        const Content::LayoutFrame laid = Content::DrawLayout(
            read.layout, frame.Upright(), { Content::MergeValues(values, source.settings), {} });
        if (!laid.Ok()) {
            drawn = LayoutProblems(laid.problems);
        } else {
            drawn.placed = Content::Mounted(laid.image, frame.choice.rotation, frame.choice.mirror);
            drawn.warnings = laid.warnings;
        }
        // Set after the branches above, since LayoutProblems() hands back a fresh DrawnSource that
        // would wipe it; a layout that failed while drawing still tells its files.
        drawn.files = laid.files;
        if (laid.nextChange.isValid())
            drawn.redrawAt = laid.nextChange;
    }
    drawn.files = source.FollowedPaths() + drawn.files;
    return drawn;
}
