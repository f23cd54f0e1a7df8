/*
 * Checks how a list dialog fills its list box when shown: from an attached data set, joining the
 * first two fields of a row with a dash, or from a plain list of texts when it has no data set.
 * Both ways are expected to leave the first row current.
 */
#include "RegistryFixture.h"

#include <devices/holders/SingleSelector.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

QStringList Lines(const QListWidget &list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

using SingleSelectorTest = RegistryTest;

// As the import menus offer the terminals of this computer.
TEST_F(SingleSelectorTest, OffersTheDataSetsFirstTwoFields)
{
    const qint32 store = AddTerminalRow(2, 1001, QStringLiteral("PC"), true, {}, QStringLiteral("Αποθήκη"));
    const qint32 till = AddTerminalRow(2, 1001, QStringLiteral("PC"), true, {}, QStringLiteral("Ταμείο 2"));
    TFIBDataSet terminals;
    // Sorting by TR_DESC fixes the expected order, Αποθήκη before Ταμείο 2. The third column is
    // there to show that it stays out of the list.
    terminals.SetSelectSQL(QStringLiteral("SELECT TR_ID, TR_DESC, TR_PCNAME FROM TERMINAL ORDER BY TR_DESC"));
    terminals.Open();
    TSingleSelector selector;
    selector.DataSrc->SetDataSet(&terminals);
    // Both sources are filled here, so the test also shows that the data set wins over the texts.
    selector.Items = QStringList{QStringLiteral("not used")};
    selector.show();
    EXPECT_EQ(selector.windowTitle(), QStringLiteral("Επιλογή"));
    EXPECT_EQ(Lines(*selector.ListBox), (QStringList{QString::number(store) + QStringLiteral("-Αποθήκη"),
                                                      QString::number(till) + QStringLiteral("-Ταμείο 2")}));
    EXPECT_EQ(selector.ListBox->currentRow(), 0);
}

TEST(SingleSelector, OffersTheTextsWithoutDataSet)
{
    TSingleSelector selector;
    selector.Items = QStringList{QStringLiteral("Πρώτο"), QStringLiteral("Δεύτερο")};
    selector.show();
    EXPECT_EQ(Lines(*selector.ListBox), selector.Items);
    EXPECT_EQ(selector.ListBox->currentRow(), 0);

    TSingleSelector empty;
    empty.show();
    EXPECT_EQ(empty.ListBox->count(), 0);
}

} // namespace
