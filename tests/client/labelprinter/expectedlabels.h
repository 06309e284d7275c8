#pragma once

#include "labelstream.h"

#include <QByteArray>

#include <initializer_list>
#include <utility>

// Labels written out by hand from the printer's command description, with the supply screen's
// layout. The values of the full label are those of fullValues().

inline LabelValues fullValues()
{
    return {QStringLiteral("123"), QStringLiteral("A123456"), QStringLiteral("Tulipa Praestans"),
            QStringLiteral("12/14"), QStringLiteral("4711"), QStringLiteral("Zo\u00EB Bakker, J."),
            QStringLiteral("Dorpsstraat 1, Lisse"), QStringLiteral("250"), QStringLiteral("TULP"),
            QStringLiteral("1234567")};
}

inline const QByteArray kFullLabel123 =
    "<xpml><page></xpml>{D0720,1000,0720|}\r\n"
    "<xpml></page></xpml><xpml><page></xpml>{C|}\r\n"
    "{XB01;0050,0080,3,1,02,02,06,06,02,0,0150=0123|}\r\n"
    "{PC000;0050,0030,1,1,A,00,B=---- DRAVIK  BLOEMBOLLENVEILING ----|}\r\n"
    "{PC000;0400,0160,3,3,A,00,B=123|}\r\n"
    "{PC000;0400,0210,1,1,A,00,B=Cert.Nr. A123456|}\r\n"
    "{PC000;0050,0290,1,1,A,00,B=Gewas:|}\r\n"
    "{PC000;0050,0340,1,1,A,00,B=Cultivar:|}\r\n"
    "{PC000;0050,0390,1,1,A,00,B=Maat:|}\r\n"
    "{PC000;0050,0440,1,1,A,00,B=Inhoud:|}\r\n"
    "{PC000;0050,0445,1,1,A,00,B=___________________________|}\r\n"
    "{PC000;0250,0290,1,1,A,00,B=TULP|}\r\n"
    "{PC000;0250,0340,1,1,A,00,B=Tulipa Praestans|}\r\n"
    "{PC000;0250,0390,1,1,A,00,B=12/14|}\r\n"
    "{PC000;0250,0440,1,1,A,00,B=250|}\r\n"
    "{PC000;0050,0490,1,1,G,00,B=Kweker nr.|}\r\n"
    "{PC000;0050,0530,1,1,G,00,B=Naam.|}\r\n"
    "{PC000;0050,0570,1,1,G,00,B=Adres.|}\r\n"
    "{PC000;0050,0610,1,1,G,00,B=BKD reg. nr.|}\r\n"
    "{PC000;0250,0490,1,1,G,00,B=4711|}\r\n"
    "{PC000;0250,0530,1,1,G,00,B=Zo\xEB Bakker, J.|}\r\n"
    "{PC000;0250,0570,1,1,G,00,B=Dorpsstraat 1, Lisse|}\r\n"
    "{PC000;0250,0610,1,1,G,00,B=1234567|}\r\n"
    "{PC000;0100,0640,1,1,G,00,B=EG KWALITEIT/EG PLANTENPASPOORT,NL/BKD-/NAKT|}\r\n"
    "{XS;I,0001,0002C6001|}\r\n"
    "<xpml></page></xpml><xpml><end/></xpml>\r\n";

inline const QByteArray kEndOfLotLabel =
    "<xpml><page></xpml>{D0720,1000,0720|}\r\n"
    "<xpml></page></xpml><xpml><page></xpml>{C|}\r\n"
    "{PC000;0050,0030,1,2,A,00,B|}\r\n"
    "{RC000;EINDE PARTIJ|}\r\n"
    "{XS;I,0001,0002C6001|}\r\n"
    "<xpml></page></xpml><xpml><end/></xpml>\r\n";

// The short label with the typed text "HANDLABEL".
inline const QByteArray kShortLabel =
    "<xpml><page></xpml>{D0720,1000,0720|}\r\n"
    "<xpml></page></xpml><xpml><page></xpml>{C|}\r\n"
    "{PC000;0050,0030,1,1,A,00,B=---- DRAVIK  BLOEMBOLLENVEILING ----|}\r\n"
    "{PC000;0050,0160,3,3,A,00,B=HANDLABEL|}\r\n"
    "{XS;I,0001,0002C6001|}\r\n"
    "<xpml></page></xpml><xpml><end/></xpml>\r\n";

// The base text with each (from, to) pair replaced. Every from must occur exactly once;
// otherwise the result is a marker that no stream equals.
inline QByteArray edited(QByteArray text,
                         std::initializer_list<std::pair<QByteArray, QByteArray>> edits)
{
    for (const auto &[from, to] : edits) {
        if (text.count(from) != 1)
            return "edit does not apply: " + from;
        text.replace(from, to);
    }
    return text;
}
