// Supplier ordering: loading a supplier's item list of 20,000 lines
// (HESTOVA_BENCH_ITEMS) into the work table.
#include "benchdatabase.h"
#include "benchsize.h"

#include <partners/ordering/SupplierList.h>

#include <core/db/fbquery.h>

#include <QStringList>

namespace {

// Fixed once at start-up, so the generated list, the pre-parsed rows and the reported size agree.
const int SupplierLines = BenchSize(BenchItems, 20000);

// Each %1 in the pattern takes the same 11-digit number, so i = 7 gives 5200000000007;Είδος
// προμηθευτή 00000000007;8,07;ΤΕΜ;ΚΙΒ;12;S00000000007;2. The price has a decimal comma, so a comma
// could not separate the fields.
QStringList SupplierListLines()
{
    QStringList lines;
    lines.reserve(SupplierLines);
    for (int i = 0; i < SupplierLines; ++i)
        lines.append(QStringLiteral("52%1;Είδος προμηθευτή %1;%2,%3;ΤΕΜ;ΚΙΒ;12;S%1;%4")
                         .arg(i, 11, 10, QLatin1Char('0'))
                         .arg(1 + i % 50)
                         .arg(i % 100, 2, 10, QLatin1Char('0'))
                         .arg(1 + i % 3));
    return lines;
}

// The list parsed and stored by the order window's loader against the same rows
// sent by a plain prepared INSERT with the fields already split.
void BM_SupplierListLoad(benchmark::State &state)
{
    BenchDatabase db(QStringLiteral("ordering.fdb"));
    const QStringList lines = SupplierListLines();
    // The index has to select the semicolon the lines are written with, the same one
    // ParseSupplierLine gets as a literal below.
    TSupplierListOptions options;
    options.SeparatorIndex = 2;
    QList<TSupplierItem> items;
    items.reserve(lines.size());
    // Parsed before RunRatio, so the plain side pays for no splitting. The result is dereferenced
    // unchecked: a change to the generated lines must keep them parseable.
    for (const QString &line : lines)
        items.append(*ParseSupplierLine(line, u';', options));
    // Both sides also call this as their last step, so rows of one run never add to the next.
    const auto clear = [&db] {
        fb::Query(&db.transaction, QStringLiteral("DELETE FROM ORDERLINETMP")).execute();
        db.transaction.commitRetaining();
    };
    RunRatio(
        state,
        [&] {
            const int stored = StoreSupplierLines(db.transaction, lines, SupplierListSeparator(options), options);
            db.transaction.commitRetaining();
            clear();
            return stored;
        },
        [&] {
            // Built and prepared within the run, so each plain run includes one prepare.
            fb::Query insert(&db.transaction,
                             QStringLiteral("INSERT INTO ORDERLINETMP (IT_BARCODE, IT_CODE, IT_DESC, IP_PRICE, "
                                            "STOCKUNIT1, STOCKUNIT2, STOCKVALUE, IT_TYPE) VALUES (:B, :C, :D, :P, :U1, :U2, :R, :T)"));
            insert.prepare();
            for (const TSupplierItem &item : std::as_const(items)) {
                insert.setParam(QStringLiteral("B"), item.Barcode);
                insert.setParam(QStringLiteral("C"), item.Code);
                insert.setParam(QStringLiteral("D"), item.Description);
                insert.setParam(QStringLiteral("P"), item.Price);
                insert.setParam(QStringLiteral("U1"), item.Unit1);
                insert.setParam(QStringLiteral("U2"), item.Unit2);
                insert.setParam(QStringLiteral("R"), item.UnitRatio);
                insert.setParam(QStringLiteral("T"), item.Type);
                insert.execute();
            }
            // One commit for all the rows, like the one after StoreSupplierLines.
            db.transaction.commitRetaining();
            clear();
            return int(items.size());
        },
        clear);
    ShowSize(state, "items", SupplierLines);
}

} // namespace

// With manual time the library reports only the seconds handed to it, not its own clock.
BENCHMARK(BM_SupplierListLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
