#pragma once

#include <QString>

// Cuts the first item off a separated text: when the separator occurs, item = the text before
// its first occurrence and text keeps what follows it; otherwise (or with an empty separator)
// item = the whole text and text becomes empty. Used to split ";"-separated messages.
void Getitem(QString &text, const QString &separator, QString &item);
