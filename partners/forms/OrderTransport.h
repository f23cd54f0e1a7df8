#pragma once

#include <partners/ordering/OrderDelivery.h>

class QWidget;

// The program's transports of supplier orders: FTP through TFtpDataModule, e-mail
// through TMailForm, the head office through THestovaConnectionDM. FTP passwords
// are decoded only to connect and never shown or written anywhere.

enum class TFtpDownloadResult { Downloaded, ConnectFailed, NotFound };

// Connects to the server, changes to folder and downloads remoteFile to localFile.
TFtpDownloadResult DownloadSupplierFile(const TOrderFtpServer &server, const QString &folder, const QString &remoteFile,
                                        const QString &localFile);

// Uploads localFile into the server's folder as remoteName.
TFtpUploadResult UploadOrderFile(const TOrderFtpServer &server, const QString &folder, const QString &localFile,
                                 const QString &remoteName);

// Upload, Mail and SendToHeadOffice of the program; mailPreview is APPINFO MAIL_PREVIEW.
TOrderDeliveryHooks ProgramOrderTransports(QWidget *parent, bool mailPreview);
