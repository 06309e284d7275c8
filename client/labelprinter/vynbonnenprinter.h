/*
 * Declares the box label printer object that a screen configures through properties and then calls
 * once per label. Every layout getter and setter maps straight onto one member of the held
 * BonnenLayout; PrintLabel packs its ten strings into LabelValues, composes the stream from the
 * current layout, and printStream opens the queue named PrinterName, emits OnPrinterFound and
 * spools the job. Because the layout is read at each call, a changed setter takes effect from the
 * next PrintLabel on.
 */
#pragma once

#include "labelstream.h"

#include <QObject>
#include <QString>

// Only one printer type exists; PrintLabel and printStream do not read it, and the stream is
// composed in one command language.
enum class TPrinterType {
    ptTecSx4,  // TEC SX4 thermal printer command language
};

// The box label printer: holds the label layout and prints one label per PrintLabel call as
// one raw job titled "TEST" on the CUPS queue PrinterName. Setters only store their value.
class TVynBonnenPrinter : public QObject
{
    Q_OBJECT
public:
    // The layout starts from BonnenLayout's defaults: zero positions and empty captions except
    // TitleText and StreepText.
    explicit TVynBonnenPrinter(QObject *parent = nullptr);

    TPrinterType PrinterType() const { return m_printerType; }
    void setPrinterType(TPrinterType v) { m_printerType = v; }
    QString PrinterName() const { return m_printerName; }
    // Stored only; the name is checked when printStream opens the queue, where an empty or
    // otherwise invalid name makes PrintLabel return false.
    void setPrinterName(const QString &v) { m_printerName = v; }

    // Layout properties (see BonnenLayout), positions in 0.1 mm.
    int BarcodeX() const { return m_layout.BarcodeX; }
    // Position of the barcode, printed only on full labels; its data is the lot number padded with
    // '0' to four characters.
    void setBarcodeX(int v) { m_layout.BarcodeX = v; }
    int BarcodeY() const { return m_layout.BarcodeY; }
    void setBarcodeY(int v) { m_layout.BarcodeY = v; }
    int BarcodeValue() const { return m_layout.BarcodeValue; }
    // Written unpadded into the barcode command, unlike the positions.
    void setBarcodeValue(int v) { m_layout.BarcodeValue = v; }
    int TicketHeight() const { return m_layout.TicketHeight; }
    // Height and width of the label; the width is written twice in the label-size command, the
    // height once.
    void setTicketHeight(int v) { m_layout.TicketHeight = v; }
    int TicketWidth() const { return m_layout.TicketWidth; }
    void setTicketWidth(int v) { m_layout.TicketWidth = v; }
    // Used only on full labels; a short label takes PartijY but LabelGewasX for its large lot
    // number.
    int PartijX() const { return m_layout.PartijX; }
    void setPartijX(int v) { m_layout.PartijX = v; }
    int PartijY() const { return m_layout.PartijY; }
    void setPartijY(int v) { m_layout.PartijY = v; }
    int CultivarX() const { return m_layout.CultivarX; }
    void setCultivarX(int v) { m_layout.CultivarX = v; }
    int CultivarY() const { return m_layout.CultivarY; }
    void setCultivarY(int v) { m_layout.CultivarY = v; }
    int MaatX() const { return m_layout.MaatX; }
    void setMaatX(int v) { m_layout.MaatX = v; }
    int MaatY() const { return m_layout.MaatY; }
    void setMaatY(int v) { m_layout.MaatY = v; }
    int KwekerX() const { return m_layout.KwekerX; }
    void setKwekerX(int v) { m_layout.KwekerX = v; }
    int KwekerY() const { return m_layout.KwekerY; }
    void setKwekerY(int v) { m_layout.KwekerY = v; }
    int AdresX() const { return m_layout.AdresX; }
    void setAdresX(int v) { m_layout.AdresX = v; }
    int AdresY() const { return m_layout.AdresY; }
    void setAdresY(int v) { m_layout.AdresY = v; }
    int CertificaatX() const { return m_layout.CertificaatX; }
    void setCertificaatX(int v) { m_layout.CertificaatX = v; }
    int CertificaatY() const { return m_layout.CertificaatY; }
    void setCertificaatY(int v) { m_layout.CertificaatY = v; }
    int NaamX() const { return m_layout.NaamX; }
    void setNaamX(int v) { m_layout.NaamX = v; }
    int NaamY() const { return m_layout.NaamY; }
    void setNaamY(int v) { m_layout.NaamY = v; }
    int TitleX() const { return m_layout.TitleX; }
    // The title position is used by every kind: full and short labels print TitleText there, an
    // end-of-lot label prints its own text there instead.
    void setTitleX(int v) { m_layout.TitleX = v; }
    int TitleY() const { return m_layout.TitleY; }
    void setTitleY(int v) { m_layout.TitleY = v; }
    int FustInhoudX() const { return m_layout.FustInhoudX; }
    void setFustInhoudX(int v) { m_layout.FustInhoudX = v; }
    int FustInhoudY() const { return m_layout.FustInhoudY; }
    void setFustInhoudY(int v) { m_layout.FustInhoudY = v; }
    int LabelGewasX() const { return m_layout.LabelGewasX; }
    // Also the left edge of a short label's lot number.
    void setLabelGewasX(int v) { m_layout.LabelGewasX = v; }
    int LabelGewasY() const { return m_layout.LabelGewasY; }
    void setLabelGewasY(int v) { m_layout.LabelGewasY = v; }
    QString LabelGewasText() const { return m_layout.LabelGewasText; }
    void setLabelGewasText(const QString &v) { m_layout.LabelGewasText = v; }
    int LabelCultivarX() const { return m_layout.LabelCultivarX; }
    void setLabelCultivarX(int v) { m_layout.LabelCultivarX = v; }
    int LabelCultivarY() const { return m_layout.LabelCultivarY; }
    void setLabelCultivarY(int v) { m_layout.LabelCultivarY = v; }
    QString LabelCultivarText() const { return m_layout.LabelCultivarText; }
    void setLabelCultivarText(const QString &v) { m_layout.LabelCultivarText = v; }
    int LabelMaatX() const { return m_layout.LabelMaatX; }
    void setLabelMaatX(int v) { m_layout.LabelMaatX = v; }
    int LabelMaatY() const { return m_layout.LabelMaatY; }
    void setLabelMaatY(int v) { m_layout.LabelMaatY = v; }
    QString LabelMaatText() const { return m_layout.LabelMaatText; }
    void setLabelMaatText(const QString &v) { m_layout.LabelMaatText = v; }
    int LabelFustInhoudX() const { return m_layout.LabelFustInhoudX; }
    void setLabelFustInhoudX(int v) { m_layout.LabelFustInhoudX = v; }
    int LabelFustInhoudY() const { return m_layout.LabelFustInhoudY; }
    void setLabelFustInhoudY(int v) { m_layout.LabelFustInhoudY = v; }
    QString LabelFustInhoudText() const { return m_layout.LabelFustInhoudText; }
    void setLabelFustInhoudText(const QString &v) { m_layout.LabelFustInhoudText = v; }
    int LabelKwekerNrX() const { return m_layout.LabelKwekerNrX; }
    // This caption, the name, address and registration captions, their values and the fixed text
    // below are printed with kNormalG rather than kNormalA.
    void setLabelKwekerNrX(int v) { m_layout.LabelKwekerNrX = v; }
    int LabelKwekerNrY() const { return m_layout.LabelKwekerNrY; }
    void setLabelKwekerNrY(int v) { m_layout.LabelKwekerNrY = v; }
    QString LabelKwekerNrText() const { return m_layout.LabelKwekerNrText; }
    void setLabelKwekerNrText(const QString &v) { m_layout.LabelKwekerNrText = v; }
    int LabelNaamX() const { return m_layout.LabelNaamX; }
    void setLabelNaamX(int v) { m_layout.LabelNaamX = v; }
    int LabelNaamY() const { return m_layout.LabelNaamY; }
    void setLabelNaamY(int v) { m_layout.LabelNaamY = v; }
    QString LabelNaamText() const { return m_layout.LabelNaamText; }
    void setLabelNaamText(const QString &v) { m_layout.LabelNaamText = v; }
    int LabelAdresX() const { return m_layout.LabelAdresX; }
    void setLabelAdresX(int v) { m_layout.LabelAdresX = v; }
    int LabelAdresY() const { return m_layout.LabelAdresY; }
    void setLabelAdresY(int v) { m_layout.LabelAdresY = v; }
    QString LabelAdresText() const { return m_layout.LabelAdresText; }
    void setLabelAdresText(const QString &v) { m_layout.LabelAdresText = v; }
    int LabeLBKDRegNrX() const { return m_layout.LabeLBKDRegNrX; }
    // Spelled LabeL, unlike its Y setter; callers must use this exact name.
    void setLabeLBKDRegNrX(int v) { m_layout.LabeLBKDRegNrX = v; }
    int LabelBKDRegNrY() const { return m_layout.LabelBKDRegNrY; }
    void setLabelBKDRegNrY(int v) { m_layout.LabelBKDRegNrY = v; }
    QString LabelBKDRegNrText() const { return m_layout.LabelBKDRegNrText; }
    void setLabelBKDRegNrText(const QString &v) { m_layout.LabelBKDRegNrText = v; }
    int LabelVasteTekstX() const { return m_layout.LabelVasteTekstX; }
    void setLabelVasteTekstX(int v) { m_layout.LabelVasteTekstX = v; }
    int LabelVasteTekstY() const { return m_layout.LabelVasteTekstY; }
    void setLabelVasteTekstY(int v) { m_layout.LabelVasteTekstY = v; }
    QString LabelVasteTekstText() const { return m_layout.LabelVasteTekstText; }
    void setLabelVasteTekstText(const QString &v) { m_layout.LabelVasteTekstText = v; }
    int StreepX() const { return m_layout.StreepX; }
    void setStreepX(int v) { m_layout.StreepX = v; }
    int StreepY() const { return m_layout.StreepY; }
    void setStreepY(int v) { m_layout.StreepY = v; }
    QString StreepText() const { return m_layout.StreepText; }
    // Defaults to a row of underscores; printed at StreepX, StreepY like any other text.
    void setStreepText(const QString &v) { m_layout.StreepText = v; }
    QString TitleText() const { return m_layout.TitleText; }
    void setTitleText(const QString &v) { m_layout.TitleText = v; }
    QString CertificaatNrText() const { return m_layout.CertificaatNrText; }
    // Printed before the certificate number with one space between, e.g. "Cert.Nr." and "123" give
    // "Cert.Nr. 123".
    void setCertificaatNrText(const QString &v) { m_layout.CertificaatNrText = v; }
    int BKDNrX() const { return m_layout.BKDNrX; }
    void setBKDNrX(int v) { m_layout.BKDNrX = v; }
    int BKDNrY() const { return m_layout.BKDNrY; }
    void setBKDNrY(int v) { m_layout.BKDNrY = v; }
    int GewasX() const { return m_layout.GewasX; }
    // Position of the crop value beside the Gewas caption; like all value positions it is used
    // only on full labels.
    void setGewasX(int v) { m_layout.GewasX = v; }
    int GewasY() const { return m_layout.GewasY; }
    void setGewasY(int v) { m_layout.GewasY = v; }

    // A reference into this object; it reflects later setter calls and lives as long as the
    // printer.
    const BonnenLayout &Layout() const { return m_layout; }

    // Whether the last attempt to open the printer succeeded.
    bool PrinterFound() const { return m_printerFound; }

    // Prints one label; which kind follows from which values are empty (ChooseLabelKind).
    // False when the printer could not be opened, or composing or spooling failed.
    bool PrintLabel(const QString &lotNumber, const QString &certificateNumber,
                    const QString &cultivar, const QString &size, const QString &growerNumber,
                    const QString &name, const QString &address, const QString &boxContent,
                    const QString &crop, const QString &bkdNumber);

Q_SIGNALS:
    // After every attempt to open the printer; PrinterFound() tells the outcome.
    void OnPrinterFound(TVynBonnenPrinter *sender);

private:
    // Opens a new connection on each call and lets it close when the RawPrinter goes out of scope;
    // the signal is emitted whether or not the open succeeds, before any job is sent.
    bool printStream(const QByteArray &stream);

    TPrinterType m_printerType = TPrinterType::ptTecSx4;
    // Copied into each RawPrinter, which converts it to UTF-8 for libcups.
    QString m_printerName;
    // Owned by value; ComposeLabel receives it by const reference for each label.
    BonnenLayout m_layout;
    // False until the first print attempt; each open attempt overwrites it, so a refused job after
    // a successful open still leaves it true.
    bool m_printerFound = false;
};
