#pragma once

#include <QString>

// Decides whether a server address is a dotted IPv4 address (given to the connection as an
// address) or a host name (resolved). A fourth dot also asks for the system beep.
struct AddressKind
{
    bool isAddress = false;
    bool beep = false;
};

AddressKind ClassifyServerAddress(const QString &address);
