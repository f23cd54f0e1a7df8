#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class TDataSet;
class TField;

// One column total of a report file: the field, its function ("SUM", "AVG", "MAX",
// "MIN", "CNT" or "ROW"), the rows seen and the values gathered.
struct TAggregate
{
    QString FieldName;
    QString Function;
    qint32 Count = 0;
    QList<double> Values;
};

// A report file written from the rows of an open dataset: the name with its
// placeholders, the folder or a save dialog, code-page conversion of the lines,
// texts for empty cells, column totals, opening the result and delivery by FTP or
// e-mail. The subclasses write the layout.
class TFile
{
public:
    enum Kind { fkText = 0, fkXml = 1, fkHtml = 2, fkCsv = 3, fkPrn = 4, fkExcel = 5 };

    explicit TFile(TDataSet *query);
    virtual ~TFile();
    TFile(const TFile &) = delete;
    TFile &operator=(const TFile &) = delete;

    // Writes the file; true when written, and also when the save dialog was cancelled.
    virtual bool Execute();
    // Writes the file into the program folder and uploads it; true when both worked.
    bool SendByFtp();
    // Mails the written file (composed in the mail window with MailPreview).
    void SendByEmail();
    // Opens the written file with the desktop's program for it (not in send mode).
    virtual void OpenResult();
    // NamePattern with ":DATE", ":TIME", ":SHOPNO", ":COMPANY", ":SN" and ":AFM" replaced.
    QString ExpandFileName() const;
    QString ExpandFileName(const QDateTime &now) const;

    // Column properties the report list sets per field name.
    void SetTotalFunction(const QString &fieldName, const QString &function);
    void SetSuffix(const QString &fieldName, const QString &suffix);

    TDataSet *Query;
    int FileKind = fkText;
    int CodePageChoice = 0;
    QString Separator;
    QString NamePattern = QStringLiteral("File1");
    QString Folder;
    QString Extension;
    QString ShopNo;
    QString CompanyName;
    QString SerialNo;
    QString TaxNumber;
    QString Title;
    QString XmlRootName;
    QString XmlChildName;
    QString NullString;
    QString NullNumber;
    bool ShowHeader = false;
    bool AutoOpen = false;
    QString FullFileName;
    QString FtpHost;
    int FtpPort = 0;
    QString FtpUser;
    QString FtpPassword;
    bool FtpPassive = false;
    QString FtpFolder;
    bool MailEnabled = false;
    QString MailReceiver;
    QString MailSubject;
    bool MailPreview = false;
    bool MailDialog = false;
    bool SendMode = false;
    QList<TAggregate> Aggregates;

protected:
    // Base step of every layout: one empty total entry per field with a total function.
    virtual void WriteData();
    // Folder + expanded name + extension, or the save dialog's choice (empty when cancelled).
    void ChooseFileName();
    // The save dialog's filter, "Text files (*.txt);;All Files (*)" style.
    virtual QString DialogFilter() const = 0;

    // The line in the bytes of the chosen code page.
    QByteArray ConvertLine(const QString &line) const;
    // The line in the program's own code page (1253).
    static QByteArray PlainLine(const QString &line);
    // Appends bytes plus carriage return and line feed to the file being written.
    void WriteLine(const QByteArray &bytes);
    // The name of the chosen code page as XML and HTML declare it.
    QString EncodingName() const;

    QString CellText(const TField &field);
    QString TotalText(const TField &field) const;
    // The total of a number column as a number; false when the column has no
    // total or its total is the row numbering.
    bool NumberTotal(const TField &field, double &value) const;
    QString Suffix(const TField &field) const;
    // The visible fields of the query, in order.
    QList<TField *> Fields() const;
    static bool IsNumberColumn(const TField &field);
    static bool IsDateColumn(const TField &field);

    QByteArray m_buffer;

private:
    QHash<QString, QString> m_totalFunctions;
    QHash<QString, QString> m_suffixes;
};
