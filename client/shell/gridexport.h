#pragma once

#include <QString>

class TDataGrid;

// Writes the grid as shown (visible columns in their order, group rows and the rows of expanded
// groups) to a spreadsheet file: a heading row of captions, numbers as numbers and dates as
// dates in the columns' display formats. The file is replaced only when the whole export
// succeeded. Returns false with a reason on failure.
bool ExportGridToSpreadsheet(const TDataGrid &grid, const QString &fileName, QString *error = nullptr);
