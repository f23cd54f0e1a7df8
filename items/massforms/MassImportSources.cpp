/*
 * Holds what the mass item windows share: access to terminal lines, the error list of an import,
 * and builders for filter fields, linked drop-downs and looked-up columns. Terminal requests go
 * through one table of functions that lives as long as the program, and replacing an entry there
 * changes the behaviour for all callers. The builders create widgets under the parent they are
 * given and hand back plain pointers to them.
 */
#include "MassImportSources.h"

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>
#include <framework/recordforms/ImportFiles.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QString NotAvailable()
{
    // A free function has no tr() of its own, so the translation context is named here.
    return QCoreApplication::translate(
        "MassForms", "Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
}

} // namespace

TMassTerminalSources &MassTerminalSources()
{
    // Built on the first call and returned by reference, so assigning to a member replaces the
    // default for later calls.
    static TMassTerminalSources sources { [](QWidget *, int,
                                              TMassTerminalFormat) -> std::optional<QStringList> {
                                             ShowMessageKind(NotAvailable(), QString(), MessageIcon::Error);
                                             return std::nullopt;
                                         },
        [](int) -> std::optional<QStringList> {
            ShowMessageKind(NotAvailable(), QString(), MessageIcon::Error);
            return std::nullopt;
        },
        [](const QStringList &) { return QStringList(); } };
    return sources;
}

std::optional<QStringList> ReceiveTerminalLines(QWidget *parent, int kind, TMassTerminalFormat format)
{
    return MassTerminalSources().ReceiveLines(parent, kind, format);
}

std::optional<QStringList> PickPriceListStoreLines()
{
    return MassTerminalSources().PickStoreLines(6);
}

void OfferMassImportErrors(const QStringList &comments, QWidget *parent)
{
    // An import without errors ends here, with no question to the user.
    if (comments.isEmpty())
        return;
    QList<QStringList> rows;
    for (const QString &comment : comments)
        rows.append({comment});
    OfferImportErrors({QCoreApplication::translate("MassForms", "Αιτιολογία")}, rows,
                      QCoreApplication::translate("MassForms", "Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών"),
                      parent);
}

TRangeFilters NewRangeFilters(QWidget *parent, QGridLayout *grid, int barcodeLength)
{
    const auto edit = [parent](int length) {
        auto *line = new QLineEdit(parent);
        line->setMaxLength(length);
        return line;
    };
    // The order must follow the fields of TRangeFilters, since the values are assigned by
    // position.
    const TRangeFilters filters{edit(15), edit(15), edit(barcodeLength), edit(barcodeLength), edit(39)};
    grid->addWidget(new QLabel(QCoreApplication::translate("MassForms", "Κωδικός"), parent), 0, 0);
    grid->addWidget(filters.Code1, 0, 1);
    grid->addWidget(filters.Code2, 0, 2);
    grid->addWidget(new QLabel(QCoreApplication::translate("MassForms", "Barcode"), parent), 1, 0);
    grid->addWidget(filters.Barcode1, 1, 1);
    grid->addWidget(filters.Barcode2, 1, 2);
    grid->addWidget(new QLabel(QCoreApplication::translate("MassForms", "Περιγραφή"), parent), 2, 0);
    grid->addWidget(filters.Desc, 2, 1, 1, 2);
    return filters;
}

QString TChoicePair::CodeText() const
{
    // The key decides, so both "nothing chosen" and the empty first row give an empty text.
    return Key().isNull() ? QString() : Code->currentText();
}

QVariant TChoicePair::Key() const
{
    return Code->currentIndex() < 0 ? QVariant() : Code->itemData(Code->currentIndex());
}

TChoicePair NewChoicePair(QWidget *parent, const QString &sql, bool withNone)
{
    TChoicePair pair{new QComboBox(parent), new QComboBox(parent)};
    if (withNone) {
        pair.Code->addItem(QString(), QVariant());
        pair.Desc->addItem(QString(), QVariant());
    }
    // Without a data module the pair is still usable, holding at most the empty row.
    if (DataMod) {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        while (query.next()) {
            // Both lists get their entry in the same pass, so equal indexes mean the same record;
            // the linking below relies on this.
            pair.Code->addItem(query.asString(1).trimmed(), query.value(0));
            pair.Desc->addItem(query.asString(2).trimmed(), query.value(0));
        }
    }
    // Long descriptions must not widen the window: the drop-downs ask for a few
    // characters' room and show the rest in their lists.
    for (QComboBox *combo : {pair.Code, pair.Desc})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pair.Code->setMinimumContentsLength(6);
    pair.Desc->setMinimumContentsLength(14);
    // The two links do not call each other endlessly: choosing index 3 in Code sets Desc to 3,
    // which sets Code to 3 again, and a combo box sends no signal when its index stays the same.
    QObject::connect(pair.Code, &QComboBox::currentIndexChanged, pair.Desc,
                     [desc = pair.Desc](int index) { desc->setCurrentIndex(index); });
    QObject::connect(pair.Desc, &QComboBox::currentIndexChanged, pair.Code,
                     [code = pair.Code](int index) { code->setCurrentIndex(index); });
    return pair;
}

void AddLookedUpColumns(TDataSet &dataSet, TDataSet *lookup, std::initializer_list<TLookedUpColumn> columns)
{
    for (const TLookedUpColumn &column : columns) {
        // Each column is added as text, whatever type the searched column has.
        TField &field = dataSet.AddField(QLatin1String(column.Name), ftString, column.Size, fkInternalCalc);
        field.SetOrigin(QLatin1String(column.Origin));
        field.SetLookupDataSet(lookup);
    }
}
