#pragma once

#include <QByteArray>
#include <QString>

// Layout of one box label in 0.1 mm units, with the fixed captions. Member names are those of
// the label printer component's properties.
struct BonnenLayout
{
    int BarcodeX = 0, BarcodeY = 0;
    int BarcodeValue = 0;  // barcode type code
    int TicketHeight = 0, TicketWidth = 0;
    int PartijX = 0, PartijY = 0;
    int CultivarX = 0, CultivarY = 0;
    int MaatX = 0, MaatY = 0;
    int KwekerX = 0, KwekerY = 0;
    int AdresX = 0, AdresY = 0;
    int CertificaatX = 0, CertificaatY = 0;
    int NaamX = 0, NaamY = 0;
    int TitleX = 0, TitleY = 0;
    int FustInhoudX = 0, FustInhoudY = 0;
    int LabelGewasX = 0, LabelGewasY = 0;
    QString LabelGewasText;
    int LabelCultivarX = 0, LabelCultivarY = 0;
    QString LabelCultivarText;
    int LabelMaatX = 0, LabelMaatY = 0;
    QString LabelMaatText;
    int LabelFustInhoudX = 0, LabelFustInhoudY = 0;
    QString LabelFustInhoudText;
    int LabelKwekerNrX = 0, LabelKwekerNrY = 0;
    QString LabelKwekerNrText;
    int LabelNaamX = 0, LabelNaamY = 0;
    QString LabelNaamText;
    int LabelAdresX = 0, LabelAdresY = 0;
    QString LabelAdresText;
    int LabeLBKDRegNrX = 0, LabelBKDRegNrY = 0;  // the X keeps its historic spelling
    QString LabelBKDRegNrText;
    int LabelVasteTekstX = 0, LabelVasteTekstY = 0;
    QString LabelVasteTekstText;
    int StreepX = 0, StreepY = 0;
    QString StreepText = QStringLiteral("___________________________");
    QString TitleText = QStringLiteral("---- DRAVIK  BLOEMBOLLENVEILING ----");
    QString CertificaatNrText;
    int BKDNrX = 0, BKDNrY = 0;
    int GewasX = 0, GewasY = 0;
};

// The ten values of one label, printed as given (no trimming, no escaping).
struct LabelValues
{
    QString lotNumber;
    QString certificateNumber;
    QString cultivar;
    QString size;
    QString growerNumber;
    QString name;
    QString address;
    QString boxContent;
    QString crop;
    QString bkdNumber;
};

enum class LabelKind {
    Short,     // title and one large text: manually typed labels
    EndOfLot,  // "EINDE PARTIJ"
    Full,
};

// Short when certificate number, cultivar and grower number are all empty; otherwise
// end-of-lot when the lot number is empty; otherwise full.
LabelKind ChooseLabelKind(const LabelValues &values);

// The lot number padded on the left with '0' to at least four characters.
QString BarcodeData(const QString &lotNumber);

// The complete TEC command stream of one label, texts in cp1252 (unmappable characters
// become '?'). Coordinates are written with at least four digits.
QByteArray ComposeLabel(const BonnenLayout &layout, const LabelValues &values);
