#pragma once

#include "columnstore.h"

#include <QString>

#include <memory>

namespace FilterNodes { struct Node; }

// A compiled client-side filter, tested against the rows of a column store. Null values read as empty text,
// 0 or false (so "Upper(usrName) like '%%'" matches every row); only `is null` sees them.
// Texts compare case-sensitively unless Upper() is applied; `like` knows only `%`, so other
// characters of a typed search text match literally.
class FilterExpression
{
public:
    FilterExpression();   // matches every row
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    // False with an error text when the filter does not parse; an empty text matches all.
    bool compile(const QString &text, const ColumnStore &store, QString *error);
    bool matches(int slot) const;
    bool matchesAll() const { return !m_root; }

private:
    std::unique_ptr<FilterNodes::Node> m_root;
    const ColumnStore *m_store = nullptr;
};
