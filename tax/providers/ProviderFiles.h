#pragma once

#include <QString>

#include <functional>

// The provider's PDF files: the "_Invoices" folder under the program folder, the
// download of a file the provider offers and the PUT of the program's own PDF to
// the upload address it hands out.

// ProgramFolder() + "/_Invoices".
QString ProviderInvoicesFolder();
// Whether name is a plain file name: not empty, no path separator, not "." or "..".
bool IsPlainFileName(const QString &name);
// The path of a plain file name inside "_Invoices"; empty for any other name.
QString ProviderInvoiceFile(const QString &name);

// GETs url (TLS 1.2 or newer, the connector's JSON headers, 30 s time-outs) and
// writes the bytes as fileName into ProgramFolder() + "/" + subFolder, creating
// the folder when missing. The file name comes from the provider: only a plain
// name is written, anything else fails. True when the file is there afterwards;
// an HTTP or transport failure gives false.
bool DownloadFileHttps(const QString &url, const QString &subFolder, const QString &fileName);
// PUTs the file's bytes to url with "Content-Type: application/pdf" and
// "x-ms-blob-type: BlockBlob"; false on any failure.
bool UploadFileToBlob(const QString &url, const QString &filePath);
// Waits up to timeoutMs for the file to exist, letting events through every 50 ms.
bool WaitForFile(const QString &path, int timeoutMs);
// The file's size in bytes; -1 when it cannot be read.
qint64 PdfFileSize(const QString &path);
