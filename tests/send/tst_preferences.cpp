// What the window remembers, read back as the window and the command line read it.
#include "send/preferences.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void rowPauseIsAnyThatSendTakes_data();
    void rowPauseIsAnyThatSendTakes();
};

void TestPreferences::rowPauseIsAnyThatSendTakes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("read"); // the pause used; 0 when refused
    QTest::addColumn<bool>("refused"); // and not written back
    // The window's menu offered 0, 1, 2, 5, 10 or 20 ms once: files keep them.
    QTest::newRow("none") << "0" << 0 << false;
    QTest::newRow("one the old menu offered") << "20" << 20 << false;
    QTest::newRow("one it did not") << "7" << 7 << false;
    QTest::newRow("the longest") << "1000" << 1000 << false;
    QTest::newRow("longer than a send takes") << "1001" << 0 << true;
    QTest::newRow("negative") << "-1" << 0 << true;
    QTest::newRow("no number") << "soon" << 0 << true;
}

void TestPreferences::rowPauseIsAnyThatSendTakes()
{
    QFETCH(QString, stored);
    QFETCH(int, read);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Morvane.conf"));
    {
        QSettings store(path, QSettings::IniFormat);
        store.setValue(QStringLiteral("port/rowPauseMs"), stored);
    }
    QSettings store(path, QSettings::IniFormat);
    const Preferences preferences = Preferences::Load(store);
    QCOMPARE(preferences.rowPauseMs, read);
    preferences.Save(store);
    QSettings again(path, QSettings::IniFormat);
    QCOMPARE(again.value(QStringLiteral("port/rowPauseMs")).toString(),
             refused ? QStringLiteral("0") : stored);
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
