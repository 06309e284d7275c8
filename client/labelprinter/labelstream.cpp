/*
 * Composes the complete printer command stream of one box label as bytes. ComposeLabel picks the
 * label kind with ChooseLabelKind, then a StreamWriter appends CR LF terminated command lines to
 * one buffer in a fixed order: header, the body of that kind, footer. Each position goes through
 * number4 and each text through Cp1252::encode, so layout and values arrive as given. The helpers
 * in the anonymous namespace serve only ComposeLabel.
 */
#include "labelstream.h"

#include "cp1252.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Magnification and font arguments for text(); kLargeA is given only to the lot number, kNormalG
// to the grower block and the fixed text at the bottom.
constexpr char kNormalA[] = "1,1,A";
constexpr char kLargeA[] = "3,3,A";
constexpr char kNormalG[] = "1,1,G";

// The printer takes every coordinate and size with at least four digits ("%.4d").
QByteArray number4(int value)
{
    // Sixteen bytes hold any int with its sign; snprintf returns the written length, so the
    // terminator is not copied. Example: 50 gives "0050", 12345 stays "12345".
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%.4d", value);
    return QByteArray(digits, length);
}

class StreamWriter
{
public:
    explicit StreamWriter(QByteArray &out) : m_out(out) {}

    // One command line: the parts, then CR LF.
    void line(std::initializer_list<QByteArrayView> parts)
    {
        for (QByteArrayView part : parts)
            m_out += part;
        m_out += "\r\n";
    }

    // Text field 000 at x, y with magnification and font m, rotation 00, black characters.
    void text(int x, int y, const char *m, QStringView text)
    {
        // Example: text(50, 30, kNormalA, t) writes "{PC000;0050,0030,1,1,A,00,B=" followed by t
        // in cp1252 and "|}".
        line({"{PC000;", number4(x), ",", number4(y), ",", m, ",00,B=", Cp1252::encode(text), "|}"});
    }

    // The label-size command takes TicketWidth in its first and third positions and TicketHeight
    // in the second.
    void header(const BonnenLayout &l)
    {
        // Label size: pitch, print width, print length.
        line({"<xpml><page></xpml>{D", number4(l.TicketWidth), ",", number4(l.TicketHeight), ",",
              number4(l.TicketWidth), "|}"});
        line({"<xpml></page></xpml><xpml><page></xpml>{C|}"});
    }

    void footer()
    {
        line({"{XS;I,0001,0002C6001|}"});
        line({"<xpml></page></xpml><xpml><end/></xpml>"});
    }

    // Barcode 01: type, check digit 1, bar and space widths, rotation 0, height 15 mm.
    void barcode(const BonnenLayout &l, QStringView data)
    {
        // BarcodeValue goes through QByteArray::number, not number4, so 3 is written as "3".
        line({"{XB01;", number4(l.BarcodeX), ",", number4(l.BarcodeY), ",",
              QByteArray::number(l.BarcodeValue), ",1,02,02,06,06,02,0,0150=",
              Cp1252::encode(data), "|}"});
    }

    // Text field 000 defined without data at the title, double height, then its data.
    void endOfLot(const BonnenLayout &l)
    {
        // No title is printed on this kind; the end-of-lot field sits at the title's position
        // instead.
        line({"{PC000;", number4(l.TitleX), ",", number4(l.TitleY), ",1,2,A,00,B|}"});
        line({"{RC000;EINDE PARTIJ|}"});
    }

private:
    QByteArray &m_out;
};

// Barcode first, then each caption from the layout and each value from v; the printer receives the
// commands in this order.
void fullLabel(StreamWriter &w, const BonnenLayout &l, const LabelValues &v)
{
    w.barcode(l, BarcodeData(v.lotNumber));
    w.text(l.TitleX, l.TitleY, kNormalA, l.TitleText);
    w.text(l.PartijX, l.PartijY, kLargeA, v.lotNumber);
    // Caption and number joined by one space, e.g. "Cert.Nr. 123".
    w.text(l.CertificaatX, l.CertificaatY, kNormalA, l.CertificaatNrText + u' ' + v.certificateNumber);
    w.text(l.LabelGewasX, l.LabelGewasY, kNormalA, l.LabelGewasText);
    w.text(l.LabelCultivarX, l.LabelCultivarY, kNormalA, l.LabelCultivarText);
    w.text(l.LabelMaatX, l.LabelMaatY, kNormalA, l.LabelMaatText);
    w.text(l.LabelFustInhoudX, l.LabelFustInhoudY, kNormalA, l.LabelFustInhoudText);
    w.text(l.StreepX, l.StreepY, kNormalA, l.StreepText);
    w.text(l.GewasX, l.GewasY, kNormalA, v.crop);
    w.text(l.CultivarX, l.CultivarY, kNormalA, v.cultivar);
    w.text(l.MaatX, l.MaatY, kNormalA, v.size);
    w.text(l.FustInhoudX, l.FustInhoudY, kNormalA, v.boxContent);
    w.text(l.LabelKwekerNrX, l.LabelKwekerNrY, kNormalG, l.LabelKwekerNrText);
    w.text(l.LabelNaamX, l.LabelNaamY, kNormalG, l.LabelNaamText);
    w.text(l.LabelAdresX, l.LabelAdresY, kNormalG, l.LabelAdresText);
    w.text(l.LabeLBKDRegNrX, l.LabelBKDRegNrY, kNormalG, l.LabelBKDRegNrText);
    w.text(l.KwekerX, l.KwekerY, kNormalG, v.growerNumber);
    w.text(l.NaamX, l.NaamY, kNormalG, v.name);
    w.text(l.AdresX, l.AdresY, kNormalG, v.address);
    w.text(l.BKDNrX, l.BKDNrY, kNormalG, v.bkdNumber);
    w.text(l.LabelVasteTekstX, l.LabelVasteTekstY, kNormalG, l.LabelVasteTekstText);
}

} // namespace

LabelKind ChooseLabelKind(const LabelValues &values)
{
    // Short is tested first, so a label with all three empty is short even when its lot number is
    // empty too.
    if (values.certificateNumber.isEmpty() && values.cultivar.isEmpty()
        && values.growerNumber.isEmpty())
        return LabelKind::Short;
    if (values.lotNumber.isEmpty())
        return LabelKind::EndOfLot;
    return LabelKind::Full;
}

QString BarcodeData(const QString &lotNumber)
{
    // Example: "7" becomes "0007", an empty lot number "0000", and "12345" is kept as it is.
    if (lotNumber.size() >= 4)
        return lotNumber;
    return QString(4 - lotNumber.size(), u'0') + lotNumber;
}

QByteArray ComposeLabel(const BonnenLayout &layout, const LabelValues &values)
{
    QByteArray out;
    out.reserve(1024);
    StreamWriter w(out);
    w.header(layout);
    // Each kind adds only its body; header and footer surround every label.
    switch (ChooseLabelKind(values)) {
    case LabelKind::Short:
        w.text(layout.TitleX, layout.TitleY, kNormalA, layout.TitleText);
        // Left edge of the captions, level with a full label's lot number.
        w.text(layout.LabelGewasX, layout.PartijY, kLargeA, values.lotNumber);
        break;
    case LabelKind::EndOfLot:
        w.endOfLot(layout);
        break;
    case LabelKind::Full:
        fullLabel(w, layout, values);
        break;
    }
    w.footer();
    return out;
}
