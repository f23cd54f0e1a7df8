#include "WorkbookReaders.h"

#include <QCoreApplication>

#include <freexl.h>

namespace {

class TXlsReader final : public TWorkbookReader
{
public:
    explicit TXlsReader(const void *handle)
        : m_handle(handle)
    {
    }
    ~TXlsReader() override { freexl_close(m_handle); }

    bool Load(QString &error)
    {
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            error = Corrupt();
            return false;
        }
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
            m_names.append(name ? QString::fromUtf8(name) : QString::number(i + 1));
        }
        return true;
    }

    QStringList SheetNames() const override { return m_names; }

    bool ReadSheet(int index, TWorkbook &book, QString &error) override
    {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
            error = Corrupt();
            return false;
        }
        for (unsigned int row = 0; row < rows; ++row)
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(m_handle, row, column, &value) != FREEXL_OK)
                    continue;
                TWorkbook::Cell cell;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell.IsNumber = true;
                    cell.Number = value.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.IsNumber = true;
                    cell.Number = value.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.Text = QString::fromUtf8(value.value.text_value);
                    break;
                default:
                    continue;
                }
                if (cell.IsNumber)
                    cell.Text = WorkbookNumberText(cell.Number);
                book.SetCell(int(row) + 1, int(column) + 1, cell);
            }
        return true;
    }

private:
    static QString Corrupt()
    {
        return QCoreApplication::translate("TWorkbook", "Το βιβλίο εργασίας είναι κατεστραμμένο (%1)")
            .arg(QStringLiteral("xls"));
    }

    const void *m_handle;
    QStringList m_names;
};

} // namespace

std::unique_ptr<TWorkbookReader> OpenXlsReader(const QString &fileName, QString &error)
{
    const void *handle = nullptr;
    if (freexl_open(fileName.toLocal8Bit().constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        error = QCoreApplication::translate("TWorkbook", "Το βιβλίο εργασίας είναι κατεστραμμένο (%1)")
                    .arg(QStringLiteral("xls"));
        return nullptr;
    }
    auto reader = std::make_unique<TXlsReader>(handle);
    if (!reader->Load(error))
        return nullptr;
    return reader;
}
