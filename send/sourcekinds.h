#pragma once
#include "source.h"

#include <span>

// What the window asks for before a source of a kind can be drawn.
enum class SourceInput {
    None, // nothing: it comes from elsewhere (the file list, a paste, a drop)
    Text, // a line or lines of text
    StyledText, // a text with its font, size and alignment
    File, // a file to open
    Pattern, // one of the test patterns
};

// One row a kind of source: everything the front ends and the session need to know of it, so
// that a new kind is its own drawer and one row here.
struct SourceKindRow
{
    SourceKind kind;
    const char *name; // a word for the kind, as the service's state names it
    const char *option; // the send option that gives it (without "--"); nullptr: none
    // The source menu's entry, translated in the context "SourceKinds"; nullptr: none.
    const char *menuEntry;
    SourceInput input;
    DrawnSource (*draw)(const Source &source, const SourceFrame &frame);
    bool watched; // drawn again when a file it was drawn from changes
    bool slow; // may read and decode large files: drawn off the window's thread
};

std::span<const SourceKindRow> SourceKinds();
const SourceKindRow &SourceKindOf(SourceKind kind);

// The source drawn for the frame, on any thread.
DrawnSource DrawSource(const Source &source, const SourceFrame &frame);
