/*
 * Checks the parser and formatter of port settings such as "9600,n,8,1" without opening a port.
 * One table pairs accepted texts with the values they must give and the form they are written back
 * in; the other pairs refused texts with words the message to the user must contain. Both run
 * through ParsePortSettings(), whose result holds either settings or a problem that
 * Messages::Settings() puts into words.
 */
#include "messages/messages.h"
#include "serial/portsettings.h"

#include <QLocale>
#include <QTest>

// Parity and data bits cannot be tested on a pseudo-terminal, which keeps neither; the
// parser is where their letters and numbers are checked.
class PortSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // The refusals are read in English, with its plural forms ("1 field", "3 fields") loaded
    // as the program loads them.
    void initTestCase()
    {
        // A fixed locale keeps the run independent of the machine's own language, as the refusals
        // are matched against English words.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Messages::InstallTranslations();
    }
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void PortSettingsTest::accepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("baudRate");
    QTest::addColumn<QSerialPort::Parity>("parity");
    QTest::addColumn<QSerialPort::DataBits>("dataBits");
    QTest::addColumn<QSerialPort::StopBits>("stopBits");
    // The one form in which settings are written back: lower-case parity, no spaces and no leading
    // zeros, however the text was typed.
    QTest::addColumn<QString>("formatted");

    QTest::newRow("stored") << "115200,n,8,1" << 115200 << QSerialPort::NoParity
                            << QSerialPort::Data8 << QSerialPort::OneStop << "115200,n,8,1";
    QTest::newRow("even, upper case") << "9600,E,7,2" << 9600 << QSerialPort::EvenParity
                                      << QSerialPort::Data7 << QSerialPort::TwoStop << "9600,e,7,2";
    QTest::newRow("odd") << "300,o,5,1" << 300 << QSerialPort::OddParity << QSerialPort::Data5
                         << QSerialPort::OneStop << "300,o,5,1";
    QTest::newRow("mark") << "57600,M,6,2" << 57600 << QSerialPort::MarkParity << QSerialPort::Data6
                          << QSerialPort::TwoStop << "57600,m,6,2";
    QTest::newRow("space") << "1200,s,8,1" << 1200 << QSerialPort::SpaceParity << QSerialPort::Data8
                           << QSerialPort::OneStop << "1200,s,8,1";
    // Spaces around a field are dropped; one inside a number is refused, as "96 00" in the other
    // table shows.
    QTest::newRow("spaces around fields")
        << "  9600 , n ,8, 1 " << 9600 << QSerialPort::NoParity << QSerialPort::Data8
        << QSerialPort::OneStop << "9600,n,8,1";
    // termios has no constant for 250000, and the parser must accept it all the same: it judges
    // the number, not whether a device can run at it.
    QTest::newRow("rate without a B-constant")
        << "250000,n,8,1" << 250000 << QSerialPort::NoParity << QSerialPort::Data8
        << QSerialPort::OneStop << "250000,n,8,1";
    // 2^31 - 1, the largest value a qint32 holds. The refused table has the next number,
    // 2147483648, which must be reported and not wrap to a negative rate.
    QTest::newRow("largest rate") << "2147483647,n,8,1" << 2147483647 << QSerialPort::NoParity
                                  << QSerialPort::Data8 << QSerialPort::OneStop
                                  << "2147483647,n,8,1";
    QTest::newRow("leading zero") << "09600,n,8,1" << 9600 << QSerialPort::NoParity
                                  << QSerialPort::Data8 << QSerialPort::OneStop << "9600,n,8,1";
}

void PortSettingsTest::accepted()
{
    QFETCH(QString, text);
    QFETCH(qint32, baudRate);
    QFETCH(QSerialPort::Parity, parity);
    QFETCH(QSerialPort::DataBits, dataBits);
    QFETCH(QSerialPort::StopBits, stopBits);
    QFETCH(QString, formatted);

    const ParsedPortSettings parsed = ParsePortSettings(text);
    // Checked before the fields are read, since the optional is dereferenced below; a refusal
    // prints its own message.
    QVERIFY2(parsed.settings, qPrintable(Messages::Settings(parsed.problem)));
    QCOMPARE(parsed.problem.kind, SettingsProblem::Kind::None);
    QCOMPARE(parsed.settings->baudRate, baudRate);
    QCOMPARE(parsed.settings->parity, parity);
    QCOMPARE(parsed.settings->dataBits, dataBits);
    QCOMPARE(parsed.settings->stopBits, stopBits);
    QCOMPARE(FormatPortSettings(*parsed.settings), formatted);
}

void PortSettingsTest::refused_data()
{
    QTest::addColumn<QString>("text");
    // Words the message must hold: the wrong field, and what it had.
    QTest::addColumn<QStringList>("mentions");

    // With nothing typed there is no wrong field to name, so the message shows a complete example
    // instead.
    const QStringList example { "115200,n,8,1" };
    QTest::newRow("empty") << "" << example;
    QTest::newRow("only spaces") << "   " << example;
    QTest::newRow("three fields") << "9600,n,8" << QStringList { "3 fields", "four" };
    QTest::newRow("five fields") << "9600,n,8,1,1" << QStringList { "5 fields", "four" };
    // Only commas separate fields, so this whole text is one field.
    QTest::newRow("semicolons") << "9600;n;8;1" << QStringList { "1 field", "four" };
    // The quotes are part of the expected words: the message must repeat the field exactly, and
    // "0" in quotes cannot be found by chance inside another number.
    QTest::newRow("baud zero") << "0,n,8,1" << QStringList { "baud rate", "\"0\"" };
    QTest::newRow("baud negative") << "-9600,n,8,1" << QStringList { "baud rate", "\"-9600\"" };
    // Refused although the value would be in range: a rate consists of digits only.
    QTest::newRow("baud with sign") << "+9600,n,8,1" << QStringList { "baud rate", "\"+9600\"" };
    QTest::newRow("baud fraction") << "9600.5,n,8,1" << QStringList { "baud rate", "\"9600.5\"" };
    QTest::newRow("baud word") << "fast,n,8,1" << QStringList { "baud rate", "\"fast\"" };
    // The commas still make four fields, so the empty one is blamed on the baud rate and not on
    // the field count.
    QTest::newRow("baud missing") << ",n,8,1" << QStringList { "baud rate", "\"\"" };
    QTest::newRow("baud too large")
        << "2147483648,n,8,1" << QStringList { "baud rate", "\"2147483648\"" };
    QTest::newRow("baud inner space") << "96 00,n,8,1" << QStringList { "baud rate", "\"96 00\"" };
    QTest::newRow("parity unknown") << "9600,x,8,1" << QStringList { "parity", "\"x\"" };
    QTest::newRow("parity word") << "9600,none,8,1" << QStringList { "parity", "\"none\"" };
    QTest::newRow("parity missing") << "9600,,8,1" << QStringList { "parity", "\"\"" };
    // 4 and 9 lie just outside the range; the accepted rows cover 5, 6, 7 and 8.
    QTest::newRow("data bits 4") << "9600,n,4,1" << QStringList { "data bits", "\"4\"" };
    QTest::newRow("data bits 9") << "9600,n,9,1" << QStringList { "data bits", "\"9\"" };
    QTest::newRow("data bits 8.0") << "9600,n,8.0,1" << QStringList { "data bits", "\"8.0\"" };
    QTest::newRow("stop bits 0") << "9600,n,8,0" << QStringList { "stop bits", "\"0\"" };
    QTest::newRow("stop bits 3") << "9600,n,8,3" << QStringList { "stop bits", "\"3\"" };
    // A real setting elsewhere, so it gets its own words: QSerialPort supports 1.5 stop bits on
    // Windows only.
    QTest::newRow("stop bits 1.5")
        << "9600,n,8,1.5" << QStringList { "1.5 stop bits cannot be set on this system" };
}

// A refusal must return no settings at all, not a partly filled set. Each expected word is then
// looked for in the message, and the first one missing ends the row and prints the whole text.
void PortSettingsTest::refused()
{
    QFETCH(QString, text);
    QFETCH(QStringList, mentions);

    const ParsedPortSettings parsed = ParsePortSettings(text);
    QVERIFY(!parsed.settings);
    const QString said = Messages::Settings(parsed.problem);
    for (const QString &word : mentions)
        QVERIFY2(said.contains(word), qPrintable(said));
}

QTEST_GUILESS_MAIN(PortSettingsTest)
#include "tst_portsettings.moc"
