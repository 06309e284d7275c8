/*
 * Saves and restores a grid's column layout in an INI file, with one section per bound column
 * named after its field. SaveLayout writes each column's position, visibility, group index, sort
 * order and width. LoadLayout reads back only the sections that match a current column and applies
 * positions first, then visibility and width, then sort orders, then grouping. Progress and errors
 * go to the optional OnProcess and OnErrorMessage callbacks, and a standard exception ends the
 * load or save with an error message.
 */
#include "quantumgridlayout.h"

#include "datagrid.h"
#include "vynini.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

// Upper bound for a restored width; larger saved widths are cut down to it.
constexpr int kMaxWidth = 4000;

const QString kIndex = QStringLiteral("INDEX");
const QString kVisible = QStringLiteral("VISIBLE");
const QString kGroup = QStringLiteral("GROUP");
const QString kSortOrder = QStringLiteral("SORTORDER");
const QString kWidth = QStringLiteral("WIDTH");

// The grid's bound columns in the view's order.
QList<int> boundColumnsInViewOrder(const TDataGrid &grid)
{
    QList<int> columns;
    for (int c = 0; c < grid.columnCount(); ++c) {
        // Columns without a field are skipped, so they are neither saved nor restored.
        if (!grid.column(c).field.isEmpty())
            columns.append(c);
    }
    // A stable sort by view position, so sections are handled in the order the user sees.
    std::stable_sort(columns.begin(), columns.end(),
                     [&grid](int a, int b) { return grid.columnPosition(a) < grid.columnPosition(b); });
    return columns;
}

struct SavedColumn {
    int column;
    int index;
    // -1 when the VISIBLE entry is missing or not a number; otherwise 0 or 1.
    int visible;      // -1 keep
    int group;
    int sortOrder;
    int width;
};

} // namespace

TVynQuantumgridLayout::TVynQuantumgridLayout(QObject *parent)
    : QObject(parent)
{
}

void TVynQuantumgridLayout::process(int position, int lastIndex) const
{
    if (OnProcess)
        OnProcess(position, lastIndex);
}

void TVynQuantumgridLayout::error(const QString &message) const
{
    if (OnErrorMessage)
        OnErrorMessage(message);
}

void TVynQuantumgridLayout::LoadLayout(const QString &fileName)
{
    // A missing file or a missing grid does nothing and reports no error.
    if (!TableView || !QFileInfo::exists(fileName))
        return;
    try {
        TVynIni ini;
        ini.setFileName(fileName);
        if (!ini.IsReadable())
            throw std::runtime_error("cannot read the file");
        const QStringList sections = ini.ReadSections();
        const QList<int> columns = boundColumnsInViewOrder(*TableView);
        const int count = TableView->columnCount();
        QList<SavedColumn> saved;
        for (int c : columns) {
            const QString field = TableView->column(c).field;
            // Section names are matched case-insensitively, so a field that differs from its
            // section only in case still finds it.
            const bool present = std::any_of(sections.cbegin(), sections.cend(),
                                             [&](const QString &s) { return s.compare(field, Qt::CaseInsensitive) == 0; });
            if (present) {
                ini.setSection(field);
                bool visibleRead = false;
                // Read as a string so that a missing entry can be told apart from a stored 0; any
                // non-zero number counts as visible.
                const int visible = ini.ReadString(kVisible).trimmed().toInt(&visibleRead);
                saved.append(SavedColumn{c, ini.ReadInteger(kIndex), visibleRead ? int(visible != 0) : -1,
                                         ini.ReadInteger(kGroup), ini.ReadInteger(kSortOrder), ini.ReadInteger(kWidth)});
            }
        }
        // Positions are placed lowest first, so that each move keeps the earlier ones.
        QList<SavedColumn> byIndex = saved;
        // Example: saved indexes 3, 0 and 5 are placed in the order 0, 3, 5. An index outside 0 to
        // count-1 leaves that column where it is.
        std::stable_sort(byIndex.begin(), byIndex.end(), [](const SavedColumn &a, const SavedColumn &b) { return a.index < b.index; });
        for (const SavedColumn &s : byIndex) {
            if (s.index >= 0 && s.index < count)
                TableView->setColumnPosition(s.column, s.index);
        }
        for (const SavedColumn &s : saved) {
            if (s.visible >= 0)
                TableView->setColumnVisible(s.column, s.visible == 1);
            // Zero or negative widths are ignored.
            if (s.width > 0)
                TableView->setColumnWidth(s.column, qMin(s.width, kMaxWidth));
        }
        // Sorting: the saved orders replace the grid's, in the view's order.
        const bool anySort = std::any_of(saved.cbegin(), saved.cend(), [](const SavedColumn &s) { return s.sortOrder >= 0 && s.sortOrder <= 2; });
        if (anySort) {
            for (const SavedColumn &s : saved) {
                if (s.sortOrder >= 0 && s.sortOrder <= 2 && TableView->columnSortOrder(s.column) != 0)
                    TableView->setColumnSortOrder(s.column, 0);
            }
            // Only orders 1 and 2 are set; a saved 0 stays cleared.
            for (const SavedColumn &s : saved) {
                if (s.sortOrder >= 1 && s.sortOrder <= 2)
                    TableView->setColumnSortOrder(s.column, s.sortOrder);
            }
        }
        QList<SavedColumn> byGroup;
        for (const SavedColumn &s : saved) {
            // A saved group of -1 ungroups the column, and values outside -1 to count-1 are
            // ignored. Valid indexes are applied lowest first, so earlier groups keep their place.
            if (s.group == -1)
                TableView->setColumnGroupIndex(s.column, -1);
            else if (s.group >= 0 && s.group < count)
                byGroup.append(s);
        }
        std::stable_sort(byGroup.begin(), byGroup.end(), [](const SavedColumn &a, const SavedColumn &b) { return a.group < b.group; });
        for (const SavedColumn &s : byGroup)
            TableView->setColumnGroupIndex(s.column, s.group);
        // Reports one step per bound column against count-1, then 0 of 0 at the end.
        for (int i = 0; i < columns.size(); ++i)
            process(i, count - 1);
        process(0, 0);
    } catch (const std::exception &e) {
        error(QStringLiteral("LoadLayout : ") + QString::fromLocal8Bit(e.what()));
    }
}

void TVynQuantumgridLayout::SaveLayout(const QString &fileName)
{
    if (!TableView)
        return;
    try {
        TVynIni ini;
        ini.setFileName(fileName);
        const int count = TableView->columnCount();
        for (int c : boundColumnsInViewOrder(*TableView)) {
            ini.setSection(TableView->column(c).field);
            // The && chain stops at the first failed write and then throws, so columns after the
            // failing one are not written.
            const bool written = ini.WriteInteger(kIndex, TableView->columnPosition(c))
                                 && ini.WriteBool(kVisible, TableView->columnVisible(c))
                                 && ini.WriteInteger(kGroup, TableView->columnGroupIndex(c))
                                 && ini.WriteInteger(kSortOrder, TableView->columnSortOrder(c))
                                 && ini.WriteInteger(kWidth, TableView->columnWidth(c));
            if (!written)
                throw std::runtime_error("cannot write the file");
        }
        // A finished save reports count against count-1, then 0 of 0.
        process(count, count - 1);
        process(0, 0);
    } catch (const std::exception &e) {
        // The file name is added to the error text.
        error(QStringLiteral("SaveLayout : ") + QString::fromLocal8Bit(e.what()) + QStringLiteral(" ") + fileName);
    }
}
