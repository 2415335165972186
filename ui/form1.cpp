#include "form1.h"

#include "dragarea.h"
#include "filelist.h"
#include "flatbutton.h"
#include "focusframe.h"
#include "messages/messages.h"
#include "picturepanel.h"
#include "shapewidget.h"
#include "splashwindow.h"
#include "twips.h"
#include "uifont.h"
#include "uistyle.h"
#include "windowcolours.h"
#include "windowhost.h"

#include "conversionmenu.h"
#include "messages/picturemessages.h"
#include "messages/sourcemessages.h"
#include "portmenu.h"
#include "textdialog.h"
#include "tonedialog.h"

#include "engine/framesize.h"
#include "send/sourcekinds.h"
#include "send/sourcepicture.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int kFormWidth = 7935; // twips
constexpr int kFormHeight = 3960;

constexpr int kLightPeriod = 100; // Timer81, ms
constexpr int kSettingsPeriod = 500; // Timer82, ms

struct TwipsBox
{
    int left = 0, top = 0, width = 0, height = 0; // from the window's top-left corner
};

struct TwipsLine
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

enum class Kind {
    Shape, // a frame or bar: ink is its border, back its fill
    Line, // a stroke between two points, in ink
    Label, // a caption
    Button, // a caption that is clicked
    ClickArea, // an invisible area that takes the clicks on what it covers
    DragArea, // the title bar's part that moves the window
    TextBox,
    SettingsBox, // a text box holding port settings, the stored ones to start with
    FileList,
    Option, // a colour mode button
    Panel, // a picture panel
    Timer,
};

// One row of the window's table of controls. Columns a kind does not use keep their defaults.
struct Form1Control
{
    using Hold = void (*)(Form1 &form, QObject *control);

    const char *name; // the design's name, kept as the objectName
    Kind kind;
    const char *caption = ""; // UTF-8
    TwipsBox place = {}; // none for a line or a timer
    TwipsLine ends = {}; // a line's
    QColor ink = kLabelText; // text, border or line colour
    QColor back = QColor(); // background or fill; invalid: transparent
    double points = kDefaultFontPoints;
    bool bold = false;
    bool bordered = false;
    bool stacked = false; // the caption one character per line
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    ColorMode mode = ColorMode::Normal; // an option's
    // What the control does, for the pointer and for screen readers, in the context Form1
    // for tr(); the captions stay as they are.
    const char *tip = nullptr;
    const char *accessible = nullptr;
    int tab = 0; // its place in the Tab order, from 1; 0: none of its own
    Hold hold = nullptr; // the member that holds it, for controls that code touches
};

// Keeps the control in the member, as the member's type.
template<auto Member> void HoldIn(Form1 &form, QObject *control)
{
    using Type = std::remove_pointer_t<std::remove_reference_t<decltype(form.*Member)>>;
    auto *typed = qobject_cast<Type *>(control);
    // A row whose kind does not make its member's type is a fault of this file, in any build.
    if (!typed)
        qFatal("Form1: %s is not the kind of control its member holds",
               qPrintable(control->objectName()));
    form.*Member = typed;
}

QString OneCharPerLine(const QString &text)
{
    QStringList chars;
    for (const QChar c : text)
        chars << QString(c);
    return chars.join(QLatin1Char('\n'));
}

QString Caption(const Form1Control &c)
{
    const QString caption = QString::fromUtf8(c.caption);
    return c.stacked ? OneCharPerLine(caption) : caption;
}

QLabel *MakeLabel(const Form1Control &c, QWidget *form)
{
    auto *label = new QLabel(Caption(c), form);
    label->setObjectName(QLatin1String(c.name));
    label->setStyleSheet(LabelSheet(c.ink, c.back, c.bordered));
    label->setFont(UiFont(c.points, c.bold));
    label->setAlignment(c.align);
    label->setIndent(0);
    label->setMargin(0);
    return label;
}

FlatButton *MakeButton(const Form1Control &c, const QString &caption, QWidget *form)
{
    auto *button = new FlatButton(caption, c.align, form);
    button->setObjectName(QLatin1String(c.name));
    button->setStyleSheet(ButtonSheet(c.ink, c.back, c.bordered));
    button->setFont(UiFont(c.points, c.bold));
    return button;
}

QLineEdit *MakeTextBox(const Form1Control &c, const QString &text, QWidget *form)
{
    auto *box = new QLineEdit(text, form);
    box->setObjectName(QLatin1String(c.name));
    box->setStyleSheet(TextBoxSheet(c.ink, c.back));
    box->setFont(UiFont(c.points, c.bold));
    box->setAlignment(c.align | Qt::AlignVCenter);
    box->setFrame(false);
    return box;
}

QPushButton *MakeOption(const Form1Control &c, QButtonGroup *group, QWidget *form)
{
    auto *button = new QPushButton(Caption(c), form);
    button->setObjectName(QLatin1String(c.name));
    button->setCheckable(true);
    button->setFont(UiFont(c.points, c.bold));
    button->setStyleSheet(OptionSheet());
    group->addButton(button, int(c.mode));
    return button;
}

template<typename T, typename... Args> T *Make(const Form1Control &c, Args &&...args)
{
    auto *control = new T(std::forward<Args>(args)...);
    control->setObjectName(QLatin1String(c.name));
    return control;
}

QObject *MakeControl(const Form1Control &c, QButtonGroup *modes, QWidget *form)
{
    switch (c.kind) {
    case Kind::Shape:
        return Make<ShapeWidget>(c, c.ink, c.back, form);
    case Kind::Line: {
        const TwipsLine &e = c.ends;
        return Make<LineShape>(c, QLine(Dots(e.x1), Dots(e.y1), Dots(e.x2), Dots(e.y2)), c.ink,
                               form);
    }
    case Kind::Label:
        return MakeLabel(c, form);
    case Kind::Button:
        return MakeButton(c, Caption(c), form);
    case Kind::ClickArea:
        return MakeButton(c, QString(), form);
    case Kind::DragArea:
        return Make<DragArea>(c, c.back, form);
    case Kind::TextBox:
        return MakeTextBox(c, Caption(c), form);
    case Kind::SettingsBox:
        return MakeTextBox(c, DefaultSettingsText(), form);
    case Kind::FileList: {
        auto *list = Make<FileList>(c, form);
        list->setFont(UiFont(c.points, c.bold));
        list->setStyleSheet(FileListSheet());
        return list;
    }
    case Kind::Option:
        return MakeOption(c, modes, form);
    case Kind::Panel:
        return Make<PicturePanel>(c, form);
    case Kind::Timer:
        return Make<QTimer>(c, form);
    }
    qFatal("Form1: %s is of no kind", c.name);
}

} // namespace

// The window's controls, in the order they are made, back to front: frames and bars, then the
// captions and buttons that lie on them, then the frames drawn around buttons, the close box's
// X, the windowed controls, and last the invisible click areas, in front of everything they
// cover. Each panel's drawing area inside its border is the whole default frame of 240 x 128
// dots. A friend of Form1, to name the members that hold the controls.
struct Form1Controls
{
    static const Form1Control kRows[];
};

const Form1Control Form1Controls::kRows[] = {
    // Frames and bars
    { .name = "Shape6",
      .kind = Kind::Shape,
      .place = { 0, 0, 7935, 295 },
      .ink = kBarBorder,
      .back = kBarColour },
    { .name = "Shape8", .kind = Kind::Shape, .place = { 0, 0, 975, 295 }, .ink = Qt::white },
    { .name = "Shape7",
      .kind = Kind::Shape,
      .place = { 7680, 0, 255, 295 },
      .ink = kBarBorder,
      .back = kBarColour },
    { .name = "Shape4",
      .kind = Kind::Shape,
      .place = { 120, 2640, 7695, 135 },
      .ink = kBorderColour,
      .hold = HoldIn<&Form1::m_progressFrame> },
    { .name = "Shape5",
      .kind = Kind::Shape,
      .place = { 120, 2640, 15, 135 },
      .ink = kBorderColour,
      .back = kAccent,
      .tip = QT_TRANSLATE_NOOP("Form1", "Rows sent"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Progress"),
      .hold = HoldIn<&Form1::m_progress> },
    { .name = "Shape11",
      .kind = Kind::Shape,
      .place = { 120, 2880, 255, 935 },
      .ink = kBorderColour },
    { .name = "Shape12",
      .kind = Kind::Shape,
      .place = { 3960, 2880, 2175, 930 },
      .ink = kBorderColour,
      .hold = HoldIn<&Form1::m_settingsFrame> },
    { .name = "Shape9",
      .kind = Kind::Shape,
      .place = { 6240, 3000, 1575, 815 },
      .ink = kBorderColour },
    // Captions and buttons
    { .name = "Label9",
      .kind = Kind::Label,
      .caption = "ULVARO",
      .place = { 120, 0, 735, 255 },
      .ink = Qt::black,
      .points = 12,
      .bold = true },
    { .name = "Label8",
      .kind = Kind::Label,
      .caption = " Morvane 1.0 ",
      .place = { 960, 15, 2895, 255 },
      .ink = kTitleText,
      .points = 12 },
    { .name = "Label6",
      .kind = Kind::Label,
      .caption = "上位机:",
      .place = { 120, 360, 855, 255 } },
    { .name = "Label7",
      .kind = Kind::Label,
      .caption = "已发送:",
      .place = { 4200, 360, 855, 255 } },
    { .name = "Label3",
      .kind = Kind::Button,
      .caption = ">>",
      .place = { 3840, 600, 255, 255 },
      .ink = kAccent,
      .back = kWindowColour,
      .points = 11.25,
      .bold = true,
      .tip = QT_TRANSLATE_NOOP("Form1", "Start sending the picture (Ctrl+Return)"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Send"),
      .tab = 4,
      .hold = HoldIn<&Form1::m_sendButton> },
    { .name = "Label2",
      .kind = Kind::Label,
      .caption = "<<",
      .place = { 3840, 960, 255, 255 },
      .ink = kAccent,
      .back = kWindowColour,
      .points = 11.25,
      .bold = true },
    { .name = "Label4",
      .kind = Kind::Label,
      .caption = "X",
      .place = { 3840, 1320, 255, 255 },
      .ink = kAccent,
      .back = kWindowColour },
    { .name = "Label5",
      .kind = Kind::Label,
      .caption = "Y",
      .place = { 3840, 1920, 255, 255 },
      .ink = kAccent,
      .back = kWindowColour },
    { .name = "Label11",
      .kind = Kind::Label,
      .caption = "图片文件",
      .place = { 60, 2980, 215, 735 },
      .back = kWindowColour,
      .stacked = true },
    { .name = "Label16",
      .kind = Kind::Button,
      .caption = "RE",
      .place = { 3480, 2880, 255, 255 },
      .points = 9.75,
      .bordered = true,
      .tip = QT_TRANSLATE_NOOP("Form1", "Re-read the picture folder"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Refresh the picture list"),
      .tab = 8,
      .hold = HoldIn<&Form1::m_refreshButton> },
    { .name = "Label15",
      .kind = Kind::Label,
      .caption = "通讯设置",
      .place = { 3880, 3000, 210, 735 },
      .back = kWindowColour,
      .stacked = true,
      .hold = HoldIn<&Form1::m_settingsCaption> },
    { .name = "Label13",
      .kind = Kind::Label,
      .caption = "当前",
      .place = { 4200, 3000, 375, 255 },
      .back = kWindowColour,
      .hold = HoldIn<&Form1::m_currentCaption> },
    { .name = "Label14",
      .kind = Kind::Label,
      .caption = "更改",
      .place = { 4200, 3360, 375, 255 },
      .back = kWindowColour,
      .hold = HoldIn<&Form1::m_changeCaption> },
    { .name = "Label12",
      .kind = Kind::Button,
      .caption = "ok",
      .place = { 5760, 3360, 255, 240 },
      .back = kWindowColour,
      .points = 8.25,
      .bordered = true,
      .align = Qt::AlignCenter,
      .tip = QT_TRANSLATE_NOOP("Form1", "Apply the new port settings"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Apply port settings"),
      .tab = 11,
      .hold = HoldIn<&Form1::m_applyButton> },
    { .name = "Label10",
      .kind = Kind::Label,
      .caption = "颜色",
      .place = { 6360, 2880, 375, 255 },
      .back = kWindowColour },
    // Frames around buttons, the activity light and the close box's X
    { .name = "Shape3",
      .kind = Kind::Shape,
      .place = { 3600, 600, 495, 255 },
      .ink = kBorderColour },
    { .name = "Shape2",
      .kind = Kind::Shape,
      .place = { 3840, 960, 375, 255 },
      .ink = kBorderColour },
    { .name = "Shape10",
      .kind = Kind::Shape,
      .place = { 3840, 840, 255, 135 },
      .ink = kBorderColour,
      .back = ToQColor(kLightRest),
      .tip = QT_TRANSLATE_NOOP("Form1", "Flashes for every row sent"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Activity light"),
      .hold = HoldIn<&Form1::m_light> },
    { .name = "Line1", .kind = Kind::Line, .ends = { 7680, 240, 7920, 0 }, .ink = kBorderColour },
    { .name = "Line2", .kind = Kind::Line, .ends = { 7920, 240, 7680, 0 }, .ink = kBorderColour },
    // Windowed controls
    { .name = "Frame1",
      .kind = Kind::DragArea,
      .place = { 3840, 20, 3735, 255 },
      .back = kBarColour,
      .tip = QT_TRANSLATE_NOOP("Form1", "Drag to move the window"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Title bar") },
    { .name = "Text2",
      .kind = Kind::TextBox,
      .caption = "240",
      .place = { 3840, 1560, 375, 270 },
      .ink = kBarColour,
      .back = kWindowColour,
      .align = Qt::AlignLeft,
      .tip = QT_TRANSLATE_NOOP("Form1", "Frame width in dots (%1–%2)"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Frame width"),
      .tab = 5,
      .hold = HoldIn<&Form1::m_widthBox> },
    { .name = "Text3",
      .kind = Kind::TextBox,
      .caption = "128",
      .place = { 3840, 2160, 375, 270 },
      .ink = kBarColour,
      .back = kWindowColour,
      .align = Qt::AlignLeft,
      .tip = QT_TRANSLATE_NOOP("Form1", "Frame height in dots (%1–%2)"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Frame height"),
      .tab = 6,
      .hold = HoldIn<&Form1::m_heightBox> },
    // Its tooltip names the device: see ShowDeviceInUse().
    { .name = "Text5",
      .kind = Kind::SettingsBox,
      .place = { 4560, 3000, 1455, 240 },
      .ink = kBorderColour,
      .back = kBarColour,
      .points = 8.25,
      .align = Qt::AlignHCenter,
      .accessible = QT_TRANSLATE_NOOP("Form1", "Current port settings"),
      .tab = 9,
      .hold = HoldIn<&Form1::m_currentSettings> },
    { .name = "Text4",
      .kind = Kind::SettingsBox,
      .place = { 4560, 3360, 1215, 240 },
      .ink = kBorderColour,
      .back = kBarColour,
      .points = 8.25,
      .align = Qt::AlignHCenter,
      .tip = QT_TRANSLATE_NOOP("Form1",
                               "New port settings: baud rate, parity, data bits, stop bits, "
                               "as in 115200,n,8,1; press ok to apply. Right-click to pick "
                               "another port."),
      .accessible = QT_TRANSLATE_NOOP("Form1", "New port settings"),
      .tab = 10,
      .hold = HoldIn<&Form1::m_newSettings> },
    // Its tooltip names the picture folder (%1).
    { .name = "File2",
      .kind = Kind::FileList,
      .place = { 360, 2880, 3135, 930 },
      .tip = QT_TRANSLATE_NOOP("Form1", "Pictures in %1: click or press Enter to load one"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Picture files"),
      .tab = 7,
      .hold = HoldIn<&Form1::m_fileList> },
    { .name = "Option1",
      .kind = Kind::Option,
      .caption = "正常",
      .place = { 6360, 3240, 615, 375 },
      .mode = ColorMode::Normal,
      .tip = QT_TRANSLATE_NOOP("Form1", "Normal: a black dot is sent as 0"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Normal colours"),
      .tab = 12 },
    { .name = "Option2",
      .kind = Kind::Option,
      .caption = "反色",
      .place = { 7080, 3240, 615, 375 },
      .mode = ColorMode::Inverted,
      .tip = QT_TRANSLATE_NOOP("Form1", "Inverted: a black dot is sent as 1"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Inverted colours"),
      .tab = 13 },
    // Its tooltip says how the picture is converted: see DescribeSource().
    { .name = "Picture1",
      .kind = Kind::Panel,
      .place = { 120, 600, 3630, 1950 },
      .accessible = QT_TRANSLATE_NOOP("Form1", "Source picture"),
      .tab = 3,
      .hold = HoldIn<&Form1::m_sourcePanel> },
    { .name = "Picture2",
      .kind = Kind::Panel,
      .place = { 4200, 600, 3630, 1950 },
      .tip = QT_TRANSLATE_NOOP("Form1", "What was sent: blue for black dots, red for the others"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Sent picture"),
      .hold = HoldIn<&Form1::m_sentPanel> },
    // Click areas
    { .name = "Image2",
      .kind = Kind::ClickArea,
      .place = { 0, 0, 1095, 375 },
      .tip = QT_TRANSLATE_NOOP("Form1", "Open the maker's web page"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Maker's web page"),
      .tab = 1,
      .hold = HoldIn<&Form1::m_brandMark> },
    { .name = "Image1",
      .kind = Kind::ClickArea,
      .place = { 7680, 0, 255, 375 },
      .tip = QT_TRANSLATE_NOOP("Form1", "Close Morvane"),
      .accessible = QT_TRANSLATE_NOOP("Form1", "Close"),
      .tab = 2,
      .hold = HoldIn<&Form1::m_closeBox> },
    // Timers
    { .name = "Timer81", .kind = Kind::Timer, .hold = HoldIn<&Form1::m_lightTimer> },
    { .name = "Timer82", .kind = Kind::Timer, .hold = HoldIn<&Form1::m_settingsTimer> },
};

// The panels' drawing areas are the source picture's: the engine reads the one and plots the
// other dot for dot.
constexpr QSize kPanelDrawingArea(Dots(3630) - 2, Dots(1950) - 2);
static_assert(kPanelDrawingArea.width() == SourcePicture::kWidth
              && kPanelDrawingArea.height() == SourcePicture::kHeight);

Form1::Form1(const QString &device, const QString &pictureFolder, QSettings *store, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_session(device)
    , m_folder(pictureFolder)
    , m_store(store)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setFixedSize(Dots(kFormWidth), Dots(kFormHeight));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowColour);
    setPalette(palette);
    setAutoFillBackground(true);

    BuildControls();
    m_view = std::make_unique<WindowHost>(m_session.Link(),
                                          WindowHost::Controls { .preview = m_sentPanel,
                                                                 .barFrame = m_progressFrame,
                                                                 .bar = m_progress,
                                                                 .light = m_light },
                                          [this](const QString &message) { ShowMessage(message); });
    m_session.SetListener(m_view.get());
    m_session.SetFrameText(m_widthBox->text(), m_heightBox->text());
    m_sourcePanel->SetDots(m_session.Host().Source().Image());
    m_portMenu = new PortMenu(this);
    m_conversionMenu = new ConversionMenu(this);
    m_toneDialog = new ToneDialog(this);
    DescribeControls();
    BindEvents();
    OrderTabStops();
    new FocusFrame(this);

    m_lightTimer->start(kLightPeriod);
    m_settingsTimer->start(kSettingsPeriod);
}

Form1::~Form1()
{
    m_session.SetListener(nullptr);
}

SendEngine &Form1::Engine()
{
    return m_session.Engine();
}

SendHost &Form1::Host()
{
    return m_session.Host();
}

void Form1::BuildControls()
{
    m_colourModes = new QButtonGroup(this);
    m_colourModes->setObjectName(QStringLiteral("ColorModeGroup"));
    m_colourModes->setExclusive(true);
    for (const Form1Control &c : Form1Controls::kRows) {
        QObject *control = MakeControl(c, m_colourModes, this);
        if (c.kind != Kind::Line && c.kind != Kind::Timer) {
            const TwipsBox &p = c.place;
            static_cast<QWidget *>(control)->setGeometry(
                TwipsRect(p.left, p.top, p.width, p.height));
        }
        if (c.hold)
            c.hold(*this, control);
    }
    // What would surprise on the display, said at the panel without hovering: a line over the
    // panel's foot, wrapped to its width, shown only while there is something to say.
    m_warning = new QLabel(m_sourcePanel);
    m_warning->setObjectName(QStringLiteral("SourceWarning"));
    m_warning->setWordWrap(true);
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setAutoFillBackground(true);
    m_warning->setMargin(2);
    QPalette palette = m_warning->palette();
    palette.setColor(QPalette::Window, QColor(255, 246, 200));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_warning->setPalette(palette);
    m_warning->hide();
}

void Form1::BindEvents()
{
    BindSend();
    BindSource();
    BindSettings();
    BindWindow();
}

// The send: its button and keys, the frame boxes, the colour mode, and what the session tells.
void Form1::BindSend()
{
    connect(m_sendButton, &QAbstractButton::clicked, this, &Form1::SendOrHandOver);
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        auto *start = new QShortcut(keys, this);
        connect(start, &QShortcut::activated, this, &Form1::SendOrHandOver);
    }
    // The engine reads the boxes as typed, also during a send; the width and height place a
    // converted picture: a new frame size redraws it.
    for (QLineEdit *box : { m_widthBox, m_heightBox }) {
        connect(box, &QLineEdit::textChanged, this,
                [this] { m_session.SetFrameText(m_widthBox->text(), m_heightBox->text()); });
        connect(box, &QLineEdit::editingFinished, this, [this] {
            if (m_prefs.conversion.fit != Convert::Fit::Actual && !m_session.Sending())
                m_session.Redraw();
        });
    }
    connect(m_colourModes, &QButtonGroup::idClicked, this, [this](int mode) {
        Engine().SetColorMode(ColorMode(mode));
        m_prefs.mode = ColorMode(mode);
        Remember();
    });
    connect(&m_session, &SendSession::Drawn, this, &Form1::ShowDrawn);
    connect(&m_session, &SendSession::FollowBroken, this,
            [this](const SourceProblem &problem) { ShowMessage(SourceMessage(problem)); });
    connect(&m_session, &SendSession::SourceChanged, this, &Form1::ShowSource);
    connect(m_lightTimer, &QTimer::timeout, this, [this] { m_view->Light(kLightRest); });
}

// A port held by a `morvane serve` is not in use by a stranger: the service sends the frame.
void Form1::SendOrHandOver()
{
    const auto told = [this](const QString &words) {
        if (!words.isEmpty())
            ShowMessage(words);
    };
    if (m_session.Link().IsOpen() || m_session.Sending() || !m_handOver
        || !m_handOver(m_session.Link().Device(), m_session.Host().Source().Image(), told))
        m_session.Start();
}

// Where the source comes from: the file list, the source panel's menu, paste and drops.
void Form1::BindSource()
{
    connect(m_refreshButton, &QAbstractButton::clicked, this, &Form1::RefreshList);
    connect(m_fileList, &FileList::PictureChosen, this, &Form1::LoadPictureFile);
    connect(m_fileList, &FileList::ListProblem, this,
            [this](const FolderProblem &problem) { ShowMessage(FolderMessage(problem)); });

    // The source panel's menu: how the picture is converted. Not during a send: the engine
    // reads the panel while it sends.
    m_sourcePanel->setContextMenuPolicy(Qt::CustomContextMenu);
    m_sourcePanel->setFocusPolicy(Qt::TabFocus);
    connect(m_sourcePanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowConversionMenu(m_sourcePanel->mapToGlobal(pos)); });
    connect(m_conversionMenu, &ConversionMenu::ChoiceChanged, this, &Form1::SetConversion);
    connect(m_conversionMenu, &ConversionMenu::FixedCutWanted, this, &Form1::AskFixedCut);
    connect(m_conversionMenu, &ConversionMenu::ToneWanted, this, &Form1::ShowToneDialog);
    connect(m_toneDialog, &ToneDialog::ToneChanged, this,
            [this](const Convert::Tone &tone) { SetTone(tone, false); });
    connect(m_toneDialog, &QDialog::finished, this, &Form1::Remember);
    connect(m_conversionMenu, &ConversionMenu::PatternChosen, this, &Form1::ShowPattern);
    connect(m_conversionMenu, &ConversionMenu::PasteWanted, this, &Form1::PastePicture);
    auto *paste = new QShortcut(QKeySequence::Paste, this);
    connect(paste, &QShortcut::activated, this, &Form1::PastePicture);
    setAcceptDrops(true);
    connect(m_conversionMenu, &ConversionMenu::SourceWanted, this, &Form1::AskSource);
}

// The settings panel: apply, and its menu of the ports, another device and the pause after
// each row. The panel's frame takes no clicks: see contextMenuEvent().
void Form1::BindSettings()
{
    connect(m_applyButton, &QAbstractButton::clicked, this, &Form1::ApplySettings);
    // Enter in the box of new settings applies them, as "ok" beside it does.
    connect(m_newSettings, &QLineEdit::returnPressed, this, &Form1::ApplySettings);
    for (QWidget *w :
         std::initializer_list<QWidget *> { m_newSettings, m_currentSettings, m_currentCaption,
                                            m_changeCaption, m_settingsCaption }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { ShowPortMenu(w->mapToGlobal(pos)); });
    }
    connect(m_portMenu, &PortMenu::DeviceChosen, this, &Form1::ChangeDevice);
    connect(m_portMenu, &PortMenu::RowPauseChosen, this, &Form1::SetRowPause);
    connect(m_portMenu, &PortMenu::LinePaceChosen, this, &Form1::SetLinePace);
    connect(m_portMenu, &PortMenu::OtherDeviceWanted, this, &Form1::AskOtherDevice);
    connect(m_settingsTimer, &QTimer::timeout, this, &Form1::ShowSettings);
}

// The title bar's close box and brand mark, and the context-menu key.
void Form1::BindWindow()
{
    connect(m_closeBox, &QAbstractButton::clicked, this, &Form1::EndProgram);
    connect(m_brandMark, &QAbstractButton::clicked, this, [this] {
        const QString url = QString::fromLatin1(kMakerUrl);
        if (!QDesktopServices::openUrl(QUrl(url))) {
            ShowMessage(Messages::MakerPageUnavailable(url));
            return;
        }
        showMinimized();
    });
    // The context-menu key works by itself; Shift+F10 is its other name.
    auto *menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QWidget *focused = focusWidget();
        if (focused == m_sourcePanel)
            ShowConversionMenu(m_sourcePanel->mapToGlobal(m_sourcePanel->rect().center()));
        else if (focused == m_newSettings || focused == m_currentSettings)
            ShowPortMenu(focused->mapToGlobal(focused->rect().center()));
    });
}

void Form1::AskOtherDevice()
{
    bool ok = false;
    const QString device
        = QInputDialog::getText(this, QString::fromLatin1(kTitle),
                                tr("Serial device of the display (a path such as /dev/ttyUSB0 or "
                                   "/dev/serial/by-id/…), or a port on another machine "
                                   "(rfc2217://HOST:PORT, socket://HOST:PORT):"),
                                QLineEdit::Normal, m_session.Link().Device(), &ok);
    if (ok && !device.trimmed().isEmpty())
        ChangeDevice(device.trimmed());
}

void Form1::AskFixedCut()
{
    bool ok = false;
    const int cut = QInputDialog::getInt(
        this, QString::fromLatin1(kTitle),
        tr("Dots darker than this grey value (0 to 255) become black:"),
        m_prefs.conversion.threshold < 0 ? 128 : m_prefs.conversion.threshold, 0, 255, 1, &ok);
    if (!ok)
        return;
    Convert::Choice choice = m_prefs.conversion;
    choice.mode = Convert::Mode::Threshold;
    choice.threshold = cut;
    SetConversion(choice);
}

// What a kind of source needs before it is drawn, asked as its row says.
void Form1::AskSource(SourceKind kind)
{
    switch (SourceKindOf(kind).input) {
    case SourceInput::StyledText:
        AskText();
        return;
    case SourceInput::Text:
        AskPlainText(kind);
        return;
    case SourceInput::File:
        AskFile(kind);
        return;
    case SourceInput::None:
    case SourceInput::Pattern:
        return; // the menu acts on these itself
    }
}

void Form1::AskText()
{
    const Source &current = m_session.CurrentSource();
    auto *dialog = new TextDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool text = current.kind == SourceKind::Text;
    dialog->Prepare(text ? current.text : QString(), text ? current.style : Content::TextStyle {},
                    Content::UprightSize(m_session.FrameArea(), m_prefs.conversion.rotation));
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { ShowText(dialog->Text(), dialog->Style()); });
    dialog->open();
}

void Form1::AskPlainText(SourceKind kind)
{
    const Source &current = m_session.CurrentSource();
    bool ok = false;
    const QString text = QInputDialog::getMultiLineText(
        this, QString::fromLatin1(kTitle),
        QCoreApplication::translate("SourceKinds", SourceKindOf(kind).menuEntry),
        current.kind == kind ? current.text : QString(), &ok);
    if (!ok || text.trimmed().isEmpty())
        return;
    Source source;
    source.kind = kind;
    source.text = text;
    ShowContent(source);
}

void Form1::AskFile(SourceKind kind)
{
    const QString path = QFileDialog::getOpenFileName(
        this, QCoreApplication::translate("SourceKinds", SourceKindOf(kind).menuEntry));
    if (path.isEmpty())
        return;
    Source source;
    source.kind = kind;
    source.path = path;
    ShowContent(source);
}

void Form1::Initialise(SplashWindow *splash)
{
    m_fileList->SetPattern(QString::fromLatin1(PictureFolder::kPattern));
    if (splash) {
        // The splash's own initialisation runs to its end first, the folder notice included.
        EnsurePictureFolder();
        splash->Initialise();
        splash->show();
    }
    hide();
    if (m_store)
        m_prefs = Preferences::Load(*m_store);
    Engine().SetColorMode(m_prefs.mode);
    m_session.SetConversion(m_prefs.conversion);
    m_session.SetTone(m_prefs.tone);
    if (m_prefs.mode == ColorMode::Inverted)
        m_colourModes->button(int(ColorMode::Inverted))->setChecked(true);
    Host().SetRowPause(m_prefs.rowPauseMs);
    Host().SetPaceMode(m_prefs.pace);
    DescribeSource();
    m_fileList->SetPath(m_folder.Path());
    if (m_session.Link().Device().isEmpty())
        m_session.Link().SetDevice(SerialLink::StartDevice(m_prefs.device));
    if (m_prefs.settings.isEmpty())
        m_prefs.settings = DefaultSettingsText();
    m_newSettings->setText(m_prefs.settings);
    ShowDeviceInUse();
    // Told once the window is up, not before the splash: the window works without a port.
    // What the settings file held and was refused comes first: it may be why the port is
    // not the one expected.
    QStringList told;
    for (const PreferencesProblem &problem : m_prefs.problems)
        told << Messages::Remembered(problem);
    if (!m_prefs.picture.isEmpty() && QFileInfo(m_prefs.picture).isFile())
        LoadPictureFile(PictureFile::FromPath(m_prefs.picture));
    if (!m_session.OpenPort(m_prefs.settings))
        told << Messages::Link(m_session.Link().LastProblem());
    m_portProblem = told.join(QStringLiteral("\n\n"));
}

void Form1::EnsurePictureFolder()
{
    if (m_folder.EnsurePictureFolder() != PictureFolder::Ensured::Existed)
        ShowMessage(FolderMessage(m_folder.Problem()));
}

void Form1::ShowMessage(const QString &message)
{
    if (m_messageHook) {
        m_messageHook(message);
        return;
    }
    // Before this window is shown (the folder notice at start-up) the box stands on its own,
    // centred on the screen.
    m_messageBox.Show(QString::fromLatin1(kTitle), Messages::Printable(message),
                      isVisible() ? this : nullptr);
}

void Form1::RefreshList()
{
    m_fileList->Refresh();
}

void Form1::LoadSourcePicture(const QString &name)
{
    LoadPictureFile(m_folder.File(name));
}

void Form1::LoadPictureFile(const PictureFile &file)
{
    // The picture shown follows its file: a script that redraws it is seen at once. A change
    // that does not load is tried again, and said only when it stays broken; a file that goes
    // away leaves its picture shown.
    m_session.SetSource(Source::Picture(file), SendSession::Follow::Yes);
}

void Form1::OpenFile(const QString &path)
{
    if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        ShowContent(Source::Layout(path));
        return;
    }
    LoadPictureFile(PictureFile::FromPath(path));
}

void Form1::LoadPictureBytes(const QByteArray &data, const QString &origin)
{
    // Decoded off this thread like a file: a large paste must not stop the window.
    m_session.SetSource(Source::PictureData(data, origin));
}

bool Form1::LoadFromMime(const QMimeData &mime, const QString &origin)
{
    const QList<QUrl> urls = mime.urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        // A folder or a file that is no picture is refused by the loader, as from the list.
        OpenFile(urls.first().toLocalFile());
        return true;
    }
    // The bytes as the other program gave them: the loader judges them as it judges a file.
    for (const char *type : { "image/png", "image/jpeg", "image/gif", "image/bmp" }) {
        if (mime.hasFormat(QLatin1String(type))) {
            LoadPictureBytes(mime.data(QLatin1String(type)), origin);
            return true;
        }
    }
    if (mime.hasImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        qvariant_cast<QImage>(mime.imageData()).save(&buffer, "PNG");
        LoadPictureBytes(png, origin);
        return true;
    }
    if (!urls.isEmpty()) {
        ShowMessage(tr("%1 is not a file on this computer: save the picture first, then drop or "
                       "paste the file.")
                        .arg(urls.first().toDisplayString()));
        return false;
    }
    return false;
}

void Form1::PastePicture()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime
        || (!LoadFromMime(*mime, tr("a picture pasted from the clipboard")) && !mime->hasUrls()))
        ShowMessage(tr("The clipboard holds no picture: copy a picture, or a picture file, "
                       "first."));
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const QStringList formats = mime->formats();
    if (mime->hasUrls() || mime->hasImage()
        || std::any_of(formats.begin(), formats.end(),
                       [](const QString &f) { return f.startsWith(QLatin1String("image/")); }))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    if (!LoadFromMime(*event->mimeData(), tr("a picture dropped on the window"))
        && !event->mimeData()->hasUrls())
        ShowMessage(tr("What was dropped is no picture: drop a picture file, or a picture from "
                       "a browser."));
}

bool Form1::Loading() const
{
    return m_session.Drawing();
}

// How a draw of the source ended: a followed file that does not load is tried again and said
// only when it stays broken; any other problem is said at once, the panel keeping what it had.
void Form1::ShowDrawn(const DrawnSource &drawn)
{
    if (drawn.Ok()) {
        m_drawnFindings = drawn.findings; // shown with the dots, which may wait for a send
        // Shown again at the next start, wherever it came from; a picture refused is not.
        if (const Source &source = m_session.CurrentSource();
            source.kind == SourceKind::PictureFile) {
            m_prefs.picture
                = QFileInfo(QFile::decodeName(source.file.nativePath)).absoluteFilePath();
            Remember();
        }
        return;
    }
    if (!drawn.reload)
        ShowMessage(SourceMessage(drawn.problem));
}

// The session took new dots as the source: the panel shows them. The frame on the wire is the
// picture shown when its send began, so a picture picked during a send comes here at its end.
void Form1::ShowSource(const QImage &image)
{
    m_sourcePanel->SetDots(m_session.Host().Source().Image());

    // A picture that would go out as a blank frame is said once, at the panel, without
    // stopping anything; the panel's tooltip and its warning line keep saying it.
    Q_UNUSED(image);
    const Source &source = m_session.CurrentSource();
    m_findings = source.IsPicture() ? m_drawnFindings : std::nullopt;
    DescribeSource();
    const QByteArray shown
        = source.kind == SourceKind::PictureFile ? source.file.nativePath : source.origin.toUtf8();
    if (NothingDark() && m_nothingDarkTold != shown) {
        m_nothingDarkTold = shown;
        QToolTip::showText(m_sourcePanel->mapToGlobal(m_sourcePanel->rect().center()),
                           m_sourcePanel->toolTip(), m_sourcePanel, QRect(), 10000);
    }
}

void Form1::SetConversion(const Convert::Choice &choice)
{
    m_prefs.conversion = choice;
    m_session.SetConversion(choice);
    DescribeSource();
    Remember();
    if (!m_session.Sending())
        m_session.Redraw();
}

void Form1::SetTone(const Convert::Tone &tone, bool remember)
{
    m_prefs.tone = tone;
    m_session.SetTone(tone);
    if (remember)
        Remember();
    // A slider's move is shown while it moves: the picture as read is only finished again.
    if (!m_session.Sending() && m_session.CurrentSource().IsPicture())
        m_session.Retone(tone);
}

void Form1::ShowPattern(Content::Pattern pattern)
{
    m_session.SetSource(Source::Pattern(pattern));
}

void Form1::ShowText(const QString &text, const Content::TextStyle &style)
{
    m_session.SetSource(Source::Text(text, style));
}

void Form1::ShowContent(const Source &source)
{
    m_session.SetSource(source, SendSession::Follow::Yes);
}

void Form1::ShowToneDialog()
{
    m_toneDialog->Prepare(m_prefs.tone, m_prefs.conversion.mode != Convert::Mode::AsDrawn);
    m_toneDialog->open();
    PlaceBeside(*m_toneDialog);
}

// A dialog that changes what the source panel shows stands beside the window, not over the
// panel: to its right where the screen has room, else to its left, else below it.
void Form1::PlaceBeside(QWidget &dialog)
{
    dialog.adjustSize();
    const QRect window = frameGeometry();
    const QSize size = dialog.frameGeometry().size();
    const QScreen *screen = this->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    constexpr int kGap = 8;
    const QPoint candidates[] = { { window.right() + 1 + kGap, window.top() },
                                  { window.left() - kGap - size.width(), window.top() },
                                  { window.left(), window.bottom() + 1 + kGap } };
    for (const QPoint &at : candidates) {
        if (room.isNull() || room.contains(QRect(at, size))) {
            dialog.move(at);
            return;
        }
    }
    dialog.move(candidates[0]);
}

void Form1::DescribeSource()
{
    QString tip = ConversionMenu::Describe(m_prefs.conversion);
    if (const Source &source = m_session.CurrentSource(); source.kind == SourceKind::PictureBytes)
        tip = tr("Shown: %1.").arg(source.origin) + QStringLiteral("\n") + tip;
    if (NothingDark())
        tip += QStringLiteral("\n\n") + NothingDarkWords();
    m_sourcePanel->setToolTip(tip);
    ShowWarnings();
}

// The findings of the picture shown, in words that say where the fix is.
void Form1::ShowWarnings()
{
    QStringList words;
    if (m_findings && m_findings->MostlyNotBlack() && !NothingDark())
        words << tr("Only %1 dots will show dark, of %2 dark pixels: as drawn, only pure black is "
                    "sent as black, and most of this picture's dark pixels are not. Right-click "
                    "here to convert it (threshold for drawings and screenshots, dithering for "
                    "photos).")
                     .arg(m_findings->shownDots)
                     .arg(m_findings->darkPixels);
    if (NothingDark())
        words << NothingDarkWords();
    if (m_findings && m_findings->Cut())
        words << tr("The picture (%1 × %2) is larger than the frame (%3 × %4): at actual size only "
                    "its top-left %5 % shows. Right-click here and choose \"Fit the frame\" to "
                    "show it whole.")
                     .arg(m_findings->picture.width())
                     .arg(m_findings->picture.height())
                     .arg(m_findings->frame.width())
                     .arg(m_findings->frame.height())
                     .arg(100.0 * m_findings->shownShare, 0, 'f',
                          m_findings->shownShare < 0.01 ? 2 : 0);
    m_warning->setText(words.join(QLatin1Char('\n')));
    m_warning->setVisible(!words.isEmpty());
    const int width = m_sourcePanel->width();
    const int height = std::min(m_warning->heightForWidth(width), m_sourcePanel->height());
    m_warning->setGeometry(0, m_sourcePanel->height() - height, width, height);
}

QString Form1::NothingDarkWords()
{
    return tr("Nothing will show dark: as drawn, only pure black is sent as black, and this "
              "picture has no pure black dot in the frame. Right-click here to convert it "
              "(threshold for drawings and screenshots, dithering for photos).");
}

void Form1::ChangeDevice(const QString &device)
{
    m_session.Link().SetDevice(device);
    m_prefs.device = device;
    Remember();
    ShowDeviceInUse();
    if (!m_session.OpenPort(m_prefs.settings))
        ShowMessage(Messages::Link(m_session.Link().LastProblem()));
    ShowSettings();
}

void Form1::SetRowPause(int milliseconds)
{
    m_prefs.rowPauseMs = milliseconds;
    Host().SetRowPause(milliseconds);
    Remember();
}

void Form1::SetLinePace(bool byLine)
{
    m_prefs.pace = byLine ? PaceMode::Line : PaceMode::Nominal;
    Host().SetPaceMode(m_prefs.pace);
    Remember();
}

void Form1::ShowDeviceInUse()
{
    // As the desktop shows the window in its task bar, and on the box of the port's settings.
    setWindowTitle(tr("Morvane 1.0 — %1").arg(m_session.Link().Device()));
    m_currentSettings->setToolTip(
        tr("Current port settings of %1, as the port reports them. Right-click "
           "to pick another port.")
            .arg(m_session.Link().Device()));
}

void Form1::ShowPortMenu(const QPoint &globalPos)
{
    m_portMenu->Prepare(m_session.Link().Device(), m_prefs.rowPauseMs,
                        m_prefs.pace == PaceMode::Line);
    m_portMenu->popup(globalPos);
}

void Form1::ShowConversionMenu(const QPoint &globalPos)
{
    if (m_session.Sending())
        return;
    m_conversionMenu->Prepare(m_prefs.conversion);
    m_conversionMenu->popup(globalPos);
}

void Form1::Remember()
{
    if (m_store)
        m_prefs.Save(*m_store);
}

void Form1::DescribeControls()
{
    for (const Form1Control &c : Form1Controls::kRows) {
        if (!c.tip && !c.accessible)
            continue;
        auto *w = findChild<QWidget *>(QLatin1String(c.name), Qt::FindDirectChildrenOnly);
        if (c.tip)
            w->setToolTip(tr(c.tip));
        if (c.accessible)
            w->setAccessibleName(tr(c.accessible));
    }
    // The list's tooltip names the folder it shows.
    m_fileList->setToolTip(m_fileList->toolTip().arg(QDir::toNativeSeparators(m_folder.Path())));
    m_widthBox->setToolTip(
        m_widthBox->toolTip().arg(FrameSize::kMinWidth).arg(FrameSize::kMaxWidth));
    m_heightBox->setToolTip(
        m_heightBox->toolTip().arg(FrameSize::kMinHeight).arg(FrameSize::kMaxHeight));
}

// Tab goes through the controls as they are laid out, row by row, left to right: the title
// bar, the source panel and the send controls beside it, then the file list, the settings
// and the colour mode.
void Form1::OrderTabStops()
{
    std::vector<const Form1Control *> stops;
    for (const Form1Control &c : Form1Controls::kRows) {
        if (c.tab > 0)
            stops.push_back(&c);
    }
    std::sort(stops.begin(), stops.end(),
              [](const Form1Control *a, const Form1Control *b) { return a->tab < b->tab; });
    QWidget *before = nullptr;
    for (const Form1Control *c : stops) {
        auto *w = findChild<QWidget *>(QLatin1String(c->name), Qt::FindDirectChildrenOnly);
        if (before)
            setTabOrder(before, w);
        before = w;
    }
}

void Form1::ApplySettings()
{
    if (!m_session.Link().ApplySettings(m_newSettings->text())) {
        ShowMessage(Messages::Link(m_session.Link().LastProblem()));
        return;
    }
    m_prefs.settings = m_newSettings->text().trimmed();
    Remember();
}

void Form1::ShowSettings()
{
    m_session.Link().CheckDevice();
    const auto settings = m_session.Link().ShowSettings();
    QString text = settings ? FormatPortSettings(*settings) : Messages::Closed();
    if (!settings && m_session.Link().IsOpen() && !m_session.Link().CarriesSettings())
        text = Messages::SetOnServer();
    if (m_currentSettings->text() != text)
        m_currentSettings->setText(text);
}

void Form1::EndProgram()
{
    m_session.Stop();
    m_session.Drain();
    m_endHook();
}

bool Form1::event(QEvent *event)
{
    // The progress bar and its frame take no clicks, so the window answers for them.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (m_progressFrame->geometry().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), tr("Rows sent: %1").arg(m_view->RowsShown()),
                               this, m_progressFrame->geometry());
            return true;
        }
    }
    return QWidget::event(event);
}

void Form1::contextMenuEvent(QContextMenuEvent *event)
{
    // The settings panel's frame takes no clicks (see ShapeWidget): a right-click on it
    // outside its boxes comes to the window.
    if (m_settingsFrame->geometry().contains(event->pos())) {
        ShowPortMenu(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_portProblem.isEmpty()) {
        // After the window has painted, so the box does not stand in front of nothing.
        QTimer::singleShot(0, this, [this, problem = std::exchange(m_portProblem, QString())] {
            ShowMessage(problem);
        });
    }
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen *screen = this->screen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closed by the desktop (the window has no frame of its own but the desktop may offer
    // to close it): end the program as the close box does.
    QWidget::closeEvent(event);
    EndProgram();
}

#include "moc_form1.cpp"
