#pragma once

#include "filternode.h"

#include <QList>
#include <QString>

#include <memory>

// Parses a client-side filter text against a dataset's fields. The language: conditions joined
// by `and`/`or` (`not`, parentheses), comparisons `=`, `<>`, `<`, `>`, `<=`, `>=`, `like` with
// `%`, `is [not] null`, `Upper()`/`Lower()`; operands are field names (any case, or in
// [brackets]), numbers, 'texts' with doubled quotes, true/false. A text compared with a
// date-time field is a date 'dd-mm-yyyy'; booleans compare as 0/1.
// Returns nullptr and an error text when the filter does not parse.
std::unique_ptr<FilterNodes::Node> ParseFilter(QStringView text, const QList<FieldDef> &fields,
                                               QString *error);
