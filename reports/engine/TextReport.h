#pragma once

#include "ListReport.h"

#include <QByteArray>

#include <algorithm>
#include <array>

// The text list report's base: fixed-pitch characters for draft printers, measured
// in characters and lines; the printer's twenty escapes go out at their places and
// the text in the chosen code page. RunReport runs it once to the screen, a text
// printer or a file.
class T_DReportBaseForm : public TListReport
{
public:
    T_DReportBaseForm();

    // Mode 1 preview, 2 a raw job on PrinterName (a name no printer has: the
    // default printer), 3 the whole report into the file ExportFileName, 4 only the
    // detail lines into it (AsciiOnly: no escapes, no page breaks, no headers);
    // other modes do nothing. False when the job or file failed (ErrorText).
    bool RunReport(TDataSet &data, int mode);
    // The bytes the report sends as they stand (escapes, code page, copies).
    QByteArray JobBytes(TDataSet &data);

    static int CharsToWidth(int n) { return n; }

    int HeadingHeight = 1;
    bool AsciiOnly = false;
    // Code page of the text: 0 "928" (the program's own bytes), 1 "437", 2 "851".
    int CodePage = 0;
    int Copies = 1;
    bool Condensed = false;
    bool Elite = false;
    // The twenty escapes in the printer record's order; HP LaserJet's at creation.
    std::array<QByteArray, 20> Escapes;
    QString PrinterName;
    // Lines of a sheet; the report's width in characters (set by the layout).
    int PageLength = 66;
    int ReportWidth = 92;
    QString ErrorText;

protected:
    TPageGeometry Geometry() const override;
    qreal TextHeight(const TBandItem &item, const TReportBand &band, const QString &text) const override;
    qreal TextWidth(const TBandItem &item, const TReportBand &band, const QString &text) const override;
    qreal ValueAdvance(const TReportBand &band, const TField &field) const override;
    void StyleLookupValue(TBandItem &item) const override;
    // On the band's last line as it was.
    qreal HeadingFieldsTop(qreal height) const override { return std::max<qreal>(0, height - 1); }
    bool DecorationPrints() const override { return !AsciiOnly; }
    bool PrintGroupRulesAllFooters() const override { return true; }
    void StartReport(TDataSet &data) override;

    virtual void BuildColumnReport(TDataSet &data) = 0;
};

// The text list report laid out at run time from the data set's fields.
class T_DReportForm final : public T_DReportBaseForm
{
protected:
    void BuildColumnReport(TDataSet &data) override;

private:
    void ApplyNewPageFlags();
};
