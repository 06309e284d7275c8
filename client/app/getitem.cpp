/*
 * Splits off the first separated item in place: "a;b;c" with ";" gives item "a" and leaves "b;c".
 */
#include "getitem.h"

#include <utility>

void Getitem(QString &text, const QString &separator, QString &item)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    QString head = at < 0 ? std::exchange(text, QString()) : text.left(at);
    if (at >= 0)
        text.remove(0, at + separator.size());
    item = std::move(head);
}
