#pragma once
#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a signal in the event loop, so the program ends
// through its normal path (links removed, files closed) instead of dying where it stands.
// One per program.
class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

signals:
    void Caught(int signalNumber);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
