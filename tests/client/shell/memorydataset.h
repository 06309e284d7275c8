/*
 * Implements the dataset interface over a list of maps held in memory. Its fields are public, so
 * tests can preset rows and failures and afterwards read counters for opens, closes and the depth
 * of control suspension. Rows are visible only while the dataset is active. A filter applies only
 * while filtered is on, and it keeps the rows whose field value starts with the text after '='.
 * Field lookups lower-case the requested name, so row maps need lower-case keys, and current
 * indexes the visible rows rather than rows.
 */
#pragma once

#include "abstractdataset.h"

#include <QList>
#include <QVariantMap>


// A tiny in-memory dataset for the helper tests. A filter is "field=prefix"; any other text is
// refused, and failOpen refuses to open, like a server that went away.
class MemoryDataSet : public AbstractDataSet
{
public:
    QList<QVariantMap> rows;
    int current = 0;
    bool active = false;
    bool failOpen = false;
    int opens = 0;
    int closes = 0;
    // Current nesting of disableControls calls; maxSuspendDepth keeps the deepest level reached,
    // so two nested disables leave it at 2 even after both are enabled again.
    int suspendDepth = 0;
    int maxSuspendDepth = 0;

    bool isActive() const override { return active; }
    // A failed open sets the error text and leaves active and opens unchanged; a successful open
    // moves the cursor back to the first visible row.
    bool open() override
    {
        if (failOpen) {
            error = QStringLiteral("verbinding verbroken");
            return false;
        }
        active = true;
        ++opens;
        current = 0;
        return true;
    }
    void close() override
    {
        active = false;
        ++closes;
    }
    int recordCount() const override { return active ? int(visibleRows().size()) : 0; }
    QVariant fieldValue(const QString &field) const override
    {
        const QList<int> shown = visibleRows();
        if (!active || shown.isEmpty())
            return QVariant();
        // QList::value returns 0 for an index past the end, so an out-of-range cursor reads from
        // the first visible row.
        return rows[shown.value(current)].value(field.toLower());
    }
    // Searches the visible rows in order and moves the cursor to the first match, comparing as a
    // prefix when partialKey is set. It does not check active, because visibleRows does not.
    bool locate(const QString &field, const QVariant &value, bool caseInsensitive, bool partialKey) override
    {
        const QList<int> shown = visibleRows();
        for (int i = 0; i < shown.size(); ++i) {
            const QString text = rows[shown[i]].value(field.toLower()).toString();
            const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (partialKey ? text.startsWith(value.toString(), cs) : text.compare(value.toString(), cs) == 0) {
                current = i;
                return true;
            }
        }
        return false;
    }
    bool isFiltered() const override { return filtered; }
    void setFiltered(bool on) override { filtered = on; }
    QString filterText() const override { return filter; }
    // Only checks for an '='. A refused text keeps the previous filter, and an accepted one takes
    // effect only while setFiltered(true) is on.
    bool setFilterText(const QString &text) override
    {
        if (!text.contains(u'=')) {
            error = QStringLiteral("ongeldig filter");
            return false;
        }
        filter = text;
        return true;
    }
    QString lastError() const override { return error; }
    void disableControls() override { maxSuspendDepth = qMax(maxSuspendDepth, ++suspendDepth); }
    void enableControls() override { --suspendDepth; }

    bool filtered = false;
    QString filter;
    QString error;

private:
    // Splits the filter at the first '=': 'sexname=TU' keeps rows whose sexname starts with 'TU',
    // case-sensitively, and everything after the first '=' counts as the prefix.
    QList<int> visibleRows() const
    {
        QList<int> shown;
        const QString field = filter.section(u'=', 0, 0).toLower();
        const QString prefix = filter.section(u'=', 1);
        for (int i = 0; i < rows.size(); ++i) {
            if (!filtered || rows[i].value(field).toString().startsWith(prefix))
                shown.append(i);
        }
        return shown;
    }
};
