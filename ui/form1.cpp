#include "form1.h"

#include "clickarea.h"
#include "dragarea.h"
#include "filelist.h"
#include "messages.h"
#include "picturepanel.h"
#include "shapewidget.h"
#include "splashwindow.h"
#include "twips.h"
#include "uifont.h"
#include "uistyle.h"
#include "windowhost.h"

#include "pictures/pictureloader.h"
#include "send/sourcepicture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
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

Form1::Form1(const QString &device, const QString &pictureFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_link(device)
    , m_folder(pictureFolder)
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
    m_host = new WindowHost(&m_link,
                            { .preview = m_picture2,
                              .width = m_text2,
                              .height = m_text3,
                              .barFrame = m_shape4,
                              .bar = m_shape5,
                              .light = m_shape10 },
                            [this](const QString &message) { ShowMessage(message); }, this);
    m_picture1->SetDots(m_host->Source().Image());
    BindEvents();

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
    AddShape(this, "Shape12", kBorderColour);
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
    m_label16 = AddLabel<ClickLabel>(this, "Label16", QStringLiteral("RE"),
                         { .back = transparent, .font = UiFont(9.75), .bordered = true });
    AddLabel(this, "Label15", OneCharPerLine(QStringLiteral("通讯设置")), {});
    AddLabel(this, "Label13", QStringLiteral("当前"), {});
    AddLabel(this, "Label14", QStringLiteral("更改"), {});
    m_label12 = AddLabel<ClickLabel>(this, "Label12", QStringLiteral("ok"),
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
    const QString settings = StoredSettingsText();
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
    connect(modes, &QButtonGroup::idClicked, this,
            [this](int mode) { Engine().SetColorMode(ColorMode(mode)); });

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
    connect(m_label3, &ClickLabel::clicked, this, [this] { Engine().StartSend(); });
    connect(m_label12, &ClickLabel::clicked, this, &Form1::ApplySettings);
    connect(m_label16, &ClickLabel::clicked, this, &Form1::RefreshList);
    connect(m_file2, &FileList::nameClicked, this, &Form1::LoadSourcePicture);

    connect(m_image1, &ClickLabel::clicked, this, &Form1::EndProgram);
    connect(m_image2, &ClickLabel::clicked, this, [this] {
        const QString url = QString::fromLatin1(kMakerUrl);
        if (!QDesktopServices::openUrl(QUrl(url))) {
            ShowMessage(Messages::MakerPageUnavailable(url));
            return;
        }
        showMinimized();
    });

    connect(m_timer81, &QTimer::timeout, this, [this] { m_host->SetLight(kLightRest); });
    connect(m_timer82, &QTimer::timeout, this, &Form1::ShowSettings);
}

void Form1::Initialise(SplashWindow *splash)
{
    m_file2->setPattern(QString::fromLatin1(PictureFolder::kPattern));
    if (splash) {
        // The splash's own initialisation runs to its end first, the folder notice included.
        EnsurePictureFolder();
        splash->Initialise();
        splash->show();
    }
    hide();
    Engine().SetColorMode(ColorMode::Normal);
    m_file2->setPath(m_folder.path());
    // Told once the window is up, not before the splash: the window works without a port.
    if (!m_link.OpenPort())
        m_portProblem = Messages::Link(m_link.LastProblem());
}

void Form1::EnsurePictureFolder()
{
    if (m_folder.EnsurePictureFolder() != PictureFolder::Ensured::Existed)
        ShowMessage(m_folder.message());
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
    const LoadedPicture picture = LoadPicture(m_folder.filePath(name));
    if (!picture.ok()) {
        ShowMessage(picture.error); // the panel keeps the picture it had
        return;
    }
    m_host->Source().SetPicture(picture.image);
    m_picture1->SetDots(m_host->Source().Image());
}

void Form1::ApplySettings()
{
    if (!m_link.ApplySettings(m_text4->text()))
        ShowMessage(Messages::Link(m_link.LastProblem()));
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
    m_link.Drain(kDrainOnCloseMs);
    QCoreApplication::exit(0);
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
