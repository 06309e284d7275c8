/*
 * Shared fixture for the grid tests. MakeLotModel fills a seven-column model with five lots whose
 * header labels are field names, and LotColumns describes the grid columns for those same fields.
 * The lots are out of id order, start cultivar names in both upper and lower case, repeat groups
 * and dates, and include zero prices, which gives sorting, grouping and summaries something to
 * work on.
 */
#pragma once

#include "datagrid.h"

#include <QDate>
#include <QStandardItemModel>

// A small lot list as a dataset model would give it: field names in the header.
inline QStandardItemModel *MakeLotModel(QObject *parent)
{
    struct Lot {
        int id;
        const char *cultivar;
        const char *group;
        int boxes;
        double price;
        int auction;
        QDate date;
    };
    // Reference figures for the summaries: the boxes total 75, and the mean of all five prices is
    // 1459.99 / 5 = 291.998.
    const Lot lots[] = {
        {104, "Tulipa Apeldoorn", "TULP", 12, 0.0, 1, QDate(2026, 12, 14)},
        {101, "Narcis Tete a Tete", "NARCIS", 5, 125.5, 0, QDate(2026, 12, 15)},
        {103, "tulipa Angelique", "TULP", 30, 1234.5, 0, QDate(2026, 12, 15)},
        {102, "Crocus Flower Record", "KROKUS", 8, 0.0, 1, QDate(2026, 12, 14)},
        {105, "Narcis Carlton", "NARCIS", 20, 99.99, 1, QDate(2026, 12, 16)},
    };
    auto *model = new QStandardItemModel(0, 7, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("splid"), QStringLiteral("cultivarname"), QStringLiteral("sexname"),
                                      QStringLiteral("splboxes"), QStringLiteral("splsaleprice"), QStringLiteral("splauction"),
                                      QStringLiteral("splselldate")});
    for (const Lot &lot : lots) {
        QList<QStandardItem *> row;
        for (const QVariant &value : {QVariant(lot.id), QVariant(QString::fromLatin1(lot.cultivar)),
                                      QVariant(QString::fromLatin1(lot.group)), QVariant(lot.boxes), QVariant(lot.price),
                                      QVariant(lot.auction), QVariant(lot.date)}) {
            auto *item = new QStandardItem;
            // Stored under EditRole so each value keeps its own type: int, double, string or
            // QDate.
            item->setData(value, Qt::EditRole);
            row.append(item);
        }
        model->appendRow(row);
    }
    return model;
}

inline QList<TGridColumn> LotColumns()
{
    QList<TGridColumn> columns;
    TGridColumn id{QStringLiteral("splid"), QStringLiteral("PARTIJ")};
    id.footer = {TSummaryKind::Count, QStringLiteral("Aantal = 0")};
    TGridColumn cultivar{QStringLiteral("cultivarname"), QStringLiteral("CULTIVAR")};
    cultivar.width = 180;
    TGridColumn group{QStringLiteral("sexname"), QStringLiteral("GROEP")};
    TGridColumn boxes{QStringLiteral("splboxes"), QStringLiteral("AANTAL")};
    boxes.footer = {TSummaryKind::Sum, QStringLiteral("0")};
    // The boxes column carries both a footer total and a total per group.
    boxes.groupSummary = {TSummaryKind::Sum, QStringLiteral("0")};
    TGridColumn price{QStringLiteral("splsaleprice"), QStringLiteral("PRIJS")};
    price.displayFormat = QStringLiteral("\u20AC ,0.00;-\u20AC ,0.00");
    price.footer = {TSummaryKind::Average, QStringLiteral("GEMIDDELD = 0.00")};
    TGridColumn auction{QStringLiteral("splauction"), QString()};
    auction.visible = false;
    // The only date column; the repeated dates give grouping by date more than one row per value.
    TGridColumn date{QStringLiteral("splselldate"), QStringLiteral("DATUM")};
    columns << id << cultivar << group << boxes << price << auction << date;
    return columns;
}
