/*
 * Checks how import files are split into lines and how the errors of an import are offered and
 * listed. The print-destination dialog is replaced by a hook that copies the data set it receives
 * into shownList, so the tests can compare name, title, columns and rows without a window.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <framework/recordforms/ImportFiles.h>

#include <framework/maintenance/PrintDestination.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/text/codepages.h>
#include <core/ModalResult.h>

#include <testsupport/scopedhook.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the print-destination dialog was given.
struct TShownList
{
    QString Name;
    QString Title;
    QStringList Columns; // field name and caption
    QStringList Rows;    // the values of a row joined by "|"
};

class ImportFilesTest : public DocFormsTest
{
protected:
    TShownList shownList;
    // Declared after shownList because the hook writes into it: members are destroyed in reverse
    // order, so the list outlives the hook.
    const TScopedHook<TPrintDestinationDialog> m_dialog{
        PrintDestinationDialog(), [this](TDataSet &data, const QString &title, QWidget *, TPrintDestination) {
            shownList.Name = data.Name();
            shownList.Title = title;
            // The memory table's own record number is left out.
            QList<const TField *> fields;
            for (const TField *field : data.Fields())
                if (field->FieldName() != u"RecId")
                    fields.append(field);
            for (const TField *field : fields)
                shownList.Columns.append(field->FieldName() + u' ' + field->DisplayLabel());
            for (data.First(); !data.Eof(); data.Next()) {
                QStringList values;
                for (const TField *field : fields)
                    values.append(field->AsString());
                shownList.Rows.append(values.join(u'|'));
            }
        }};

    QTemporaryDir dir;

    // Each call overwrites the same in.txt. The file is closed, and so flushed, when the function
    // returns, before the reader opens it.
    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
};

// The Greek code page bytes are not valid UTF-8, which is what sends the reader to the fallback.
// Both kinds of line break are accepted, a final one adds no empty line, and a missing file
// returns false.
TEST_F(ImportFilesTest, FilesReadAsUtf8ElseTheGreekPage)
{
    QStringList lines;
    ASSERT_TRUE(ReadImportLines(write(ConvertCodePage(QStringLiteral("Είδος 1\r\nΆλλο 2\r\n"), CodePageWindowsGreek)), lines));
    EXPECT_EQ(lines, QStringList({QStringLiteral("Είδος 1"), QStringLiteral("Άλλο 2")}));
    ASSERT_TRUE(ReadImportLines(write(QStringLiteral("α 1\nβ 2").toUtf8()), lines));
    EXPECT_EQ(lines, QStringList({QStringLiteral("α 1"), QStringLiteral("β 2")}));
    EXPECT_FALSE(ReadImportLines(dir.filePath(QStringLiteral("missing.txt")), lines));
}

TEST_F(ImportFilesTest, ErrorListsReachThePrintDestinationWithTheirColumns)
{
    // The 5 is the column width: "abcdefgh" arrives as "abcde", while "xy" fits and stays whole.
    ShowImportErrors(QStringLiteral("ErrMDS"), {{QStringLiteral("COMMENT"), QStringLiteral("Αιτιολογία"), 5}},
                     {{QStringLiteral("abcdefgh")}, {QStringLiteral("xy")}}, QStringLiteral("Τίτλος"), nullptr);
    EXPECT_EQ(shownList.Name, QStringLiteral("ErrMDS"));
    EXPECT_EQ(shownList.Title, QStringLiteral("Τίτλος"));
    EXPECT_EQ(shownList.Columns, QStringList({QStringLiteral("COMMENT Αιτιολογία")}));
    EXPECT_EQ(shownList.Rows, QStringList({QStringLiteral("abcde"), QStringLiteral("xy")})) << "cut at the width";

    // The hook appends columns and rows, so the list must be emptied before the next call or old
    // entries would mix with new ones.
    shownList = {};
    answers = {mrNo};
    OfferImportErrors({QStringLiteral("Γραμμή")}, {{QStringLiteral("X 3")}}, QStringLiteral("Απογραφή"), nullptr);
    EXPECT_TRUE(shownList.Title.isEmpty()) << "No shows nothing";
    answers = {mrYes};
    // Only captions are passed here; the field names C0 and C1 are made from the column positions,
    // and the title gets a suffix that marks it as an error list.
    OfferImportErrors({QStringLiteral("Γραμμή"), QStringLiteral("Αιτία")}, {{QStringLiteral("X 3"), QStringLiteral("Άγνωστο")}},
                      QStringLiteral("Απογραφή"), nullptr);
    EXPECT_EQ(shownList.Title, QStringLiteral("Απογραφή - Κατάσταση λαθών"));
    EXPECT_EQ(shownList.Columns, QStringList({QStringLiteral("C0 Γραμμή"), QStringLiteral("C1 Αιτία")}));
    EXPECT_EQ(shownList.Rows, QStringList({QStringLiteral("X 3|Άγνωστο")}));
    EXPECT_TRUE(texts().contains(QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;")));
}

} // namespace
