/*
 * Shows the current price of an item found by its barcode or by the start of its description.
 * Enter in either edit runs the matching lookup, which reads rows through one shared query and
 * passes the outcome to showRow, the one place that updates the labels, both edits and m_shown
 * together. A miss goes the same way with an empty row, after which the searched text is put back.
 */
#include "PriceCheckForm.h"

#include "TerminalTransfer.h"


#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// The current price rows of barcodes, by the given condition on I1.
QString PriceRowSql(const QString &condition)
{
    // The condition becomes part of the SQL, so it must be fixed text that names :VALUE; what the
    // user typed is only bound as a parameter. The subselect keeps just the row whose IP_ID
    // GETPRICE returns for that barcode, and ReadRows takes the columns by position, so their
    // order must match there.
    return QStringLiteral("SELECT FIRST 200 I1.IT_BARCODE, I1.IT_DESC2, I1.IP_PRICE, I1.IP_ID FROM ITEMPRICE I1 "
                          "WHERE %1 AND I1.IP_ID = (SELECT IP_ID FROM GETPRICE (I1.IT_BARCODE,0,:ACC_PRICEID)) "
                          "ORDER BY I1.IT_BARCODE")
        .arg(condition);
}

std::vector<TPriceCheckRow> ReadRows(const QString &condition, const QString &value)
{
    std::vector<TPriceCheckRow> rows;
    // An empty value must stop here, because STARTING WITH an empty text would match every
    // description.
    if (!DataMod || value.isEmpty())
        return rows;
    fb::Query query(&DataMod->IBTransaction, PriceRowSql(condition));
    query.setParam(QStringLiteral("VALUE"), value);
    query.setParam(QStringLiteral("ACC_PRICEID"), 0);
    query.execute();
    while (query.next())
        rows.push_back({query.asString(0), query.asString(1), query.asDouble(2), static_cast<qint32>(query.asInt64(3))});
    return rows;
}

} // namespace

QString PriceCheckText(double price)
{
    // asprintf writes a point whatever the locale, so the replacement is enough. Short prices are
    // padded to five characters: 1.5 becomes " 1,50".
    return QString::asprintf("%5.2f", price).replace(u'.', u',');
}

TPriceCheckForm::TPriceCheckForm(QWidget *parent)
    : T_BForm(parent)
    , EdBarcode(new QLineEdit(PanMain))
    , EdDesc(new QLineEdit(PanMain))
    , LblPrice(new QLabel(QStringLiteral("0,00"), PanMain))
    , LblBarcode(new QLabel(PanMain))
    , LblDesc(new QLabel(PanMain))
{
    setObjectName(QStringLiteral("PriceCheckForm"));
    setWindowTitle(tr("Price Checker - Έλεγχος Τιμής Είδους"));
    // The chooser is a replaceable member that gets the lines and returns the index of one; when
    // it is unset, several matches count as no choice.
    ChooseItem = [this](const QStringList &lines) { return ChooseOneLine(this, lines); };
    EdBarcode->setObjectName(QStringLiteral("EdBarcode"));
    EdBarcode->setMaxLength(25);
    EdBarcode->setMinimumWidth(240);
    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    // The limit also cuts text set by the program, so a longer description is complete only in
    // LblDesc.
    EdDesc->setMaxLength(39);
    LblPrice->setObjectName(QStringLiteral("LblPrice"));
    QFont big(QStringLiteral("Verdana"));
    big.setPointSize(36);
    big.setBold(true);
    LblPrice->setFont(big);
    LblPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblBarcode->setObjectName(QStringLiteral("LblBarcode"));
    LblDesc->setObjectName(QStringLiteral("LblDesc"));
    BtnOK->hide();

    auto *display = new QWidget(PanMain);
    display->setObjectName(QStringLiteral("PanDisplay"));
    auto *shown = new QVBoxLayout(display);
    shown->addWidget(LblPrice);
    shown->addWidget(LblBarcode);
    shown->addWidget(LblDesc);
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός Είδους"), EdBarcode);
    form->addRow(tr("Περιγραφή"), EdDesc);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(display);
    layout->addLayout(form);
    layout->addStretch(1);

    connect(EdBarcode, &QLineEdit::returnPressed, this, [this] { LookupBarcode(EdBarcode->text().trimmed()); });
    connect(EdDesc, &QLineEdit::returnPressed, this, [this] { LookupDescription(EdDesc->text().trimmed()); });
    resize(480, 260);
}

TPriceCheckForm::~TPriceCheckForm() = default;

void TPriceCheckForm::showRow(const TPriceCheckRow &row)
{
    m_shown = row;
    LblPrice->setText(PriceCheckText(row.Price));
    LblBarcode->setText(row.Barcode);
    LblDesc->setText(row.Description);
    // Setting the text doesn't emit returnPressed, so filling the edits starts no new lookup.
    EdBarcode->setText(row.Barcode);
    EdDesc->setText(row.Description);
    EdBarcode->setFocus();
    EdBarcode->selectAll();
}

bool TPriceCheckForm::LookupBarcode(const QString &barcode)
{
    const std::vector<TPriceCheckRow> rows = ReadRows(QStringLiteral("I1.IT_BARCODE = :VALUE"), barcode);
    if (rows.empty()) {
        showRow(TPriceCheckRow());
        // This has to follow showRow, which has just overwritten the edit with the empty row's
        // barcode.
        EdBarcode->setText(barcode);
        return false;
    }
    showRow(rows.front());
    return true;
}

bool TPriceCheckForm::LookupDescription(const QString &description)
{
    const std::vector<TPriceCheckRow> rows = ReadRows(QStringLiteral("I1.IT_DESC2 STARTING WITH :VALUE"), description);
    // A single match is taken without asking; -1 stands for nothing chosen.
    int chosen = rows.size() == 1 ? 0 : -1;
    if (rows.size() > 1 && ChooseItem) {
        QStringList lines;
        // The lines keep the order of the rows, so the index returned is also the row's index: 1
        // picks the second row.
        for (const TPriceCheckRow &row : rows)
            lines << row.Barcode + u'-' + row.Description;
        chosen = ChooseItem(lines);
    }
    // No match, a cancelled choice and an index out of range all end here, which also makes the
    // cast to size_t below valid.
    if (chosen < 0 || chosen >= static_cast<int>(rows.size())) {
        showRow(TPriceCheckRow());
        EdDesc->setText(description);
        return false;
    }
    showRow(rows[static_cast<size_t>(chosen)]);
    return true;
}
