#pragma once

#include <QString>
#include <QVariant>

// What the screen helpers need of a dataset; the client dataset (or the session's provider
// dataset around it) implements it. Operations that can fail answer false and leave the reason
// in lastError(), as the client dataset does.
class AbstractDataSet
{
public:
    virtual ~AbstractDataSet() = default;

    virtual bool isActive() const = 0;   // open
    virtual bool open() = 0;             // (re)reads the rows
    virtual void close() = 0;
    virtual int recordCount() const = 0;
    // The current row's value of a field (found without regard to case); invalid when none.
    virtual QVariant fieldValue(const QString &field) const = 0;
    // Moves to the first row whose field matches; false (and no move) when none does.
    virtual bool locate(const QString &field, const QVariant &value, bool caseInsensitive, bool partialKey) = 0;

    virtual bool isFiltered() const = 0;
    virtual void setFiltered(bool on) = 0;
    virtual QString filterText() const = 0;
    virtual bool setFilterText(const QString &text) = 0;   // false when the text is refused

    // Suspends and resumes the updates of the views that show the dataset.
    virtual void disableControls() = 0;
    virtual void enableControls() = 0;

    virtual QString lastError() const = 0;
};
