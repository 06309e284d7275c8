// Client dataset figures: loading lot rows, the client-side filters of the screens over
// 100,000 rows, index order, pushed rows, and the heap held per row.
#include "clientdataset.h"
#include "daynumbers.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <malloc.h>

namespace {

// The columns of the lot record, in order.
QList<FieldDef> lotFields()
{
    // Two builders keep the list short: s makes a string column with its width, t makes a column
    // of another type with width 0.
    const auto s = [](const char *name, int size) { return FieldDef{QString::fromLatin1(name), FieldType::String, size}; };
    const auto t = [](const char *name, FieldType type) { return FieldDef{QString::fromLatin1(name), type, 0}; };
    const FieldType I = FieldType::Integer, F = FieldType::Float, B = FieldType::Boolean, D = FieldType::DateTime;
    // Each row built in lotRows gives its values in exactly this order, so a column added or moved
    // here needs its value added or moved there too, or every later cell lands under the wrong
    // field.
    return {s("splglobalid", 32), t("splid", I), t("splproducerid", I), t("splboxes", I), t("splboxcontent", I),
            t("spltotalamount", I), t("splboxesoriginal", I), s("splcondition", 32), s("splcultivar", 32),
            s("splunit", 32), s("splemballage", 32), s("splsex", 32), s("spldivision", 32), s("splsize", 32),
            s("splquality", 64), t("splstatus", I), t("spltransactionprice", F), t("spllocationid", I),
            t("splselldate", D), t("spldeliverdate", D), t("spldatelogistics", D), t("splhall", I),
            s("splhalllocation", 32), t("splcatalognumber", I), t("splauction", B), s("splremark", 50),
            t("splsaleprice", F), t("splsendtokelvo", B), t("splstartdate", D), t("splminamount", I),
            t("splexpect", B), t("splBackOffice", I), s("splOriginCountry", 2), s("splcertificaatnr", 32),
            t("sploogstjaar", I), t("splLogistiekAantal", I), t("splPhoto", FieldType::Blob), t("FotoGrootte", I),
            s("Kweker", 32), t("Betrouwbaarheid", I), s("conditionname", 70), s("cultivarname", 50),
            s("sexname", 20), s("locationname", 32), s("divisionname", 20), s("sizename", 20), s("unitname", 20),
            s("emballagename", 20), t("splRest", I), t("splbookedby", I), t("splchangedby", I), s("Kweker2", 64),
            t("TotalBids", I), t("splBlind", B), t("splIsSelect", B), t("splIsConfirmed", B)};
}

// Cycled by i % 8, so each name falls on every eighth row; filter 2 matches the rows with "Apricot
// Beauty".
const char *const kCultivars[] = {"Tulipa Praestans", "Apeldoorn", "Purple Prince", "Dutch Master",
                                  "Apricot Beauty", "Queen of Night", "Pink Impression", "Tete-a-Tete"};

// Builds count lot rows whose values vary with the row index i through small moduli, so filters
// hit known shares of rows: splstatus is i % 3, splauction is false on every fifth row, the remark
// is null on every seventh and splIsSelect is true on every eleventh.
ResultSet lotRows(int count)
{
    ResultSet r;
    r.fields = lotFields();
    r.rows.reserve(count);
    // The sell dates cycle through 30 days from 1 March 2026, so the date in filter 0 (offset 14)
    // falls on rows with i % 30 == 14.
    const double firstDay = DayNumber::fromDateTime(QDate(2026, 3, 1).startOfDay());
    for (int i = 0; i < count; ++i) {
        const QString cultivar = QString::fromLatin1(kCultivars[i % 8]);
        const double sell = firstDay + (i % 30);
        // Index 3 is splboxes, which BM_PushedRow changes. The global id is i as 32 hex digits
        // padded with zeros (i = 255 gives thirty zeros then "ff"), splid is i + 1 and the hall
        // location runs R01 to R99.
        r.rows.append(QVariantList{
            QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')), i + 1, 4711, 10 + i % 40, 250, (10 + i % 40) * 250,
            10 + i % 40, QStringLiteral(";12;15;"), QString::number(100 + i % 8), QStringLiteral("1"),
            QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("I"),
            i % 3, 0.0, 1 + i % 4, sell, sell, QVariant(), 1, QStringLiteral("R%1").arg(1 + i % 99, 2, 10, QLatin1Char('0')),
            i, i % 5 != 0, i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("vroeg geleverd")), 12.5 + i % 10,
            i % 2 == 0, sell - 1, 0, false, 0, QStringLiteral("NL"), QStringLiteral("NAK-%1").arg(i), 2026, 0,
            QVariant(), 0, QStringLiteral("Bollenbedrijf Jansen"), 3, QStringLiteral("Klasse I, gepeld"), cultivar,
            QStringLiteral("Tulp"), QStringLiteral("Hal Noord"), QStringLiteral("Botanisch"), QStringLiteral("12/14"),
            QStringLiteral("Stuks"), QStringLiteral("Kist 60x40"), i % 250, 4711, 4711,
            QStringLiteral("Bollenbedrijf Jansen en Zonen BV"), i % 6, false, i % 11 == 0, false});
    }
    return r;
}

// A function-local static, built on first use and shared by the later benchmarks, so generating
// 100,000 rows is not part of their timings.
const ResultSet &hundredThousand()
{
    static const ResultSet rows = lotRows(100000);
    return rows;
}

size_t heapInUse()
{
    // glibc's uordblks counts bytes in chunks handed out by malloc, so only malloc heap shows in
    // the figures below.
    return mallinfo2().uordblks;
}

// Times opening a dataset over prebuilt rows; range(0) is the row count.
void BM_LoadLots(benchmark::State &state)
{
    const ResultSet rows = lotRows(int(state.range(0)));
    for (auto _ : state) {
        ClientDataSet ds;
        benchmark::DoNotOptimize(ds.open(rows));
    }
    // Items are rows, so the report gives rows loaded per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));

    // Heap held by the loaded dataset against the same rows as one QVariant per cell.
    const size_t before = heapInUse();
    {
        ClientDataSet ds;
        ds.open(rows);
        // Read while ds is still alive in this scope, so the growth is what the open dataset
        // holds.
        state.counters["bytes/row"] = double(heapInUse() - before) / double(state.range(0));
    }
    const size_t beforeVariants = heapInUse();
    {
        // A second row set built from scratch, so this growth shows the same rows kept as one
        // QVariant per cell, for comparison with bytes/row.
        const ResultSet copy = lotRows(int(state.range(0)));
        state.counters["QVariant bytes/row"] = double(heapInUse() - beforeVariants) / double(state.range(0));
    }
}
// A fixed five iterations, since each one loads up to 100,000 rows.
BENCHMARK(BM_LoadLots)->Arg(10000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StreamLots(benchmark::State &state)
{
    const ResultSet &rows = hundredThousand();
    for (auto _ : state) {
        ClientDataSet ds;
        // Opened with field definitions only, then filled one row at a time between
        // disableControls and enableControls.
        ds.open(rows.fields);
        ds.disableControls();
        for (const QVariantList &row : rows.rows)
            ds.appendRow(row);
        ds.enableControls();
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * rows.rows.size());
}
BENCHMARK(BM_StreamLots)->Unit(benchmark::kMillisecond);

// Selected by DenseRange(0, 4) below; filter 0 is also the one BM_PushedRow keeps on. Filter 4
// matches one row at most, since splid is i + 1.
const char *const kFilters[] = {
    "((splTotalAmount > 0) or (splIsSelect = 1)) and splSellDate = '15-03-2026'",
    "splTotalAmount > 0 and splStatus = 2",
    "Upper(cultivarname) like '%APRICOT%'",
    "(Upper(Kweker) like '%JANSEN%')  and (Upper(splhalllocation) like '%R1%') ",
    "splid = 77777",
};

void BM_Filter(benchmark::State &state)
{
    ClientDataSet ds;
    ds.open(hundredThousand());
    const QString text = QString::fromLatin1(kFilters[state.range(0)]);
    state.SetLabel(kFilters[state.range(0)]);
    for (auto _ : state) {
        // Each iteration repeats off, set text, on, so the timing covers whatever setFilter and
        // setFiltered(true) do over all 100,000 rows.
        ds.setFiltered(false);
        ds.setFilter(text);
        ds.setFiltered(true);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    // Read after the loop: the number of rows the last filter let through.
    state.counters["shown"] = ds.recordCount();
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Filter)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_Index(benchmark::State &state)
{
    ClientDataSet ds;
    ds.open(hundredThousand());
    for (auto _ : state) {
        // Cleared first so each iteration sets the two-field index from none rather than setting
        // the same text again.
        ds.setIndexFieldNames(QString());
        ds.setIndexFieldNames(QStringLiteral("splsaleprice;splboxes"));
        benchmark::DoNotOptimize(ds.recordCount());
    }
}
BENCHMARK(BM_Index)->Unit(benchmark::kMillisecond);

// A pushed row replacing one of 100,000 rows, with the supply list's filter on.
void BM_PushedRow(benchmark::State &state)
{
    ClientDataSet ds;
    ds.open(hundredThousand());
    // splid is unique in these rows (i + 1), so it identifies the row a merge replaces.
    ds.setKeyFields(QStringLiteral("splid"));
    ds.setFilter(QString::fromLatin1(kFilters[0]));
    ds.setFiltered(true);
    // A copy of row 90000, whose splid is 90001; only this copy is changed.
    QVariantList row = hundredThousand().rows[90000];
    int n = 0;
    for (auto _ : state) {
        // Cycles splboxes through 10 to 49 (n = 1 gives 11), so each merge brings a changed value
        // for the same key.
        row[3] = 10 + (++n % 40);
        // Merged by key while filter 0 is on, so each call also covers the filter check for the
        // replaced row.
        ds.mergeServerRow(row);
    }
}
BENCHMARK(BM_PushedRow)->Unit(benchmark::kMicrosecond);

} // namespace

// Google Benchmark's main parses its command-line options and runs every registered benchmark.
BENCHMARK_MAIN();
