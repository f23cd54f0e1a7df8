/*
 * Checks the label sheet from its geometry to the painted result. A small in-memory list and a
 * fixed design go through the steps of a print run: bindings are checked, quantities are expanded
 * into rows, rows are read into records, and the records are painted to a PDF. That PDF is then
 * read back with external tools to see where the labels landed and what their bar codes say. The
 * parameterized cases at the end paint single bar codes on an image and count dark pixels, to pin
 * down which codes each type accepts.
 */
#include <printforms/labels/LabelPainter.h>
#include <printforms/labels/LabelSheet.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The arguments go to the program as a list, so no shell quoting applies. Only standard output is
// returned; a program that cannot start gives an empty string, and one that hangs is waited for at
// most 60 seconds.
QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A list as the label printing window keeps it.
std::unique_ptr<TdxMemData> LabelList()
{
    auto list = std::make_unique<TdxMemData>();
    // Both the field names and these display labels matter, because a design may bind to either:
    // ShelfDesign uses PRICE2 by name and the description by its label.
    list->AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(QStringLiteral("BarCode"));
    list->AddField(QStringLiteral("IT_DESC21"), ftString, 39).SetDisplayLabel(QStringLiteral("Συν.Περιγραφή"));
    list->AddField(QStringLiteral("PRICE2"), ftFloat).SetDisplayLabel(QStringLiteral("Αρχική Τιμή"));
    list->AddField(QStringLiteral("QUANT"), ftInteger).SetDisplayLabel(QStringLiteral("Ποσ"));
    list->Open();
    return list;
}

// The quantity is a QVariant so that a row can also be stored with a null quantity.
void AddRow(TDataSet &list, const QString &barcode, const QString &text, double price, const QVariant &quantity)
{
    list.Append();
    list.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(barcode);
    list.FieldByName(QStringLiteral("IT_DESC21")).SetAsString(text);
    list.FieldByName(QStringLiteral("PRICE2")).SetAsFloat(price);
    list.FieldByName(QStringLiteral("QUANT")).SetValue(quantity);
    list.Post();
}

// The tests address the objects by position: 0 is the description, 1 the price and 2 the bar code.
// Keep that order when adding objects. Four labels fit on a page, since 4 * 30 + 3 * 2 = 126 mm
// goes into the 140 mm between the margins and a fifth would need 158 mm.
TLabelDesign ShelfDesign()
{
    TLabelDesign design;
    TLabelPage &page = design.Page;
    page.Width = 120;
    page.Length = 150;
    page.Columns = 1;
    page.TopMargin = page.BottomMargin = page.LeftMargin = page.RightMargin = 5;
    page.LabelHeight = 30;
    page.RowGap = 2;
    TLabelObject text;
    text.Kind = TLabelObjectKind::DbLabel;
    text.Text = QStringLiteral("Συν.Περιγραφή");
    text.Width = 300;
    text.Height = 20;
    text.Font.Size = 10;
    text.Transparent = true;
    design.Objects.append(text);
    // Starts as a copy, so the price keeps the description's kind, font, height and transparency.
    TLabelObject price = text;
    price.Text = QStringLiteral("PRICE2");
    price.Decimals = QStringLiteral("2");
    price.Left = 320;
    price.Width = 100;
    design.Objects.append(price);
    TLabelObject code;
    code.Kind = TLabelObjectKind::Barcode;
    code.Text = QStringLiteral("BarCode");
    code.BarcodeType = TLabelBarcodeType::Ean13;
    code.ShowCode = true;
    code.Top = 25;
    code.Left = 20;
    code.Width = 220;
    code.Height = 85;
    // A refused code leaves this background behind, and the pixel checks below expect it to be
    // white.
    code.Color = LabelWhite;
    design.Objects.append(code);
    return design;
}

} // namespace

TEST(LabelSheet, PositionsFillColumnByColumn)
{
    TLabelPage page;
    page.Width = 210;
    page.Length = 100;
    page.TopMargin = page.BottomMargin = 10;
    page.LeftMargin = page.RightMargin = 5;
    page.ColumnGap = 4;
    page.LabelHeight = 20;
    page.RowGap = 5;
    // Three rows of 25 mm fit into 80 mm; two columns of (200 - 4) / 2 = 98 mm.
    const QList<TLabelPosition> positions = LabelSheetPositions(page, 2, 8);
    ASSERT_EQ(positions.size(), 8);
    // The values are page, column, left and top in millimetres. Index 2 is the third row, 10 + 2 *
    // 25 = 60. Index 3 starts the second column at 5 + 98 + 4 = 107. Two columns of three rows
    // fill a page, so index 6 opens the next one.
    EXPECT_EQ(positions[0], (TLabelPosition{0, 0, 5, 10}));
    EXPECT_EQ(positions[2], (TLabelPosition{0, 0, 5, 60}));
    EXPECT_EQ(positions[3], (TLabelPosition{0, 1, 107, 10}));
    EXPECT_EQ(positions[6], (TLabelPosition{1, 0, 5, 10}));
    // A label taller than the page still gets a position of its own.
    page.LabelHeight = 500;
    EXPECT_EQ(LabelSheetPositions(page, 1, 2)[1].Page, 1);
}

TEST(LabelSheet, QuantitiesExpandInPlace)
{
    const auto list = LabelList();
    AddRow(*list, QStringLiteral("1"), QStringLiteral("a"), 1, 3);
    AddRow(*list, QStringLiteral("2"), QStringLiteral("b"), 1, QVariant());
    AddRow(*list, QStringLiteral("3"), QStringLiteral("c"), 1, 0);
    AddRow(*list, QStringLiteral("4"), QStringLiteral("d"), 1, 2);
    // A null or zero quantity keeps its row once instead of dropping it, and a quantity of 3 gives
    // three rows at the place of the first.
    ExpandLabelQuantities(*list);
    QStringList barcodes;
    for (list->First(); !list->Eof(); list->Next()) {
        barcodes.append(list->FieldByName(QStringLiteral("IT_BARCODE")).AsString());
        EXPECT_LE(list->FieldByName(QStringLiteral("QUANT")).AsInteger(), 1);
    }
    EXPECT_EQ(barcodes, (QStringList{"1", "1", "1", "2", "3", "4", "4"}));
}

TEST(LabelSheet, MissingBindingsStopWithTheirMessage)
{
    const auto list = LabelList();
    TLabelDesign design = ShelfDesign();
    // An empty text means that every binding was found.
    EXPECT_TRUE(CheckLabelBindings(design, *list).isEmpty());
    // The list has no such field. Each case below starts from a fresh design, so one wrong binding
    // alone decides which message comes back.
    design.Objects[1].Text = QStringLiteral("IT_SUGGCOST");
    EXPECT_EQ(CheckLabelBindings(design, *list),
              QStringLiteral("Σφάλμα στον ορισμό μεταβλητού πεδίου.\r\nΗ εκτύπωση διακόπτεται."));
    design = ShelfDesign();
    design.Objects[2].Text = QStringLiteral("Κωδικός");
    EXPECT_EQ(CheckLabelBindings(design, *list), QStringLiteral("Σφάλμα στον ορισμό πεδίου Barcode\r\n Η εκτύπωση διακόπτεται"));
    TLabelObject photo;
    photo.Kind = TLabelObjectKind::Photo;
    photo.Text = QStringLiteral("IT_IMAGE");
    design = ShelfDesign();
    design.Objects.append(photo);
    EXPECT_EQ(CheckLabelBindings(design, *list),
              QStringLiteral("Σφάλμα στον ορισμό πεδίου φωτογραφίας. \r\nΗ εκτύπωση διακόπτεται."));
}

TEST(LabelSheet, DecimalsFormatTheNumber)
{
    const auto list = LabelList();
    AddRow(*list, QStringLiteral("1"), QStringLiteral("a"), 3.5, 1);
    TLabelDesign design = ShelfDesign();
    EXPECT_EQ(LabelRecordOf(design, *list).Texts.value(1), QStringLiteral("3,50"));
    design.Objects[1].Decimals = QStringLiteral("0");
    // With 0 decimals the text is the field's own display text, not the price rounded to a whole
    // number.
    EXPECT_EQ(LabelRecordOf(design, *list).Texts.value(1), list->FieldByName(QStringLiteral("PRICE2")).DisplayText());
}

TEST(LabelSheet, RefusedCodeLeavesItsAreaEmpty)
{
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TLabelObject code = ShelfDesign().Objects[2];
    // EAN-13 carries digits only, so letters are refused.
    EXPECT_FALSE(PaintLabelBarcode(painter, QRectF(0, 0, 300, 120), code, QStringLiteral("ABC")));
    painter.end();
    // Samples across the middle of the area, where bars would have to pass.
    for (int x = 0; x < image.width(); x += 7)
        ASSERT_EQ(image.pixel(x, 60), qRgb(255, 255, 255));
}

TEST(LabelSheet, BlankPositionsThenOneLabelPerUnitToPdf)
{
    const auto list = LabelList();
    // Twelve digits are stored, so the check digit has to be worked out when painting: 25 + 3 * 27
    // = 106, which gives 4.
    AddRow(*list, QStringLiteral("520123456789"), QStringLiteral("ΓΑΛΑ"), 1.2, 3);
    TLabelRun run;
    run.Design = ShelfDesign();
    run.Columns = 1;
    run.Blanks = 2;
    ASSERT_TRUE(CheckLabelBindings(run.Design, *list).isEmpty());
    // Must come before LabelRecords, which gives one record per row; the single row of quantity 3
    // becomes three records.
    ExpandLabelQuantities(*list);
    run.Records = LabelRecords(run.Design, *list);
    ASSERT_EQ(run.Records.size(), 3);
    // Two blanks and three labels take five positions, one more than the four on a page.
    EXPECT_EQ(LabelPageCount(run), 2);

    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("labels.pdf"));
    {
        // The scope ends the painter first and then the writer, so the PDF is complete before the
        // tools open it.
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        // Set before the painter starts, because the first page takes its size at that moment.
        SetLabelPageLayout(writer, run.Design.Page);
        QPainter painter(&writer);
        PaintLabels(painter, writer, run);
    }
    // The checks above need no tools and have already run; only the reading back is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "poppler-utils or zbar-tools is not installed";

    // The label texts stand at the third and fourth positions of page one and
    // the first of page two (rows of 32 mm from the top margin of 5 mm).
    const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The text before the first page tag is a piece of its own, so two pages give three pieces and
    // page one is at index 1.
    const QStringList pages = boxes.split(QStringLiteral("<page "));
    ASSERT_EQ(pages.size(), 3) << boxes.toStdString();
    // Captures the top of each description word. The tool reports points, which become millimetres
    // by 25.4 / 72.
    const QRegularExpression word(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>ΓΑΛΑ<"));
    const auto tops = [&word](const QString &page) {
        QList<double> result;
        for (auto it = word.globalMatch(page); it.hasNext();)
            result.append(it.next().captured(1).toDouble() * 25.4 / 72);
        return result;
    };
    const QList<double> first = tops(pages[1]);
    ASSERT_EQ(first.size(), 2) << pages[1].toStdString();
    EXPECT_NEAR(first[0], 5 + 2 * 32, 2.5);
    EXPECT_NEAR(first[1], 5 + 3 * 32, 2.5);
    const QList<double> second = tops(pages[2]);
    ASSERT_EQ(second.size(), 1);
    EXPECT_NEAR(second[0], 5, 2.5);
    EXPECT_TRUE(pages[1].contains(QStringLiteral(">1,20<")));

    const QString png = QDir(folder.path()).filePath(QStringLiteral("page"));
    // With -singlefile the tool adds only .png to the name given, without a page number.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
    const QString decoded = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")});
    const QStringList codes = decoded.trimmed().split(QLatin1Char('\n'));
    // Stops here when nothing could be read, before the lines are compared.
    ASSERT_FALSE(decoded.trimmed().isEmpty());
    // Both labels on page one carry the same code, now with its check digit 4.
    for (const QString &code : codes)
        EXPECT_EQ(code, QStringLiteral("EAN-13:5201234567894"));
}

namespace {

struct BarcodeFitCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char *name;
    TLabelBarcodeType type;
    const char *code;
    bool addCheck;
    bool drawn;
};

class LabelBarcodeFit : public ::testing::TestWithParam<BarcodeFitCase>
{
};

// A code is drawn only when its type carries it as it stands; a refused code
// leaves the bar code's area as its background, without a single bar.
TEST_P(LabelBarcodeFit, CodeTheTypeCannotCarryLeavesTheAreaEmpty)
{
    const BarcodeFitCase &c = GetParam();
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TLabelObject code = ShelfDesign().Objects[2];
    code.BarcodeType = c.type;
    code.AddCheckChar = c.addCheck;
    EXPECT_EQ(PaintLabelBarcode(painter, QRectF(0, 0, 300, 120), code, QString::fromUtf8(c.code)), c.drawn);
    painter.end();
    // Counts clearly dark pixels. The design also shows the code as text, so zero means that
    // neither bars nor text were painted.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    if (c.drawn)
        EXPECT_GT(dark, 0);
    else
        EXPECT_EQ(dark, 0);
}

// The digits decide most cases. For 5201234 the EAN-8 sum is 39, so the check digit is 1: left out
// it is added, while 52012342 is refused. Interleaved 2 of 5 encodes digits in pairs, so seven
// digits pass only when a check digit makes them eight. UPC-E needs a leading 0 or 1 as its number
// system, and Codabar needs its start and stop letters. Nothing is padded, cut or turned into
// capitals to make it fit.
INSTANTIATE_TEST_SUITE_P(
    Codes, LabelBarcodeFit,
    ::testing::Values(
        BarcodeFitCase{"Code128Greek", TLabelBarcodeType::Code128, "ΑΒΓ-Δ1", false, false},
        BarcodeFitCase{"Code128Latin", TLabelBarcodeType::Code128, "ITEM-a1", false, true},
        BarcodeFitCase{"Code93Greek", TLabelBarcodeType::Code93, "ΑΒ1", false, false},
        BarcodeFitCase{"Code39SmallLetters", TLabelBarcodeType::Code39, "abc-123", false, false},
        BarcodeFitCase{"Code39Capitals", TLabelBarcodeType::Code39, "ABC-123", false, true},
        BarcodeFitCase{"Ean8WithoutCheckDigit", TLabelBarcodeType::Ean8, "5201234", false, true},
        BarcodeFitCase{"Ean8WrongCheckDigit", TLabelBarcodeType::Ean8, "52012342", false, false},
        BarcodeFitCase{"Ean8AddOn", TLabelBarcodeType::Ean8, "1234+56", false, false},
        BarcodeFitCase{"Ean13EightDigits", TLabelBarcodeType::Ean13, "52012341", false, false},
        BarcodeFitCase{"Ean13WrongCheckDigit", TLabelBarcodeType::Ean13, "5201234567895", false, false},
        BarcodeFitCase{"UpcATenDigits", TLabelBarcodeType::UpcA, "1234567890", false, false},
        BarcodeFitCase{"UpcEWithoutNumberSystem", TLabelBarcodeType::UpcE, "123456", false, false},
        BarcodeFitCase{"UpcENumberSystem2", TLabelBarcodeType::UpcE, "2123456", false, false},
        BarcodeFitCase{"UpcEWithoutCheckDigit", TLabelBarcodeType::UpcE, "0123456", false, true},
        BarcodeFitCase{"Interleaved2of5OddDigits", TLabelBarcodeType::Interleaved2of5, "1234567", false, false},
        BarcodeFitCase{"Interleaved2of5OddDigitsAndCheck", TLabelBarcodeType::Interleaved2of5, "1234567", true, true},
        BarcodeFitCase{"CodabarWithoutStartAndStop", TLabelBarcodeType::Codabar, "123456", false, false},
        BarcodeFitCase{"Code11", TLabelBarcodeType::Code11, "123-45", false, true}),
    [](const ::testing::TestParamInfo<BarcodeFitCase> &info) { return std::string(info.param.name); });

} // namespace
