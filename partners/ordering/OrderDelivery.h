#pragma once

#include "OrderFiles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Delivery of a saved supplier order by its profile's export side: the order
// file is written into the program folder and left there or e-mailed (mode 0),
// uploaded by FTP (1), or the order goes over the head-office link (2). OK
// Markets profiles (file type 10) upload one file per ticked category by FTP.
// The transports come in as hooks, so this stays free of windows.

// ORDERPARAM.ORP_EXPMODE.
namespace OrderExportMode {
constexpr int Local = 0;
constexpr int Ftp = 1;
constexpr int HeadOffice = 2;
}

// An FTP row as the profile query reads it (the password stays scrambled).
struct TOrderFtpServer
{
    QString Host;
    QString User;
    QString ScrambledPassword;
    int Port = 0;
    bool Passive = false;
};

// The export side of a profile.
struct TOrderExportProfile
{
    int Mode = OrderExportMode::Local;
    int FileType = OrderFileType::Text;
    QString FilePattern;
    int SeparatorIndex = 0;
    QString SeparatorChar;
    bool EmailSend = false;
    bool EmailShow = false;
    QString EmailSubject;
    QString EmailReceiver;
    QString FtpFolder;
    TOrderFtpServer Ftp;
};

// The order to send.
struct TOrderToSend
{
    qint64 Id = 0;
    QString No;
    int Serial = 0;
    int Status = 0;
    QString Comment;
    QList<TOrderFileLine> Lines;
    // The OK Markets categories ticked (1 dry, 2 chilled, 3 greengrocery).
    bool Categories[3] = {true, true, true};
};

enum class TFtpUploadResult { Uploaded, ConnectFailed, UploadFailed };

// The transports and the window's answers.
struct TOrderDeliveryHooks
{
    // Uploads a local file into the server's folder under its remote name.
    std::function<TFtpUploadResult(const TOrderFtpServer &server, const QString &folder, const QString &localFile,
                                   const QString &remoteName)>
        Upload;
    // Sends the file by e-mail; show: the composed mail is shown for editing first.
    // True when it went out.
    std::function<bool(const QString &recipient, const QString &subject, const QStringList &body,
                       const QString &attachment, bool show)>
        Mail;
    // THestovaConnectionDM::SendOrder.
    std::function<bool(qint64 orderId)> SendToHeadOffice;
    // "Η παραγγελία έχει αποσταλεί\r\nΕπανάληψη;" before the category files of a sent order.
    std::function<bool()> ConfirmResend;
    // Sets ORD_STATUS 1 (only called for an open order) and commits.
    std::function<void()> MarkSent;
    std::function<void(const QString &text)> Error;
    std::function<void(const QString &text)> Warning;
};

// Writes and delivers orders.
class TOrderDelivery final
{
public:
    TOrderDelivery(const TOrderExportProfile &profile, const TOrderDeliveryHooks &hooks);

    // Writes the order file and delivers it; the clock gives the file names' times.
    void SendOrder(TOrderToSend &order);
    // The text or Excel file of the order (name without folder, empty on failure);
    // for type 10 writes and uploads the category files and returns empty.
    QString BuildOrderFile(TOrderToSend &order);

    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Local files are kept after delivery (the program runs with "/DEBUG").
    std::function<void(const QString &fileName)> DeleteFile;

private:
    void SendFileByFtp(TOrderToSend &order, const QString &name);
    void MarkSent(TOrderToSend &order);

    TOrderExportProfile m_profile;
    TOrderDeliveryHooks m_hooks;
};
