#include "form1.h"

#include "clicklabel.h"
#include "dragarea.h"
#include "filelist.h"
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
#include "portmenu.h"
#include "tonedialog.h"

#include "content/textframe.h"

#include "engine/framesize.h"
#include "pictures/pictureloads.h"
#include "pictures/picturewatch.h"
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
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

constexpr int kFormWidth = 7935; // twips
constexpr int kFormHeight = 3960;

constexpr int kLightPeriod = 100; // Timer81, ms
constexpr int kSettingsPeriod = 500; // Timer82, ms

struct Placement
{
    const char *name;
    int left, top, width, height; // twips from the window's top-left corner
};

// Every control's place, in twips, in the order of the design's tables.
constexpr Placement kLayout[] = {
    // Title bar
    { "Shape6", 0, 0, 7935, 295 },
    { "Shape8", 0, 0, 975, 295 },
    { "Label9", 120, 0, 735, 255 },
    { "Image2", 0, 0, 1095, 375 },
    { "Label8", 960, 15, 2895, 255 },
    { "Frame1", 3840, 20, 3735, 255 },
    { "Shape7", 7680, 0, 255, 295 },
    { "Image1", 7680, 0, 255, 375 },
    // Picture panels and the send controls between them. Each panel's drawing area inside
    // its border is the whole default frame of 240 x 128 dots.
    { "Label6", 120, 360, 855, 255 },
    { "Picture1", 120, 600, 3630, 1950 },
    { "Label7", 4200, 360, 855, 255 },
    { "Picture2", 4200, 600, 3630, 1950 },
    { "Shape3", 3600, 600, 495, 255 },
    { "Label3", 3840, 600, 255, 255 },
    { "Shape10", 3840, 840, 255, 135 },
    { "Shape2", 3840, 960, 375, 255 },
    { "Label2", 3840, 960, 255, 255 },
    { "Label4", 3840, 1320, 255, 255 },
    { "Text2", 3840, 1560, 375, 270 },
    { "Label5", 3840, 1920, 255, 255 },
    { "Text3", 3840, 2160, 375, 270 },
    { "Shape4", 120, 2640, 7695, 135 },
    { "Shape5", 120, 2640, 15, 135 },
    // Picture files, settings and colour mode
    { "Shape11", 120, 2880, 255, 935 },
    { "Label11", 60, 2980, 215, 735 },
    { "File2", 360, 2880, 3135, 930 },
    { "Label16", 3480, 2880, 255, 255 },
    { "Shape12", 3960, 2880, 2175, 930 },
    { "Label15", 3880, 3000, 210, 735 },
    { "Label13", 4200, 3000, 375, 255 },
    { "Text5", 4560, 3000, 1455, 240 },
    { "Label14", 4200, 3360, 375, 255 },
    { "Text4", 4560, 3360, 1215, 240 },
    { "Label12", 5760, 3360, 255, 240 },
    { "Shape9", 6240, 3000, 1575, 815 },
    { "Label10", 6360, 2880, 375, 255 },
    { "Option1", 6360, 3240, 615, 375 },
    { "Option2", 7080, 3240, 615, 375 },
};

struct LinePlacement
{
    const char *name;
    int x1, y1, x2, y2; // twips
};

// The two strokes of the X in the close box.
constexpr LinePlacement kLines[] = {
    { "Line1", 7680, 240, 7920, 0 },
    { "Line2", 7920, 240, 7680, 0 },
};

struct LabelLook
{
    QColor text = kLabelText;
    QColor back = kWindowColour; // invalid: transparent
    QFont font = UiFont(kDefaultFontPoints);
    bool bordered = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
};

template<typename L = QLabel>
L *AddLabel(QWidget *form, const char *name, const QString &text, const LabelLook &look)
{
    auto *label = new L(text, form);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(LabelSheet(look.text, look.back, look.bordered));
    label->setFont(look.font);
    label->setAlignment(look.align);
    label->setIndent(0);
    label->setMargin(0);
    return label;
}

QLineEdit *AddTextBox(QWidget *form, const char *name, const QString &text, const QColor &colour,
                      const QColor &back, const QFont &font, Qt::Alignment align)
{
    auto *box = new QLineEdit(text, form);
    box->setObjectName(QLatin1String(name));
    box->setStyleSheet(TextBoxSheet(colour, back));
    box->setFont(font);
    box->setAlignment(align | Qt::AlignVCenter);
    box->setFrame(false);
    return box;
}

ShapeWidget *AddShape(QWidget *form, const char *name, const QColor &border,
                      const QColor &fill = QColor())
{
    auto *shape = new ShapeWidget(border, fill, form);
    shape->setObjectName(QLatin1String(name));
    return shape;
}

QString OneCharPerLine(const QString &text)
{
    QStringList chars;
    for (const QChar c : text)
        chars << QString(c);
    return chars.join(QLatin1Char('\n'));
}

} // namespace

// The panels' drawing areas are the source picture's: the engine reads the one and plots the
// other dot for dot.
constexpr QSize kPanelDrawingArea(Dots(3630) - 2, Dots(1950) - 2);
static_assert(kPanelDrawingArea.width() == SourcePicture::kWidth
              && kPanelDrawingArea.height() == SourcePicture::kHeight);

Form1::Form1(const QString &device, const QString &pictureFolder, QSettings *store, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_link(device)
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
    PlaceControls();
    m_host = new WindowHost(
        &m_link,
        { .preview = m_picture2,
          .width = m_text2,
          .height = m_text3,
          .barFrame = m_shape4,
          .bar = m_shape5,
          .light = m_shape10 },
        [this](const QString &message) { ShowMessage(message); }, this);
    m_picture1->SetDots(m_host->Source().Image());
    m_loads = new PictureLoads(this);
    m_portMenu = new PortMenu(this);
    m_conversionMenu = new ConversionMenu(this);
    m_toneDialog = new ToneDialog(this);
    DescribeControls();
    BindEvents();
    OrderTabStops();
    new FocusFrame(this);

    m_timer81->start(kLightPeriod);
    m_timer82->start(kSettingsPeriod);
}

Form1::~Form1() = default;

SendEngine &Form1::Engine()
{
    return m_host->Engine();
}

void Form1::BuildControls()
{
    // Made from back to front: frames and bars, then the captions and buttons that lie on
    // them, then the frames drawn around buttons, the close box's X, the windowed controls,
    // and last the invisible click areas, in front of everything they cover.
    AddShape(this, "Shape6", kBarBorder, kBarColour);
    AddShape(this, "Shape8", Qt::white);
    AddShape(this, "Shape7", kBarBorder, kBarColour);
    m_shape4 = AddShape(this, "Shape4", kBorderColour);
    m_shape5 = AddShape(this, "Shape5", kBorderColour, kAccent);
    AddShape(this, "Shape11", kBorderColour);
    m_shape12 = AddShape(this, "Shape12", kBorderColour);
    AddShape(this, "Shape9", kBorderColour);

    const QColor transparent;
    AddLabel(this, "Label9", QStringLiteral("ULVARO"),
             { .text = Qt::black, .back = transparent, .font = UiFont(12, true) });
    AddLabel(this, "Label8", QStringLiteral(" Morvane 1.0 "),
             { .text = kTitleText, .back = transparent, .font = UiFont(12) });
    AddLabel(this, "Label6", QStringLiteral("上位机:"), { .back = transparent });
    AddLabel(this, "Label7", QStringLiteral("已发送:"), { .back = transparent });
    m_label3 = AddLabel<ClickLabel>(this, "Label3", QStringLiteral(">>"),
                                    { .text = kAccent, .font = UiFont(11.25, true) });
    AddLabel(this, "Label2", QStringLiteral("<<"),
             { .text = kAccent, .font = UiFont(11.25, true) });
    AddLabel(this, "Label4", QStringLiteral("X"), { .text = kAccent });
    AddLabel(this, "Label5", QStringLiteral("Y"), { .text = kAccent });
    AddLabel(this, "Label11", OneCharPerLine(QStringLiteral("图片文件")), {});
    m_label16
        = AddLabel<ClickLabel>(this, "Label16", QStringLiteral("RE"),
                               { .back = transparent, .font = UiFont(9.75), .bordered = true });
    m_label15 = AddLabel(this, "Label15", OneCharPerLine(QStringLiteral("通讯设置")), {});
    m_label13 = AddLabel(this, "Label13", QStringLiteral("当前"), {});
    m_label14 = AddLabel(this, "Label14", QStringLiteral("更改"), {});
    m_label12 = AddLabel<ClickLabel>(
        this, "Label12", QStringLiteral("ok"),
        { .font = UiFont(8.25), .bordered = true, .align = Qt::AlignCenter });
    AddLabel(this, "Label10", QStringLiteral("颜色"), {});

    AddShape(this, "Shape3", kBorderColour);
    AddShape(this, "Shape2", kBorderColour);
    m_shape10 = AddShape(this, "Shape10", kBorderColour, ToQColor(kLightRest));

    for (const LinePlacement &l : kLines) {
        auto *line = new LineShape(QLine(Dots(l.x1), Dots(l.y1), Dots(l.x2), Dots(l.y2)),
                                   kBorderColour, this);
        line->setObjectName(QLatin1String(l.name));
    }

    auto *frame1 = new DragArea(kBarColour, this);
    frame1->setObjectName(QStringLiteral("Frame1"));

    const QFont defaultFont = UiFont(kDefaultFontPoints);
    m_text2 = AddTextBox(this, "Text2", QStringLiteral("240"), kBarColour, kWindowColour,
                         defaultFont, Qt::AlignLeft);
    m_text3 = AddTextBox(this, "Text3", QStringLiteral("128"), kBarColour, kWindowColour,
                         defaultFont, Qt::AlignLeft);
    const QString settings = DefaultSettingsText();
    m_text5 = AddTextBox(this, "Text5", settings, kBorderColour, kBarColour, UiFont(8.25),
                         Qt::AlignHCenter);
    m_text4 = AddTextBox(this, "Text4", settings, kBorderColour, kBarColour, UiFont(8.25),
                         Qt::AlignHCenter);

    m_file2 = new FileList(this);
    m_file2->setObjectName(QStringLiteral("File2"));
    m_file2->setFont(defaultFont);
    m_file2->setStyleSheet(FileListSheet());

    auto *modes = new QButtonGroup(this);
    modes->setObjectName(QStringLiteral("ColorModeGroup"));
    modes->setExclusive(true);
    const QString optionSheet = OptionSheet();
    const struct
    {
        const char *name;
        const char *caption;
        ColorMode mode;
    } options[] = {
        { "Option1", "正常", ColorMode::Normal },
        { "Option2", "反色", ColorMode::Inverted },
    };
    for (const auto &o : options) {
        auto *button = new QPushButton(QString::fromUtf8(o.caption), this);
        button->setObjectName(QLatin1String(o.name));
        button->setCheckable(true);
        button->setFont(defaultFont);
        button->setStyleSheet(optionSheet);
        modes->addButton(button, int(o.mode));
    }
    m_modes = modes;
    connect(modes, &QButtonGroup::idClicked, this, [this](int mode) {
        Engine().SetColorMode(ColorMode(mode));
        m_prefs.mode = ColorMode(mode);
        Remember();
    });

    m_picture1 = new PicturePanel(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture2 = new PicturePanel(this);
    m_picture2->setObjectName(QStringLiteral("Picture2"));

    m_image2 = new ClickLabel(QString(), this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image1 = new ClickLabel(QString(), this);
    m_image1->setObjectName(QStringLiteral("Image1"));

    m_timer81 = new QTimer(this);
    m_timer81->setObjectName(QStringLiteral("Timer81"));
    m_timer82 = new QTimer(this);
    m_timer82->setObjectName(QStringLiteral("Timer82"));
}

void Form1::PlaceControls()
{
    for (const Placement &p : kLayout) {
        auto *control = findChild<QWidget *>(QLatin1String(p.name), Qt::FindDirectChildrenOnly);
        // A name in the table without its control is a fault of this file, in any build.
        if (!control)
            qFatal("Form1: the layout places %s, which was never made", p.name);
        control->setGeometry(TwipsRect(p.left, p.top, p.width, p.height));
    }
}

void Form1::BindEvents()
{
    connect(m_label3, &ClickLabel::Clicked, this, [this] { Engine().StartSend(); });
    connect(m_label12, &ClickLabel::Clicked, this, &Form1::ApplySettings);
    // Enter in the box of new settings applies them, as "ok" beside it does.
    connect(m_text4, &QLineEdit::returnPressed, this, &Form1::ApplySettings);
    connect(m_label16, &ClickLabel::Clicked, this, &Form1::RefreshList);
    connect(m_file2, &FileList::PictureChosen, this, &Form1::LoadPictureFile);
    connect(m_file2, &FileList::ListProblem, this,
            [this](const FolderProblem &problem) { ShowMessage(FolderMessage(problem)); });
    connect(m_loads, &PictureLoads::Loaded, this,
            [this](const PictureFile &, const LoadedPicture &picture) { ShowLoaded(picture); });
    connect(m_host, &SendHost::PacingStopped, this, [this] {
        if (m_pickedDuringSend)
            ShowSource(*std::exchange(m_pickedDuringSend, std::nullopt));
    });

    connect(m_image1, &ClickLabel::Clicked, this, &Form1::EndProgram);
    connect(m_image2, &ClickLabel::Clicked, this, [this] {
        const QString url = QString::fromLatin1(kMakerUrl);
        if (!QDesktopServices::openUrl(QUrl(url))) {
            ShowMessage(Messages::MakerPageUnavailable(url));
            return;
        }
        showMinimized();
    });

    // The settings panel's menu: the ports, another device, the pause after each row. The
    // panel's frame takes no clicks: see contextMenuEvent().
    for (QWidget *w :
         std::initializer_list<QWidget *> { m_text4, m_text5, m_label13, m_label14, m_label15 }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { ShowPortMenu(w->mapToGlobal(pos)); });
    }
    connect(m_portMenu, &PortMenu::DeviceChosen, this, &Form1::ChangeDevice);
    connect(m_portMenu, &PortMenu::RowPauseChosen, this, &Form1::SetRowPause);
    connect(m_portMenu, &PortMenu::OtherDeviceWanted, this, [this] {
        bool ok = false;
        const QString device = QInputDialog::getText(
            this, QString::fromLatin1(kTitle),
            tr("Serial device of the display (a path such as /dev/ttyUSB0 or "
               "/dev/serial/by-id/…):"),
            QLineEdit::Normal, m_link.Device(), &ok);
        if (ok && !device.trimmed().isEmpty())
            ChangeDevice(device.trimmed());
    });

    // The source panel's menu: how the picture is converted. Not during a send: the engine
    // reads the panel while it sends.
    m_picture1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_picture1->setFocusPolicy(Qt::TabFocus);
    connect(m_picture1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowConversionMenu(m_picture1->mapToGlobal(pos)); });
    connect(m_conversionMenu, &ConversionMenu::ChoiceChanged, this, &Form1::SetConversion);
    connect(m_conversionMenu, &ConversionMenu::FixedCutWanted, this, [this] {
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
    });
    connect(m_conversionMenu, &ConversionMenu::ToneWanted, this, &Form1::ShowToneDialog);
    connect(m_toneDialog, &ToneDialog::ToneChanged, this,
            [this](const Convert::Tone &tone) { SetTone(tone, false); });
    connect(m_toneDialog, &QDialog::finished, this, &Form1::Remember);
    connect(m_conversionMenu, &ConversionMenu::PatternChosen, this, &Form1::ShowPattern);
    connect(m_conversionMenu, &ConversionMenu::PasteWanted, this, &Form1::PastePicture);
    auto *paste = new QShortcut(QKeySequence::Paste, this);
    connect(paste, &QShortcut::activated, this, &Form1::PastePicture);
    setAcceptDrops(true);
    connect(m_conversionMenu, &ConversionMenu::TextWanted, this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getMultiLineText(
            this, QString::fromLatin1(kTitle),
            tr("Text to show, black on white, as large as it fits (a new line starts a new "
               "line):"),
            m_sourceText.value_or(QString()), &ok);
        if (ok && !text.trimmed().isEmpty())
            ShowText(text);
    });
    // The context-menu key works by itself; Shift+F10 is its other name.
    auto *menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QWidget *focused = focusWidget();
        if (focused == m_picture1)
            ShowConversionMenu(m_picture1->mapToGlobal(m_picture1->rect().center()));
        else if (focused == m_text4 || focused == m_text5)
            ShowPortMenu(focused->mapToGlobal(focused->rect().center()));
    });
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        auto *start = new QShortcut(keys, this);
        connect(start, &QShortcut::activated, this, [this] { Engine().StartSend(); });
    }
    // The width and height place a converted picture: a new frame size redraws it.
    for (QLineEdit *box : { m_text2, m_text3 })
        connect(box, &QLineEdit::editingFinished, this, [this] {
            if (m_prefs.conversion.fit != Convert::Fit::Actual && !Engine().State().SendActive)
                RedrawSource();
        });

    connect(m_timer81, &QTimer::timeout, this, [this] { m_host->SetLight(kLightRest); });
    connect(m_timer82, &QTimer::timeout, this, &Form1::ShowSettings);
}

void Form1::Initialise(SplashWindow *splash)
{
    m_file2->SetPattern(QString::fromLatin1(PictureFolder::kPattern));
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
    if (m_prefs.mode == ColorMode::Inverted)
        m_modes->button(int(ColorMode::Inverted))->setChecked(true);
    m_host->SetRowPause(m_prefs.rowPauseMs);
    DescribeSource();
    m_file2->SetPath(m_folder.Path());
    if (m_link.Device().isEmpty())
        m_link.SetDevice(SerialLink::StartDevice(m_prefs.device));
    if (m_prefs.settings.isEmpty())
        m_prefs.settings = DefaultSettingsText();
    m_text4->setText(m_prefs.settings);
    ShowDeviceInUse();
    // Told once the window is up, not before the splash: the window works without a port.
    // What the settings file held and was refused comes first: it may be why the port is
    // not the one expected.
    QStringList told;
    for (const PreferencesProblem &problem : m_prefs.problems)
        told << Messages::Remembered(problem);
    if (!m_prefs.picture.isEmpty() && QFileInfo(m_prefs.picture).isFile())
        LoadPictureFile(PictureFile::FromPath(m_prefs.picture));
    if (!m_link.OpenPort(m_prefs.settings))
        told << Messages::Link(m_link.LastProblem());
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
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kTitle), message, QMessageBox::Ok,
                    isVisible() ? this : nullptr);
    // Names of files and typed text reach these boxes: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Form1::RefreshList()
{
    m_file2->Refresh();
}

void Form1::LoadSourcePicture(const QString &name)
{
    LoadPictureFile(m_folder.File(name));
}

void Form1::LoadPictureFile(const PictureFile &file)
{
    m_sourceFile = file;
    m_sourceBytes.clear();
    m_sourceOrigin.clear();
    // Shown again at the next start, wherever it came from.
    m_prefs.picture = QFileInfo(QFile::decodeName(file.nativePath)).absoluteFilePath();
    Remember();
    FollowSourceFile();
    m_sourcePattern.reset();
    m_sourceText.reset();
    m_prepared.reset();
    RedrawSource();
}

void Form1::LoadPictureBytes(const QByteArray &data, const QString &origin)
{
    m_sourceWatch.reset();
    m_sourceFile.reset();
    m_sourcePattern.reset();
    m_sourceText.reset();
    m_prepared.reset();
    m_sourceBytes = data;
    m_sourceOrigin = origin;
    RedrawSource();
}

// The picture shown follows its file: a script that redraws it is seen at once. A change is
// loaded once the file is quiet; one that does not load is tried again, and said only when it
// stays broken. A file that goes away leaves its picture shown.
void Form1::FollowSourceFile()
{
    m_sourceWatch = std::make_unique<PictureWatch>(QFile::decodeName(m_sourceFile->nativePath));
    connect(m_sourceWatch.get(), &PictureWatch::Settled, this, [this] {
        m_reloading = true;
        RedrawSource();
    });
    connect(m_sourceWatch.get(), &PictureWatch::Broken, this,
            [this] { ShowMessage(PictureMessage(m_reloadProblem)); });
}

bool Form1::LoadFromMime(const QMimeData &mime, const QString &origin)
{
    const QList<QUrl> urls = mime.urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        // A folder or a file that is no picture is refused by the loader, as from the list.
        LoadPictureFile(PictureFile::FromPath(urls.first().toLocalFile()));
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
    return m_loads->IsPending();
}

void Form1::ShowLoaded(const LoadedPicture &picture)
{
    const bool followed = std::exchange(m_reloading, false) && m_sourceWatch;
    if (!picture.Ok()) {
        if (followed) {
            m_reloadProblem = picture.problem;
            m_sourceWatch->Unloadable();
            return;
        }
        ShowMessage(PictureMessage(picture.problem)); // the panel keeps the picture it had
        return;
    }
    if (followed)
        m_sourceWatch->Loaded();
    QImage image = picture.image;
    if (m_preparing && *m_preparing) {
        m_prepared = *std::exchange(m_preparing, nullptr);
        // The tone may have moved while the picture was read.
        image = Convert::Finish(*m_prepared, m_prefs.tone);
    }
    // The frame on the wire is the picture shown when its send began: one picked during a
    // send waits for the send's end, the newest pick winning.
    if (Engine().State().SendActive) {
        m_pickedDuringSend = image;
        return;
    }
    m_pickedDuringSend.reset();
    ShowSource(image);
}

void Form1::ShowSource(const QImage &image)
{
    m_host->Source().SetPicture(image);
    m_picture1->SetDots(m_host->Source().Image());

    // A picture that would go out as a blank frame is said once, at the panel, without
    // stopping anything; the panel's tooltip keeps saying it.
    const bool picture = m_sourceFile || !m_sourceBytes.isEmpty();
    m_nothingDark = picture && m_prefs.conversion.mode == Convert::Mode::AsDrawn
        && Convert::ShowsNothingDark(image, FrameArea());
    DescribeSource();
    const QByteArray shown = m_sourceFile ? m_sourceFile->nativePath : m_sourceOrigin.toUtf8();
    if (m_nothingDark && m_nothingDarkTold != shown) {
        m_nothingDarkTold = shown;
        QToolTip::showText(m_picture1->mapToGlobal(m_picture1->rect().center()),
                           m_picture1->toolTip(), m_picture1, QRect(), 10000);
    }
}

QSize Form1::FrameArea() const
{
    // The X and Y boxes, within the panel; boxes that hold no size mean the default frame.
    const int width
        = FrameSize::ParseWidth(m_text2->text().toStdString()).value_or(FrameSize::kDefaultWidth);
    const int height
        = FrameSize::ParseHeight(m_text3->text().toStdString()).value_or(FrameSize::kDefaultHeight);
    return { std::min(width, int(SourcePicture::kWidth)),
             std::min(height, int(SourcePicture::kHeight)) };
}

void Form1::RedrawSource()
{
    const QSize frame = FrameArea();
    const Convert::Choice choice = m_prefs.conversion;
    // A pattern or a text is drawn upright and turned as the display is mounted, as the
    // command line draws it.
    const QSize upright = Content::UprightSize(frame, choice.rotation);
    std::optional<QImage> drawn;
    if (m_sourcePattern)
        drawn = Content::DrawPattern(*m_sourcePattern, upright);
    else if (m_sourceText)
        drawn = Content::DrawText(*m_sourceText, upright, {}).image;
    if (drawn) {
        const QImage mounted = Content::Mounted(*drawn, choice.rotation, choice.mirror);
        if (Engine().State().SendActive)
            m_pickedDuringSend = mounted;
        else
            ShowSource(mounted);
        return;
    }
    if (!m_sourceBytes.isEmpty()) {
        // Already in memory, and no larger than a file the loader takes: loaded here.
        LoadedPicture picture
            = LoadPictureData(m_sourceBytes, m_sourceOrigin, [choice, frame](QSize size) {
                  return Convert::DecodeSizeFor(size, choice, frame);
              });
        if (picture.Ok()) {
            auto prepared = std::make_shared<const Convert::Prepared>(
                Convert::Prepare(picture.image, choice, frame));
            m_preparing = std::make_shared<std::shared_ptr<const Convert::Prepared>>(prepared);
            picture.image = Convert::Finish(*prepared, m_prefs.tone);
        }
        ShowLoaded(picture);
        return;
    }
    if (!m_sourceFile)
        return;
    // Read, decoded (a JPEG only as large as the conversion needs) and converted off this
    // thread: a large or hostile file must not stop the window or a running send. What it
    // was before its tone is kept, for the tone to be changed without reading it again.
    const Convert::Tone tone = m_prefs.tone;
    auto preparing = std::make_shared<std::shared_ptr<const Convert::Prepared>>();
    m_preparing = preparing;
    m_loads->Request(
        *m_sourceFile,
        [choice, frame](QSize size) { return Convert::DecodeSizeFor(size, choice, frame); },
        [choice, frame, tone, preparing](const QImage &decoded) {
            auto prepared = std::make_shared<const Convert::Prepared>(
                Convert::Prepare(decoded, choice, frame));
            *preparing = prepared;
            return Convert::Finish(*prepared, tone);
        });
}

void Form1::SetConversion(const Convert::Choice &choice)
{
    m_prefs.conversion = choice;
    m_prepared.reset();
    m_nothingDark &= choice.mode == Convert::Mode::AsDrawn;
    DescribeSource();
    Remember();
    if (!Engine().State().SendActive)
        RedrawSource();
}

void Form1::SetTone(const Convert::Tone &tone, bool remember)
{
    m_prefs.tone = tone;
    if (remember)
        Remember();
    if (Engine().State().SendActive || m_sourcePattern || m_sourceText)
        return;
    // A slider's move is shown while it moves: the picture as read is only finished again.
    if (m_prepared)
        ShowSource(Convert::Finish(*m_prepared, tone));
}

void Form1::ShowPattern(Content::Pattern pattern)
{
    m_sourceWatch.reset();
    m_sourceFile.reset();
    m_sourceBytes.clear();
    m_sourceText.reset();
    m_prepared.reset();
    m_sourcePattern = pattern;
    RedrawSource();
}

void Form1::ShowText(const QString &text)
{
    m_sourceWatch.reset();
    m_sourceFile.reset();
    m_sourceBytes.clear();
    m_sourcePattern.reset();
    m_prepared.reset();
    m_sourceText = text;
    RedrawSource();
}

void Form1::ShowToneDialog()
{
    m_toneDialog->Prepare(m_prefs.tone, m_prefs.conversion.mode != Convert::Mode::AsDrawn);
    m_toneDialog->open();
}

void Form1::DescribeSource()
{
    QString tip = ConversionMenu::Describe(m_prefs.conversion);
    if (!m_sourceBytes.isEmpty())
        tip = tr("Shown: %1.").arg(m_sourceOrigin) + QStringLiteral("\n") + tip;
    if (m_nothingDark)
        tip += QStringLiteral("\n\n")
            + tr("Nothing will show dark: as drawn, only pure black is sent as black, and this "
                 "picture has no pure black dot in the frame. Right-click here to convert it "
                 "(threshold for drawings and screenshots, dithering for photos).");
    m_picture1->setToolTip(tip);
}

void Form1::ChangeDevice(const QString &device)
{
    m_link.SetDevice(device);
    m_prefs.device = device;
    Remember();
    ShowDeviceInUse();
    if (!m_prefs.picture.isEmpty() && QFileInfo(m_prefs.picture).isFile())
        LoadPictureFile(PictureFile::FromPath(m_prefs.picture));
    if (!m_link.OpenPort(m_prefs.settings))
        ShowMessage(Messages::Link(m_link.LastProblem()));
    ShowSettings();
}

void Form1::SetRowPause(int milliseconds)
{
    m_prefs.rowPauseMs = milliseconds;
    m_host->SetRowPause(milliseconds);
    Remember();
}

void Form1::ShowDeviceInUse()
{
    // As the desktop shows the window in its task bar, and on the box of the port's settings.
    setWindowTitle(tr("Morvane 1.0 — %1").arg(m_link.Device()));
    m_text5->setToolTip(tr("Current port settings of %1, as the port reports them. Right-click "
                           "to pick another port.")
                            .arg(m_link.Device()));
}

void Form1::ShowPortMenu(const QPoint &globalPos)
{
    m_portMenu->Prepare(m_link.Device(), m_prefs.rowPauseMs);
    m_portMenu->popup(globalPos);
}

void Form1::ShowConversionMenu(const QPoint &globalPos)
{
    if (Engine().State().SendActive)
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
    // What each control does, for the pointer and for screen readers; the captions stay as
    // they are.
    const struct
    {
        const char *name;
        QString tip;
        QString accessible;
    } controls[] = {
        { "Label3", tr("Start sending the picture (Ctrl+Return)"), tr("Send") },
        { "Text2",
          tr("Frame width in dots (%1–%2)").arg(FrameSize::kMinWidth).arg(FrameSize::kMaxWidth),
          tr("Frame width") },
        { "Text3",
          tr("Frame height in dots (%1–%2)").arg(FrameSize::kMinHeight).arg(FrameSize::kMaxHeight),
          tr("Frame height") },
        { "Label16", tr("Re-read the picture folder"), tr("Refresh the picture list") },
        { "File2",
          tr("Pictures in %1: click or press Enter to load one")
              .arg(QDir::toNativeSeparators(m_folder.Path())),
          tr("Picture files") },
        { "Text4",
          tr("New port settings: baud rate, parity, data bits, stop bits, as in "
             "115200,n,8,1; press ok to apply. Right-click to pick another port."),
          tr("New port settings") },
        { "Label12", tr("Apply the new port settings"), tr("Apply port settings") },
        { "Option1", tr("Normal: a black dot is sent as 0"), tr("Normal colours") },
        { "Option2", tr("Inverted: a black dot is sent as 1"), tr("Inverted colours") },
        { "Picture2", tr("What was sent: blue for black dots, red for the others"),
          tr("Sent picture") },
        { "Shape5", tr("Rows sent"), tr("Progress") },
        { "Shape10", tr("Flashes for every row sent"), tr("Activity light") },
        { "Image1", tr("Close Morvane"), tr("Close") },
        { "Image2", tr("Open the maker's web page"), tr("Maker's web page") },
        { "Frame1", tr("Drag to move the window"), tr("Title bar") },
    };
    for (const auto &c : controls) {
        QWidget *w = findChild<QWidget *>(QLatin1String(c.name), Qt::FindDirectChildrenOnly);
        if (!w)
            qFatal("Form1: no control %s to describe", c.name);
        w->setToolTip(c.tip);
        w->setAccessibleName(c.accessible);
    }
    m_picture1->setAccessibleName(tr("Source picture"));
    m_text5->setAccessibleName(tr("Current port settings"));
}

// Tab goes through the controls as they are laid out, row by row, left to right: the title
// bar, the source panel and the send controls beside it, then the file list, the settings
// and the colour mode.
void Form1::OrderTabStops()
{
    const char *order[]
        = { "Image2",  "Image1", "Picture1", "Label3",  "Text2",   "Text3",  "File2",
            "Label16", "Text5",  "Text4",    "Label12", "Option1", "Option2" };
    QWidget *before = nullptr;
    for (const char *name : order) {
        QWidget *w = findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!w)
            qFatal("Form1: no control %s to reach with Tab", name);
        if (before)
            setTabOrder(before, w);
        before = w;
    }
}

void Form1::ApplySettings()
{
    if (!m_link.ApplySettings(m_text4->text())) {
        ShowMessage(Messages::Link(m_link.LastProblem()));
        return;
    }
    m_prefs.settings = m_text4->text().trimmed();
    Remember();
}

void Form1::ShowSettings()
{
    m_link.CheckDevice();
    const auto settings = m_link.ShowSettings();
    const QString text = settings ? FormatPortSettings(*settings) : Messages::Closed();
    if (m_text5->text() != text)
        m_text5->setText(text);
}

void Form1::EndProgram()
{
    m_host->SetPacing(false);
    m_link.Drain();
    m_endHook();
}

bool Form1::event(QEvent *event)
{
    // The progress bar and its frame take no clicks, so the window answers for them.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (m_shape4->geometry().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), tr("Rows sent: %1").arg(m_host->RowsShown()),
                               this, m_shape4->geometry());
            return true;
        }
    }
    return QWidget::event(event);
}

void Form1::contextMenuEvent(QContextMenuEvent *event)
{
    // The settings panel's frame takes no clicks (see ShapeWidget): a right-click on it
    // outside its boxes comes to the window.
    if (m_shape12->geometry().contains(event->pos())) {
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
