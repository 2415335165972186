#include "messages/findingtext.h"
#include "messages/messages.h"
#include "messages/picturemessages.h"
#include "serial/linkproblem.h"
#include "serial/portsettings.h"
#include "ui/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <array>
#include <clocale>
#include <cwchar>
#include <functional>

// A message that counts something, for a count, in the language in use.
using Counted = std::function<QString(int)>;
Q_DECLARE_METATYPE(Counted)

namespace {

constexpr const char *kMissingPort = "/dev/morvane-no-such-port";

bool HasChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    return text.contains(han);
}

// Takes away what an earlier InstallTranslations() installed, so that each language starts
// from the program's English.
void RemoveTranslations()
{
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void UseLanguage(const QString &locale)
{
    RemoveTranslations();
    QLocale::setDefault(QLocale(locale));
    Messages::InstallTranslations();
}

// The tooltips of a window's controls that are in the wrong language: Chinese ones under
// English, ones without a Chinese character under Chinese.
QStringList TooltipsNotIn(const QWidget &window, bool chinese)
{
    QStringList wrong;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->toolTip().isEmpty() && HasChinese(w->toolTip()) != chinese)
            wrong << w->objectName() + QStringLiteral(": ") + w->toolTip();
    }
    return wrong;
}

struct ShownBox
{
    bool seen = false;
    QString okText;
    QString text;
};

// Shows message through the window's own box and reads the box while it waits for the user,
// then presses its OK. Past a deadline any other modal window is closed, so nothing blocks.
ShownBox ShowAndRead(Form1 &form, const QString &message)
{
    ShownBox shown;
    const QDeadlineTimer deadline(10000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            shown.seen = true;
            shown.text = box->text();
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                shown.okText = ok->text().remove(QLatin1Char('&'));
            box->done(QMessageBox::Ok);
        } else if (deadline.hasExpired() && QApplication::activeModalWidget()) {
            QApplication::activeModalWidget()->close();
        }
    });
    poll.start(10);
    form.ShowMessage(message);
    return shown;
}

// The messages of a .ts file that are not ready to ship: unfinished, empty, or with other
// placeholders than their source (a lost %1 drops a device name or a number from the text).
// With pluralsOnly, also every message that has no plural forms: in a file for the language
// the sources are written in, it would only shadow them.
QStringList UnreadyMessages(QXmlStreamReader &xml, bool pluralsOnly)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    const auto placeholders = [](const QString &text) {
        QStringList found;
        for (const auto &m : placeholder.globalMatch(text))
            found << m.captured();
        found.sort();
        found.removeDuplicates();
        return found;
    };
    QStringList unready;
    QString context;
    QString source;
    bool plural = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            plural = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
            if (pluralsOnly && !plural)
                unready << context + QStringLiteral(" \"") + source
                        + QStringLiteral("\": no plural forms");
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            const QString where = context + QStringLiteral(" \"") + source + QLatin1Char('"');
            if (!type.isEmpty())
                unready << where + QStringLiteral(": ") + type;
            else if (text.trimmed().isEmpty())
                unready << where + QStringLiteral(": empty");
            else if (placeholders(text) != placeholders(source))
                unready << where + QStringLiteral(": placeholders differ in \"") + text
                        + QLatin1Char('"');
        }
    }
    if (xml.hasError())
        unready << QStringLiteral("not readable as XML: ") + xml.errorString();
    return unready;
}

// Runs the built program (MORVANE_PROGRAM) with LANG=lang as the only word on the language;
// false if it did not end in time.
bool RunInLanguage(QProcess &process, const QString &lang, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Any of these would win over LANG.
    for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANGUAGE" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("MORVANE_PROGRAM"), arguments);
    return process.waitForFinished(30000);
}

} // namespace

// The program's words in the user's language: Simplified Chinese from the translation built
// into the program, English as written; Qt's own words (a message box's OK) from Qt's
// translations.
class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { RemoveTranslations(); }

    void words_data();
    void words();
    void messageBox_data();
    void messageBox();
    void programFollowsSystemLocale_data();
    void programFollowsSystemLocale();
    void helpInChinese_data();
    void helpInChinese();
    void helpFitsEightyColumns_data();
    void helpFitsEightyColumns();
    void folderNoticeNamesTheRealPath_data();
    void folderNoticeNamesTheRealPath();
    void countedMessages_data();
    void countedMessages();
    void decodeCountsInTheProgramsLanguage_data();
    void decodeCountsInTheProgramsLanguage();
    void everyMessageTranslated_data();
    void everyMessageTranslated();
};

void TestTranslations::words_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("notFound");
    QTest::addColumn<QString>("sendTip");
    QTest::addColumn<QString>("widthName");
    QTest::addColumn<bool>("chinese");

    QTest::newRow("zh_CN") << "zh_CN"
                           << "串口 /dev/ttyUSB9 不存在。请连接设备，然后按“ok”打开端口。"
                           << "开始发送图片（Ctrl+Return）"
                           << "画面宽度" << true;
    QTest::newRow("en_US") << "en_US"
                           << "The serial port /dev/ttyUSB9 does not exist. Connect the device, "
                              "then press \"ok\" to open the port."
                           << "Start sending the picture (Ctrl+Return)"
                           << "Frame width" << false;
}

void TestTranslations::words()
{
    QFETCH(QString, locale);
    QFETCH(QString, notFound);
    QFETCH(QString, sendTip);
    QFETCH(QString, widthName);
    QFETCH(bool, chinese);

    UseLanguage(locale);

    LinkProblem problem;
    problem.kind = LinkProblem::Kind::NotFound;
    problem.device = QStringLiteral("/dev/ttyUSB9");
    problem.whileOpening = true;
    const QString message = Messages::Link(problem);
    // The message goes on with how to name another device; its start is what is compared.
    QVERIFY2(message.startsWith(notFound), qPrintable(message));
    QCOMPARE(HasChinese(message), chinese);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Form1 form(QString::fromLatin1(kMissingPort), folder.path());
    auto *label3 = form.findChild<QWidget *>(QStringLiteral("Label3"));
    QVERIFY(label3);
    QCOMPARE(label3->toolTip(), sendTip);
    auto *text2 = form.findChild<QWidget *>(QStringLiteral("Text2"));
    QVERIFY(text2);
    QCOMPARE(text2->accessibleName(), widthName);
    const QStringList wrong = TooltipsNotIn(form, chinese);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestTranslations::messageBox_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("ok");

    QTest::newRow("zh_CN") << "zh_CN"
                           << "确定";
    QTest::newRow("en_US") << "en_US"
                           << "OK";
}

void TestTranslations::messageBox()
{
    QFETCH(QString, locale);
    QFETCH(QString, ok);

    // Debian's qt6-translations-l10n, which the set-up installs with the program's packages.
    const QString qtbase
        = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
    QVERIFY2(QFile::exists(qtbase), qPrintable(qtbase + QStringLiteral(" is missing")));

    UseLanguage(locale);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Form1 form(QString::fromLatin1(kMissingPort), folder.path());
    LinkProblem problem;
    problem.kind = LinkProblem::Kind::NotOpen;
    problem.device = QString::fromLatin1(kMissingPort);
    const QString message = Messages::Link(problem);

    const ShownBox shown = ShowAndRead(form, message);
    QVERIFY2(shown.seen, "no message box was shown");
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.okText, ok);
}

void TestTranslations::programFollowsSystemLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("said");

    QTest::newRow("zh_CN") << "zh_CN.UTF-8"
                           << "“ports”不接受参数。\n请运行“morvane ports --help”查看用法。";
    QTest::newRow("en_US") << "en_US.UTF-8"
                           << "\"ports\" takes no arguments.\nTry 'morvane ports --help'.";
}

// The built program picks its language from LANG, with its translation built in.
void TestTranslations::programFollowsSystemLocale()
{
    QFETCH(QString, lang);
    QFETCH(QString, said);

    QProcess process;
    QVERIFY2(RunInLanguage(process, lang, { QStringLiteral("ports"), QStringLiteral("extra") }),
             "the program did not end within 30 s");
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(said), qPrintable(error));
    QVERIFY(process.exitCode() != 0);
}

void TestTranslations::helpInChinese_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("window") << QStringList { QStringLiteral("--help") };
    for (const char *command : { "send", "ports", "decode", "display" })
        QTest::newRow(command) << QStringList { QString::fromLatin1(command),
                                                QStringLiteral("--help") };
}

// Every option of every command is described in Chinese under a Chinese locale: a
// description made before the translation is loaded stays English. The usage line names the
// command in every language.
void TestTranslations::helpInChinese()
{
    QFETCH(QStringList, arguments);

    QProcess process;
    QVERIFY2(RunInLanguage(process, QStringLiteral("zh_CN.UTF-8"), arguments),
             "the program did not end within 30 s");
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    QStringList english;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("  -")) && !HasChinese(line))
            english << line;
    }
    QVERIFY2(help.contains(QStringLiteral("选项：")), qPrintable(help));
    if (arguments.size() > 1) {
        const QString usage = help.section(QLatin1Char('\n'), 0, 0);
        const QRegularExpression command(QStringLiteral("\\s%1(\\s|$)").arg(arguments.first()));
        QVERIFY2(usage.contains(command), qPrintable(usage));
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
}

void TestTranslations::helpFitsEightyColumns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lang");
    for (const char *lang : { "zh_CN.UTF-8", "en_US.UTF-8" })
        for (const char *help : { "--help", "--help-all" })
            for (const char *command : { "", "send", "ports", "decode", "display" }) {
                QStringList arguments { QString::fromLatin1(help) };
                if (*command)
                    arguments.prepend(QString::fromLatin1(command));
                QTest::addRow("%s %s %s", lang, command, help) << arguments << lang;
            }
}

// A Chinese character takes two columns of a terminal: the help is laid out by columns, not
// by characters, so that it keeps to 80 in every language.
void TestTranslations::helpFitsEightyColumns()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, lang);
    QProcess process;
    QVERIFY2(RunInLanguage(process, lang, arguments), "the program did not end within 30 s");
    QCOMPARE(process.exitCode(), 0);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    QStringList tooWide;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        const std::wstring wide = line.toStdWString();
        if (::wcswidth(wide.c_str(), wide.size()) > 80)
            tooWide << line;
    }
    QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join(QLatin1Char('\n'))));
}

void TestTranslations::folderNoticeNamesTheRealPath_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("notice");
    // The notice's own words, to the code point: a full-width colon, nothing around the path.
    QTest::newRow("zh_CN") << "zh_CN"
                           << QString::fromUtf16(u"\u56fe\u7247\u6587\u4ef6\u5939\u4e3a\uff1a"
                                                 u"/home/a/PICDATA\u521b\u5efa\u6210\u529f!");
    QTest::newRow("en_US") << "en_US"
                           << "The picture folder /home/a/PICDATA was created.";
}

void TestTranslations::folderNoticeNamesTheRealPath()
{
    QFETCH(QString, locale);
    QFETCH(QString, notice);
    UseLanguage(locale);
    FolderProblem created;
    created.kind = FolderProblem::Kind::Created;
    created.folder = QStringLiteral("/home/a/PICDATA");
    QCOMPARE(FolderMessage(created), notice);
}

namespace {

// The words of a message that the program's own commands say, not a library the test links,
// looked up as their tr() does.
Counted Translated(const char *context, const char *source)
{
    return [=](int n) { return QCoreApplication::translate(context, source, nullptr, n); };
}

struct CountedCase
{
    const char *name;
    Counted say;
    std::array<const char *, 3> english; // for 0, 1 and 2
    std::array<const char *, 2> chinese; // for 1 and 2
};

QList<CountedCase> CountedCases()
{
    const Counted handedOver = [](int n) {
        LinkProblem line;
        line.kind = LinkProblem::Kind::Gone;
        line.device = QStringLiteral("/dev/ttyUSB9");
        line.osError = QStringLiteral("Input/output error");
        const QString link = Messages::Link(line);
        const QString said = Messages::Send({ SendProblem::Reason::LineFailed, {}, true, n }, line);
        // The line's own problem comes first; the count is in the sentence after it.
        return said.startsWith(link + QLatin1Char(' ')) ? said.mid(link.size() + 1) : said;
    };
    const Counted fields = [](int n) {
        SettingsProblem problem;
        problem.kind = SettingsProblem::Kind::FieldCount;
        problem.text = QStringLiteral("9600");
        problem.fieldCount = n;
        return Messages::Settings(problem);
    };
    const Counted strayBytes = [](int n) {
        return FindingText({ FindingKind::DataBeforeStart, 0, 1, -1, -1, n }, 240);
    };
    return {
        { "rows handed over",
          handedOver,
          { "The send stopped after 0 rows had been handed to the serial port; the device may "
            "have received fewer.",
            "The send stopped after 1 row had been handed to the serial port; the device may "
            "have received less.",
            "The send stopped after 2 rows had been handed to the serial port; the device may "
            "have received fewer." },
          { "发送在 1 行交给串口后停止；设备收到的可能更少。",
            "发送在 2 行交给串口后停止；设备收到的可能更少。" } },
        { "settings fields",
          fields,
          { "The settings \"9600\" have 0 fields; type four, separated by commas: baud rate, "
            "parity, data bits and stop bits, as in \"115200,n,8,1\".",
            "The settings \"9600\" have 1 field; type four, separated by commas: baud rate, "
            "parity, data bits and stop bits, as in \"115200,n,8,1\".",
            "The settings \"9600\" have 2 fields; type four, separated by commas: baud rate, "
            "parity, data bits and stop bits, as in \"115200,n,8,1\"." },
          { "设置“9600”有 1 项；请输入四项，用逗号分隔：波特率、校验、数据位和停止位，例如 "
            "\"115200,n,8,1\"。",
            "设置“9600”有 2 项；请输入四项，用逗号分隔：波特率、校验、数据位和停止位，例如 "
            "\"115200,n,8,1\"。" } },
        { "bytes before a start",
          strayBytes,
          { "offset 0, frame 1: 0 bytes outside a frame, before a start command",
            "offset 0, frame 1: a byte outside a frame, before a start command",
            "offset 0, frame 1: 2 bytes outside a frame, before a start command" },
          { "偏移 0，第 1 帧: 帧外有 1 个字节，位于开始命令之前",
            "偏移 0，第 1 帧: 帧外有 2 个字节，位于开始命令之前" } },
        { "decode findings",
          Translated("DecodeCommand", "%n finding(s)"),
          { "0 findings", "1 finding", "2 findings" },
          { "1 个问题", "2 个问题" } },
        { "decode frames",
          Translated("DecodeCommand", "%n frame(s)"),
          { "0 frames", "1 frame", "2 frames" },
          { "1 帧", "2 帧" } },
        { "lines left out of a box",
          Translated("LayoutMessages", "%n line(s) left out below the others"),
          { "0 lines left out below the others", "1 line left out below the others",
            "2 lines left out below the others" },
          { "1 行因放不下而被省略", "2 行因放不下而被省略" } },
        { "lines left out of a frame",
          Translated("SendText",
                     "Warning: %n line(s) of the text do not fit the frame at %1 "
                     "dots and are left out."),
          { "Warning: 0 lines of the text do not fit the frame at %1 dots and are left out.",
            "Warning: 1 line of the text does not fit the frame at %1 dots and is left out.",
            "Warning: 2 lines of the text do not fit the frame at %1 dots and are left out." },
          { "警告：字号 %1 点时文字有 1 行放不进画面，已略去。",
            "警告：字号 %1 点时文字有 2 行放不进画面，已略去。" } },
        { "frames before an interrupt",
          Translated("SendText", "Interrupted after %n whole frame(s) to %1."),
          { "Interrupted after 0 whole frames to %1.", "Interrupted after 1 whole frame to %1.",
            "Interrupted after 2 whole frames to %1." },
          { "已中断：已向 %1 发送 1 个完整的帧。", "已中断：已向 %1 发送 2 个完整的帧。" } },
        { "frames of a picture",
          Translated("SendText", "%1 has %n frame(s): there is no frame %2."),
          { "%1 has 0 frames: there is no frame %2.", "%1 has 1 frame: there is no frame %2.",
            "%1 has 2 frames: there is no frame %2." },
          { "%1 共有 1 帧：没有第 %2 帧。", "%1 共有 2 帧：没有第 %2 帧。" } },
    };
}

} // namespace

void TestTranslations::countedMessages_data()
{
    QTest::addColumn<Counted>("say");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    for (const CountedCase &c : CountedCases()) {
        // English, and the languages without a translation, which read English.
        for (const char *locale : { "en_US", "de_DE", "C" })
            for (int n = 0; n <= 2; ++n)
                QTest::addRow("%s, %s, %d", c.name, locale, n)
                    << c.say << QString::fromLatin1(locale) << n
                    << QString::fromUtf8(c.english[std::size_t(n)]);
        for (int n = 1; n <= 2; ++n)
            QTest::addRow("%s, zh_CN, %d", c.name, n)
                << c.say << QStringLiteral("zh_CN") << n
                << QString::fromUtf8(c.chinese[std::size_t(n - 1)]);
    }
}

// A message that counts says "1 row" and "2 rows" as English has it, from the English
// plural forms the program loads for every language it has no translation for; Chinese has
// one form for every count.
void TestTranslations::countedMessages()
{
    QFETCH(Counted, say);
    QFETCH(QString, locale);
    QFETCH(int, n);
    QFETCH(QString, expected);

    UseLanguage(locale);
    QCOMPARE(say(n), expected);
}

void TestTranslations::decodeCountsInTheProgramsLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("said");

    // 1x1 frames, each after a stray byte.
    const QByteArray one("xr\r0\r");
    const QByteArray two = one + one;
    QTest::newRow("en_US, 1") << "en_US.UTF-8" << one << ": 1 finding in 1 frame.";
    QTest::newRow("en_US, 2") << "en_US.UTF-8" << two << ": 2 findings in 2 frames.";
    QTest::newRow("de_DE, 1") << "de_DE.UTF-8" << one << ": 1 finding in 1 frame.";
    QTest::newRow("C, 2") << "C.UTF-8" << two << ": 2 findings in 2 frames.";
    QTest::newRow("zh_CN, 1") << "zh_CN.UTF-8" << one << "：1 帧中有 1 个问题。";
    QTest::newRow("zh_CN, 2") << "zh_CN.UTF-8" << two << "：2 帧中有 2 个问题。";
}

// The built program loads the plural forms for the user's language.
void TestTranslations::decodeCountsInTheProgramsLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QByteArray, stream);
    QFETCH(QString, said);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("stream")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(stream), stream.size());
    file.close();
    QProcess process;
    QVERIFY2(RunInLanguage(process, lang,
                           { QStringLiteral("decode"), file.fileName(), QStringLiteral("--size"),
                             QStringLiteral("1x1"), QStringLiteral("-o"),
                             folder.filePath(QStringLiteral("out.png")) }),
             "the program did not end within 30 s");
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(file.fileName() + said), qPrintable(error));
    QCOMPARE(process.exitCode(), 5);
}

void TestTranslations::everyMessageTranslated_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("pluralsOnly");

    QTest::newRow("zh_CN") << QStringLiteral(MORVANE_TS_FOLDER "/morvane_zh_CN.ts") << false;
    QTest::newRow("en") << QStringLiteral(MORVANE_TS_FOLDER "/morvane_en.ts") << true;
}

void TestTranslations::everyMessageTranslated()
{
    QFETCH(QString, file);
    QFETCH(bool, pluralsOnly);

    QFile ts(file);
    QVERIFY2(ts.open(QIODevice::ReadOnly), qPrintable(ts.fileName()));
    QXmlStreamReader xml(&ts);
    const QStringList unready = UnreadyMessages(xml, pluralsOnly);
    QVERIFY2(unready.isEmpty(), qPrintable(unready.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
