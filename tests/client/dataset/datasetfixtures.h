/*
 * Builds small in-memory ResultSet fixtures, each a typed field list with text widths plus rows of
 * QVariant values, for the ClientDataSet tests to open. The rows mix filled values with nulls,
 * empty text, apostrophes, percent signs and deliberate ties, so reads, locate, sorting and
 * filtering meet their edge cases. byName picks a fixture by text. shownIds reads back the first
 * column of the rows a dataset currently shows, giving the tests one list to compare after
 * filtering, sorting or merging.
 */
#pragma once

#include "clientdataset.h"
#include "daynumbers.h"

#include <QDate>
#include <QList>
#include <QVariant>

// Small datasets with the field names the screens use.
namespace Fixtures {

// Uses midnight unless an hour and minute are given. Tests build DateTime cells with this function
// and compare field reads against it, so the stored value and the expected value both go through
// DayNumber::fromDateTime.
inline double day(int d, int m, int y, int hour = 0, int minute = 0)
{
    return DayNumber::fromDateTime(QDateTime(QDate(y, m, d), QTime(hour, minute)));
}

// A default-constructed QVariant has no type and reads as null. Placed in a row, it marks an empty
// cell; inline const gives one shared definition to every file that includes the header.
inline const QVariant null;

inline ResultSet lots()
{
    ResultSet r;
    r.fields = {{QStringLiteral("splid"), FieldType::Integer, 0},
                {QStringLiteral("splTotalAmount"), FieldType::Integer, 0},
                {QStringLiteral("splIsSelect"), FieldType::Boolean, 0},
                {QStringLiteral("splSellDate"), FieldType::DateTime, 0},
                {QStringLiteral("splStatus"), FieldType::Integer, 0},
                {QStringLiteral("spllocationid"), FieldType::Integer, 0},
                {QStringLiteral("cultivarname"), FieldType::String, 50},
                {QStringLiteral("splremark"), FieldType::String, 50},
                {QStringLiteral("splsaleprice"), FieldType::Float, 0}};
    // Values follow field order. Lot 1 fills every field. Lot 2 has a true flag, a null remark and
    // a zero price. Lot 3 has an empty but non-null remark and a null price. Lot 4 has a null
    // flag, a null location and a 10:30 time. Lot 5 has a null cultivar. Only lot 4 has both a
    // positive amount and status 2.
    r.rows = {
        {1, 100, false, day(15, 3, 2026), 0, 5, QStringLiteral("Tulipa Praestans"), QStringLiteral("O'Brien's lot"), 12.5},
        {2, 0, true, day(15, 3, 2026), 2, 7, QStringLiteral("Apeldoorn"), null, 0.0},
        {3, 0, false, day(15, 3, 2026), 2, 5, QStringLiteral("apricot beauty"), QStringLiteral(""), null},
        {4, 250, null, day(16, 3, 2026, 10, 30), 2, null, QStringLiteral("Narcis"), QStringLiteral("50% vroeg"), 3.25},
        {5, 40, false, day(16, 3, 2026), 1, 7, null, QStringLiteral("100% kwaliteit"), 7.0},
    };
    return r;
}

inline ResultSet users()
{
    ResultSet r;
    r.fields = {{QStringLiteral("usrid"), FieldType::Integer, 0},
                {QStringLiteral("usrName"), FieldType::String, 32},
                {QStringLiteral("usrLoginName"), FieldType::String, 32},
                {QStringLiteral("usrVervallen"), FieldType::Boolean, 0},
                {QStringLiteral("usrActive"), FieldType::Boolean, 0}};
    // User 3 is the only expired user and user 4 the only inactive one, with a null name; user 5
    // has a null login. The names of users 1 and 5 share a beginning, so a prefix search has two
    // candidates.
    r.rows = {
        {1, QStringLiteral("Jansen"), QStringLiteral("1001"), false, true},
        {2, QStringLiteral("O'Neil Bloembollen"), QStringLiteral("1002"), false, true},
        {3, QStringLiteral("de Vries"), QStringLiteral("2001"), true, true},
        {4, null, QStringLiteral("3001"), false, false},
        {5, QStringLiteral("Jansen-O'Neil"), null, false, true},
    };
    return r;
}

// The period statistics of a block (sex, division, cultivar, condition, size descriptions).
inline ResultSet prices()
{
    ResultSet r;
    r.fields = {{QStringLiteral("id"), FieldType::Integer, 0},
                {QStringLiteral("sexdescription"), FieldType::String, 20},
                {QStringLiteral("dvsdescription"), FieldType::String, 20},
                {QStringLiteral("cltdescription"), FieldType::String, 50},
                {QStringLiteral("cnddescription"), FieldType::String, 70},
                {QStringLiteral("szedescription"), FieldType::String, 20},
                {QStringLiteral("averageprice"), FieldType::Float, 0}};
    // Rows 1 and 2 differ in sex description only by letter case. Row 4 has a null condition and
    // an apostrophe inside its cultivar text.
    r.rows = {
        {1, QStringLiteral("Tulp"), QStringLiteral("Botanisch"), QStringLiteral("Apeldoorn"), QStringLiteral("I"), QStringLiteral("10/11"), 21.0},
        {2, QStringLiteral("tulp"), QStringLiteral("Enkel vroeg"), QStringLiteral("Purple Prince"), QStringLiteral("I"), QStringLiteral("11/12"), 18.5},
        {3, QStringLiteral("Narcis"), QStringLiteral("Trompet"), QStringLiteral("Dutch Master"), QStringLiteral("II"), QStringLiteral("12/14"), 9.0},
        {4, QStringLiteral("Krokus"), QStringLiteral("Botanisch"), QStringLiteral("Ap'ple"), null, QStringLiteral("5/6"), 4.0},
    };
    return r;
}

// Bids on lots 12 and 13; equal prices on purpose.
inline ResultSet bids()
{
    ResultSet r;
    r.fields = {{QStringLiteral("bidid"), FieldType::AutoInc, 0},
                {QStringLiteral("bidsupplyid"), FieldType::Integer, 0},
                {QStringLiteral("bidamount"), FieldType::Integer, 0},
                {QStringLiteral("bidprice"), FieldType::Float, 0},
                {QStringLiteral("bidactive"), FieldType::Integer, 0},
                {QStringLiteral("bidreason"), FieldType::String, 80}};
    // Five bids belong to supply 12 and one to supply 13. Within supply 12, bids 101, 103 and 105
    // share price 20.0, and 101 and 105 also share amount 10, so only load order separates them.
    // Bid 103 has the one non-null reason.
    r.rows = {
        {101, 12, 10, 20.0, 1, null},
        {102, 12, 5, 25.0, 1, null},
        {103, 12, 20, 20.0, 6, QStringLiteral("uitgeschakeld")},
        {104, 13, 8, 30.0, 1, null},
        {105, 12, 10, 20.0, 1, null},
        {106, 12, 3, 25.0, 3, null},
    };
    return r;
}

// Matching is exact and case-sensitive. Any name other than the three listed, including an empty
// one, yields the lots fixture.
inline ResultSet byName(const QString &name)
{
    if (name == QStringLiteral("users"))
        return users();
    if (name == QStringLiteral("prices"))
        return prices();
    if (name == QStringLiteral("bids"))
        return bids();
    return lots();
}

// The first field of every shown row, in shown order.
inline QList<int> shownIds(ClientDataSet &ds)
{
    QList<int> ids;
    // Reads by row index through valueAt up to recordCount, so the list reflects the current
    // filter and index. A null or non-numeric first value becomes 0 through toInt.
    for (int row = 0; row < ds.recordCount(); ++row)
        ids.append(ds.valueAt(row, 0).toInt());
    return ids;
}

} // namespace Fixtures
