/*
 * Builds the menu from a conversion choice and turns a pick into a signal. Prepare empties the
 * menu and adds its sections afresh; entries that alter the conversion hold a copy of the choice,
 * edit it through Change and send the whole result with ChoiceChanged. The menu keeps no choice of
 * its own, so Prepare must run with the current one before the menu is shown, or a pick would
 * bring back old settings. The other entries only announce what was picked and leave the work to
 * the receiver.
 */
#include "conversionmenu.h"

#include "send/sourcekinds.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <QActionGroup>

namespace {

// A free function has no tr of its own, so the texts use the menu's translation context. Describe
// takes its names from here too, which keeps the tooltip and the menu in the same words. A value
// outside the enum gives an empty string.
QString ModeName(Convert::Mode mode)
{
    switch (mode) {
    case Convert::Mode::AsDrawn:
        return ConversionMenu::tr("As drawn (only pure black is black)");
    case Convert::Mode::Threshold:
        return ConversionMenu::tr("Threshold");
    case Convert::Mode::FloydSteinberg:
        return ConversionMenu::tr("Dithering: Floyd–Steinberg");
    case Convert::Mode::Atkinson:
        return ConversionMenu::tr("Dithering: Atkinson");
    case Convert::Mode::Bayer:
        return ConversionMenu::tr("Dithering: ordered (Bayer 8 × 8)");
    }
    return {};
}

QString FitName(Convert::Fit fit)
{
    switch (fit) {
    case Convert::Fit::Actual:
        return ConversionMenu::tr("Actual size, top left");
    case Convert::Fit::Fit:
        return ConversionMenu::tr("Fit the frame");
    case Convert::Fit::Fill:
        return ConversionMenu::tr("Fill the frame");
    case Convert::Fit::Stretch:
        return ConversionMenu::tr("Stretch to the frame");
    }
    return {};
}

// Adds one checkable entry per item, marking the one equal to current. A new action group is
// exclusive, so marking one entry unmarks the others; a current value that matches no item, such
// as a rotation of 45, leaves them all unmarked.
template<typename Value, typename Apply>
void AddChoices(QMenu *menu, std::initializer_list<std::pair<Value, QString>> items, Value current,
                Apply apply)
{
    auto *group = new QActionGroup(menu);
    for (const auto &[value, text] : items) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(value == current);
        group->addAction(action);
        // Uses triggered, not toggled: the group's unmarking of the old entry sends toggled as
        // well, and apply would run for that value too. The value is copied under its own name
        // because lambdas before C++20 cannot capture a structured binding directly.
        QObject::connect(action, &QAction::triggered, menu,
                         [apply, value = value] { apply(value); });
    }
}

} // namespace

ConversionMenu::ConversionMenu(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("ConversionMenu"));
}

void ConversionMenu::Prepare(const Convert::Choice &choice)
{
    // Without this the sections would pile up below those of the previous call.
    clear();
    AddBlackAndWhite(choice);
    AddPlacement(choice);
    AddOrientation(choice);
    AddInsteadOfPicture();
}

// The choice comes by value, so the edit touches this copy alone and the other fields go out as
// they were: with rotation 90 and mirror off, picking the mirror entry sends rotation 90 and
// mirror on.
void ConversionMenu::Change(Convert::Choice choice,
                            const std::function<void(Convert::Choice &)> &edit)
{
    edit(choice);
    emit ChoiceChanged(choice);
}

void ConversionMenu::AddBlackAndWhite(const Convert::Choice &choice)
{
    using Convert::Mode;
    addSection(tr("Black and white"));
    AddChoices<Mode>(this,
                     { { Mode::AsDrawn, ModeName(Mode::AsDrawn) },
                       { Mode::Threshold, ModeName(Mode::Threshold) },
                       { Mode::FloydSteinberg, ModeName(Mode::FloydSteinberg) },
                       { Mode::Atkinson, ModeName(Mode::Atkinson) },
                       { Mode::Bayer, ModeName(Mode::Bayer) } },
                     choice.mode, [this, choice](Mode mode) {
                         Change(choice, [mode](Convert::Choice &c) { c.mode = mode; });
                     });
    QMenu *cut = addMenu(tr("Threshold cut"));
    QAction *automatic = cut->addAction(tr("Automatic (from the picture)"));
    automatic->setCheckable(true);
    automatic->setChecked(choice.threshold == Convert::kAutomaticThreshold);
    connect(automatic, &QAction::triggered, this, [this, choice] {
        Change(choice, [](Convert::Choice &c) {
            // Picking a cut also picks thresholding: from Atkinson, one signal carries both the
            // Threshold mode and the automatic cut.
            c.mode = Convert::Mode::Threshold;
            c.threshold = Convert::kAutomaticThreshold;
        });
    });
    // A stored cut of 128 is shown as "Fixed cut: 128…". This mark and the automatic one test
    // opposite conditions, so exactly one is set here, whatever the mode is.
    QAction *fixed = cut->addAction(choice.threshold == Convert::kAutomaticThreshold
                                        ? tr("Fixed cut…")
                                        : tr("Fixed cut: %1…").arg(choice.threshold));
    fixed->setCheckable(true);
    fixed->setChecked(choice.threshold != Convert::kAutomaticThreshold);
    connect(fixed, &QAction::triggered, this, &ConversionMenu::FixedCutWanted);
    QAction *tone = addAction(tr("Tone…"));
    tone->setObjectName(QStringLiteral("ToneAction"));
    connect(tone, &QAction::triggered, this, &ConversionMenu::ToneWanted);
}

void ConversionMenu::AddPlacement(const Convert::Choice &choice)
{
    using Convert::Fit;
    addSection(tr("Placement"));
    AddChoices<Fit>(this,
                    { { Fit::Actual, FitName(Fit::Actual) },
                      { Fit::Fit, FitName(Fit::Fit) },
                      { Fit::Fill, FitName(Fit::Fill) },
                      { Fit::Stretch, FitName(Fit::Stretch) } },
                    choice.fit, [this, choice](Fit fit) {
                        Change(choice, [fit](Convert::Choice &c) { c.fit = fit; });
                    });
}

void ConversionMenu::AddOrientation(const Convert::Choice &choice)
{
    addSection(tr("Orientation"));
    // Rotation is kept in clockwise degrees, so a quarter turn anticlockwise is 270.
    AddChoices<int>(this,
                    { { 0, tr("Not turned") },
                      { 90, tr("Turned 90° clockwise") },
                      { 180, tr("Turned 180°") },
                      { 270, tr("Turned 90° anticlockwise") } },
                    choice.rotation, [this, choice](int degrees) {
                        Change(choice, [degrees](Convert::Choice &c) { c.rotation = degrees; });
                    });
    QAction *mirror = addAction(tr("Mirrored (left and right swapped)"));
    mirror->setCheckable(true);
    mirror->setChecked(choice.mirror);
    // A checkable action flips before it sends triggered, so the argument is already the new
    // state.
    connect(mirror, &QAction::triggered, this, [this, choice](bool on) {
        Change(choice, [on](Convert::Choice &c) { c.mirror = on; });
    });
}

// One entry for each kind of source the table gives the menu, in the table's order.
void ConversionMenu::AddInsteadOfPicture()
{
    addSection(tr("Instead of a picture"));
    for (const SourceKindRow &row : SourceKinds()) {
        // A null entry text keeps a kind out of the menu.
        if (!row.menuEntry)
            continue;
        // The table's text is translated at run time; the context must be the one the translations
        // list it under, or it appears untranslated.
        const QString entry = QCoreApplication::translate("SourceKinds", row.menuEntry);
        if (row.input == SourceInput::Pattern) {
            QMenu *patterns = addMenu(entry);
            patterns->setObjectName(QStringLiteral("PatternMenu"));
            for (Content::Pattern pattern : Content::kPatterns) {
                QAction *action = patterns->addAction(PatternName(pattern));
                action->setObjectName(Content::PatternText(pattern));
                connect(action, &QAction::triggered, this,
                        [this, pattern] { emit PatternChosen(pattern); });
            }
            continue;
        }
        QAction *action = addAction(entry);
        if (row.input == SourceInput::None) {
            // Image data from the clipboard: the window's own shortcut acts, shown here.
            action->setObjectName(QStringLiteral("PasteAction"));
            action->setShortcut(QKeySequence::Paste);
            connect(action, &QAction::triggered, this, &ConversionMenu::PasteWanted);
            continue;
        }
        // Makes the object name from the table's name: "text-file" would give "TextfileAction", as
        // only the first letter is raised and hyphens are dropped. The name must not be empty,
        // since its first character is written.
        QString name = QString::fromLatin1(row.name);
        name[0] = name[0].toUpper();
        action->setObjectName(name.remove(u'-') + QStringLiteral("Action"));
        connect(action, &QAction::triggered, this,
                [this, kind = row.kind] { emit SourceWanted(kind); });
    }
}

QString ConversionMenu::PatternName(Content::Pattern pattern)
{
    switch (pattern) {
    case Content::Pattern::Checker:
        return tr("Checkerboard of single dots");
    case Content::Pattern::Stripes:
        return tr("Vertical stripes, one dot wide");
    case Content::Pattern::Border:
        return tr("Border, one dot");
    case Content::Pattern::Grid:
        return tr("Grid, a line every 8 dots");
    case Content::Pattern::Ramp:
        return tr("Ramp, black to white");
    case Content::Pattern::Corners:
        return tr("Corners: a different mark in each");
    case Content::Pattern::Black:
        return tr("All black");
    // Leaves for the shared last return, so a value outside the enum also reads as all white.
    case Content::Pattern::White:
        break;
    }
    return tr("All white");
}

// Threshold at 128, fitted, turned by 90 and mirrored reads "Threshold, cut at 128; Fit the frame;
// turned 90°; mirrored". The cut is named only in Threshold mode, and a picture not turned or
// mirrored gets no words for that.
QString ConversionMenu::Describe(const Convert::Choice &choice)
{
    QString mode = ModeName(choice.mode);
    if (choice.mode == Convert::Mode::Threshold)
        mode += QStringLiteral(", ")
            + (choice.threshold == Convert::kAutomaticThreshold
                   ? tr("automatic cut")
                   : tr("cut at %1").arg(choice.threshold));
    QStringList parts { mode, FitName(choice.fit) };
    if (choice.rotation != 0)
        parts << tr("turned %1°").arg(choice.rotation);
    if (choice.mirror)
        parts << tr("mirrored");
    return tr("Source picture: %1. Right-click (or Shift+F10) to change how it is converted.")
        .arg(parts.join(QStringLiteral("; ")));
}

#include "moc_conversionmenu.cpp"
