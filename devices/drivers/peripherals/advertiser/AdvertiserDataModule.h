#pragma once

#include <devices/holders/T_DeviceDM.h>

#include <QString>

class QLocalSocket;

// The advertiser screen as a store terminal (model 1701): drives the separate
// advertiser manager program over the local socket "Kestrano Advertiser
// Manager". Each message is a QDataStream (Qt 6.4) record of the window
// message number (WM_SETTEXT 12, WM_CLOSE 16, WM_USER + 1 1025), wParam (the
// terminal number + 1), lParam and a text: the settings ("params:" and the
// terminal's settings text, at most 1,000 characters) and the name ("name:"
// and the description, at most 100), then the show request (lParam 2); the
// stop sends the close (lParam 999). When the manager is not there it is
// started from the absolute path of the setting "AdvertiserManager"
// (environment HESTOVA_ADVERTISER_MANAGER; by default "Vimdaro" in the program
// folder), without a shell.
class TAdvertiserDataModule final : public T_DeviceDM
{
    Q_OBJECT
public:
    static constexpr quint32 WmSetText = 0x000C;
    static constexpr quint32 WmClose = 0x0010;
    static constexpr quint32 WmUserShow = 0x0401;

    explicit TAdvertiserDataModule(QObject *parent = nullptr);
    ~TAdvertiserDataModule() override;

    // The manager program from the setting; empty when it is not an absolute path.
    static QString ManagerProgram();

    bool InitDevice() override;
    bool ConnectDevice() override;
    bool StartDevice() override;
    bool StopDevice() override;

    // The manager's socket name; tests use one of their own.
    QString ServerName = QStringLiteral("Kestrano Advertiser Manager");
    // How long a started manager may take to open its socket.
    int ManagerStartMs = 5000;

private:
    bool reachManager(QLocalSocket &socket) const;
    bool send(QLocalSocket &socket, quint32 message, qint32 lParam, const QString &text) const;
};
