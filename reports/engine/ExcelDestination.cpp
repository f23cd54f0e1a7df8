#include "ExcelDestination.h"

#include "ListReport.h"

#include <framework/output/ExcelFile.h>

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

constexpr int ShownForExport = int(0x80000000u);

// Shows the hidden group-header and heading fields, marked by bit 31 of their Tag,
// and hides exactly those again when it ends.
class TShownFields
{
public:
    explicit TShownFields(TDataSet &data)
    {
        for (TField *field : data.Fields()) {
            const int level = field->Tag() % 8;
            if (level >= 1 && level <= 7 && !field->Visible()) {
                field->SetVisible(true);
                field->SetTag(field->Tag() | ShownForExport);
                m_fields.push_back(field);
            }
        }
    }
    ~TShownFields()
    {
        for (TField *field : m_fields) {
            field->SetVisible(false);
            field->SetTag(field->Tag() & ~ShownForExport);
        }
    }
    TShownFields(const TShownFields &) = delete;
    TShownFields &operator=(const TShownFields &) = delete;

private:
    std::vector<TField *> m_fields;
};

// The number formats with their decimals placeholders resolved, as the printed report shows
// them, for the time of the export: the data set keeps its own formats for the report.
class TResolvedFormats
{
public:
    explicit TResolvedFormats(TDataSet &data)
    {
        for (TField *field : data.Fields()) {
            const QString format = field->DisplayFormat();
            const QString resolved = field->IsNumeric() ? TListReport::DecimalsFormat(format) : format;
            if (resolved != format) {
                m_fields.emplace_back(field, format);
                field->SetDisplayFormat(resolved);
            }
        }
    }
    ~TResolvedFormats()
    {
        for (const auto &[field, format] : m_fields)
            field->SetDisplayFormat(format);
    }
    TResolvedFormats(const TResolvedFormats &) = delete;
    TResolvedFormats &operator=(const TResolvedFormats &) = delete;

private:
    std::vector<std::pair<TField *, QString>> m_fields;
};

} // namespace

TFileOpener &ExcelFileOpener()
{
    static TFileOpener opener = [](const QString &fileName) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    };
    return opener;
}

bool ExportToExcel(TDataSet &data, QString &errorText, const QString &title)
{
    const QString failed = QCoreApplication::translate("T_PrinterDialog", "Το αρχείο δεν δημιουργήθηκε:");
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/hestova-excel-XXXXXX"));
    if (!folder.isValid()) {
        errorText = failed + u' ' + folder.errorString();
        return false;
    }
    // The workbook stays for the spreadsheet program that opens it.
    folder.setAutoRemove(false);
    // The sheet keeps the data set's name; the file takes the report's title, whose
    // colons could read as the writer's name placeholders.
    QString name = data.Name();
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
    QString fileName = title.simplified();
    fileName.replace(u':', u'_');
    const TShownFields shown(data);
    const TResolvedFormats formats(data);
    // The walk over the rows stays unseen by grids and detail data sets.
    data.DisableControls();
    const std::unique_ptr<TDataSet, void (*)(TDataSet *)> enable(&data, [](TDataSet *set) { set->EnableControls(); });
    const TBookmark position = data.Bookmark();
    TExcelFile writer(&data);
    writer.Folder = folder.path() + u'/';
    writer.NamePattern = !fileName.isEmpty() ? fileName : name.isEmpty() ? QStringLiteral("REPORT") : name;
    writer.SheetName = name.left(31);
    writer.ShowHeader = true;
    const bool written = writer.Execute();
    if (data.BookmarkValid(position))
        data.GotoBookmark(position);
    if (!written) {
        errorText = failed + u' ' + writer.FullFileName;
        QDir(folder.path()).removeRecursively();
        return false;
    }
    if (!ExcelFileOpener()(writer.FullFileName)) {
        errorText = QCoreApplication::translate("T_PrinterDialog",
                                                "Δεν βρέθηκε πρόγραμμα για το άνοιγμα του αρχείου. Το αρχείο είναι:")
                    + u' ' + QDir::toNativeSeparators(writer.FullFileName);
        return false;
    }
    return true;
}
