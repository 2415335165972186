#pragma once
#include "onemessagebox.h"
#include "send/preferences.h"

#include "content/pattern.h"
#include "pictures/picturefolder.h"
#include "pictures/pictureproblem.h"
#include "send/sendsession.h"
#include "serial/seriallink.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class FlatButton;
class ConversionMenu;
class PortMenu;
class QSettings;
class FileList;
class QLineEdit;
class QMimeData;
class QDragEnterEvent;
class QDropEvent;
class QTimer;
class PicturePanel;
struct LoadedPicture;
class SendEngine;
class SendHost;
class ShapeWidget;
class SplashWindow;
class ToneDialog;
class WindowHost;

// The main window: its own title bar with drag area, close box and brand mark, the source
// and preview panels, the start button, the frame-size boxes, the progress bar, the activity
// light, the settings panel, the file list and the colour mode buttons. Every control's
// objectName is its name in the design (Label3, Text2, Picture1, Timer82 ...).
// It owns the send's session (the serial link, the send's host with the engine, the way from
// a source to the dots sent: the very code `morvane send` runs) and the file list, and wires
// them to the controls.
class Form1 : public QWidget
{
    Q_OBJECT
    // The window's table of controls, each written once (form1.cpp): it names the members
    // that hold them.
    friend struct Form1Controls;

public:
    // The application's title: the window's caption and every message box's title.
    static constexpr const char *kTitle = "Morvane 1.0 ";
    // The maker's home page, opened by the brand mark. A reserved name: it never leads to
    // someone else's site.
    static constexpr const char *kMakerUrl = "https://ulvaro.example/";

    // device: the serial device of the display, empty for the one remembered or found;
    // pictureFolder: where the file list looks; store: where the choices are remembered
    // between runs, none for a window that remembers nothing.
    explicit Form1(const QString &device,
                   const QString &pictureFolder = PictureFolder::DefaultPath(),
                   QSettings *store = nullptr, QWidget *parent = nullptr);
    ~Form1() override;

    // The window's initialisation at start-up, in this order: the file list's full pattern;
    // the splash shown, once the picture folder has been made sure of (its notice waits for
    // the user); this window hidden; colour mode normal; the file list pointed at the picture
    // folder; the serial port opened. A port that does not open is reported once this window
    // is shown; the window works without it.
    void Initialise(SplashWindow *splash = nullptr);

    // Every message to the user goes through here, once per fault: by default a modal box
    // with OK carrying the application's title, showing the text as plain text with control
    // characters escaped (a file name or typed text is shown as it is); a message while a box
    // is open is listed in that box (see OneMessageBox). Tests put a recorder in its place.
    using MessageHook = std::function<void(const QString &message)>;
    void SetMessageHook(MessageHook hook) { m_messageHook = std::move(hook); }
    void ShowMessage(const QString &message);

    // How the program ends when the close box is pressed; tests put a recorder in its place.
    void SetEndHook(std::function<void()> hook) { m_endHook = std::move(hook); }
    // A `morvane serve` that owns the port takes the frame of ">>" instead: the hook hands the
    // panel's dots to the service of that device and tells the outcome through `done` (empty
    // words when the frame went out); false when no service owns the device.
    using HandOverHook = std::function<bool(const QString &device, const QImage &dots,
                                            std::function<void(const QString &words)> done)>;
    void SetHandOverHook(HandOverHook hook) { m_handOver = std::move(hook); }

    SendEngine &Engine();
    SendHost &Host();
    SerialLink &Link() { return m_session.Link(); }

    // The actions bound to the controls.
    void RefreshList(); // Label16 "RE"
    void LoadSourcePicture(const QString &name); // File2, a click on a name
    void LoadPictureFile(const PictureFile &file);
    // A file from anywhere (named on the command line, dropped, handed over): a layout
    // (*.json) followed as it changes, else a picture.
    void OpenFile(const QString &path);
    // A picture that is no file of its own (dropped or pasted image data): the same loader
    // and checks as a file; origin names it in messages and in the panel's tooltip.
    void LoadPictureBytes(const QByteArray &data, const QString &origin);
    // What a drop or the clipboard holds: a local picture file, or image data. false when it
    // holds neither; the message is shown and the panel keeps its picture.
    bool LoadFromMime(const QMimeData &mime, const QString &origin);
    void PastePicture(); // Ctrl+V
    // A picture is being loaded; the panel changes when it is done, if it loads.
    bool Loading() const;
    void ApplySettings(); // Label12 "ok"
    void ShowSettings(); // Timer82
    // The close box: ends the program at once, once what the program has queued for the
    // line is handed to the system (bounded, and only while the line takes it: see
    // SerialLink::Drain()).
    void EndProgram();

    // Another device for the line: the port is closed and the chosen one opened with the
    // current settings.
    void ChangeDevice(const QString &device);
    void SetRowPause(int milliseconds);
    // The pace of the sends from now on, remembered: by the line, or nominal.
    void SetLinePace(bool byLine);
    void SetConversion(const Convert::Choice &choice);
    // The tone for the converted modes: the panel shows it at once (from the picture as last
    // read, without reading it again); remember says whether it is kept for the next run.
    void SetTone(const Convert::Tone &tone, bool remember = true);
    // Instead of a picture, a test pattern or a text, drawn as `morvane send --pattern` and
    // `--text` draw them for the same frame size and orientation.
    void ShowPattern(Content::Pattern pattern);
    void ShowText(const QString &text, const Content::TextStyle &style = {});
    // Any kind of source, as its menu entry shows it: a file it is drawn from is followed.
    void ShowContent(const Source &source);
    const Preferences &Choices() const { return m_prefs; }

protected:
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildControls();
    // The wiring, one group of controls at a time.
    void BindEvents();
    void BindSend();
    void BindSource();
    void BindSettings();
    void BindWindow();
    void SendOrHandOver(); // the button >>
    void AskOtherDevice(); // "Other device…"
    void AskFixedCut(); // a threshold of one's own
    void AskSource(SourceKind kind);
    void AskText(); // "Text…"
    void AskPlainText(SourceKind kind);
    void AskFile(SourceKind kind);
    void EnsurePictureFolder();
    void ShowDrawn(const DrawnSource &drawn);
    void ShowSource(const QImage &image);
    void ShowDeviceInUse();
    void ShowPortMenu(const QPoint &globalPos);
    void ShowConversionMenu(const QPoint &globalPos);
    void ShowToneDialog();
    void PlaceBeside(QWidget &dialog);
    void DescribeSource();
    void ShowWarnings();
    // The picture as drawn would show no dark dot.
    bool NothingDark() const { return m_findings && m_findings->NothingDark(); }
    static QString NothingDarkWords();
    void Remember();
    void DescribeControls();
    void OrderTabStops();

    SendSession m_session;
    std::unique_ptr<WindowHost> m_view; // what the session tells, shown in the controls
    PictureFolder m_folder;
    MessageHook m_messageHook;
    OneMessageBox m_messageBox;
    HandOverHook m_handOver;
    std::function<void()> m_endHook = [] { QCoreApplication::exit(0); };
    bool m_centred = false;
    QString m_portProblem; // reported when the window is first shown
    QSettings *m_store = nullptr;
    Preferences m_prefs;
    // What the picture last drawn shows of itself, and the one the panel shows.
    std::optional<Convert::Findings> m_drawnFindings;
    std::optional<Convert::Findings> m_findings;
    QLabel *m_warning = nullptr; // the findings in words, over the panel's foot
    std::optional<QByteArray> m_nothingDarkTold; // the file that was said of
    PortMenu *m_portMenu = nullptr;
    ConversionMenu *m_conversionMenu = nullptr;
    ToneDialog *m_toneDialog = nullptr;

    // The controls that code touches, named after what they hold; the design's name of each
    // (Picture1, Shape5, Label3 ...) is its objectName, in the table of controls.
    PicturePanel *m_sourcePanel = nullptr;
    PicturePanel *m_sentPanel = nullptr;
    ShapeWidget *m_progressFrame = nullptr;
    ShapeWidget *m_progress = nullptr;
    ShapeWidget *m_light = nullptr;
    ShapeWidget *m_settingsFrame = nullptr;
    QLineEdit *m_widthBox = nullptr;
    QLineEdit *m_heightBox = nullptr;
    QLineEdit *m_newSettings = nullptr;
    QLineEdit *m_currentSettings = nullptr;
    FileList *m_fileList = nullptr;
    FlatButton *m_sendButton = nullptr; // ">>"
    FlatButton *m_applyButton = nullptr; // "ok"
    FlatButton *m_refreshButton = nullptr; // "RE"
    QLabel *m_currentCaption = nullptr; // "当前"
    QLabel *m_changeCaption = nullptr; // "更改"
    QLabel *m_settingsCaption = nullptr; // "通讯设置"
    QButtonGroup *m_colourModes = nullptr; // "正常", "反色"
    FlatButton *m_closeBox = nullptr;
    FlatButton *m_brandMark = nullptr;
    QTimer *m_lightTimer = nullptr;
    QTimer *m_settingsTimer = nullptr;
};
