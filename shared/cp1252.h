#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the single-byte text of every file and printer the system exchanges.
namespace Cp1252 {

// Characters without a cp1252 byte become '?'.
QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);

// True when every character of the text has a cp1252 byte.
bool canEncode(QStringView text);

} // namespace Cp1252
