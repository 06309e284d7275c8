#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TDataGrid;

// Stores and restores the column layout of a grid in an INI file: one section per column,
// named by its field, with INDEX, VISIBLE ("1"/"0"), GROUP (-1 when not grouped), SORTORDER
// (0 none, 1 ascending, 2 descending) and WIDTH (pixels).
class TVynQuantumgridLayout : public QObject
{
    Q_OBJECT
public:
    explicit TVynQuantumgridLayout(QObject *parent = nullptr);

    TDataGrid *TableView = nullptr;
    std::function<void(const QString &message)> OnErrorMessage;
    std::function<void(int position, int lastIndex)> OnProcess;

    // Applies the file when it exists. A column without a section, and a key whose value is
    // missing or out of range, keep what the grid has.
    void LoadLayout(const QString &fileName);
    void SaveLayout(const QString &fileName);

private:
    void process(int position, int lastIndex) const;
    void error(const QString &message) const;
};
