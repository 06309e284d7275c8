/*
 * Loads one fixed layout into a TVynBonnenPrinter through its setters, which only store values, so
 * the printer must be configured this way before PrintLabel. Captions sit at x 50 and their values
 * at x 250, on rows stepping 50 from 290 to 440 and 40 from 490 to 610; all numbers are in 0.1 mm.
 */
#include "ticketprinter.h"

#include "vynbonnenprinter.h"

void ConfigureTicketPrinter(TVynBonnenPrinter &p)
{
    p.setPrinterType(TPrinterType::ptTecSx4);
    p.setPrinterName(QStringLiteral("TICKETPRINTER"));
    // 720 by 1000 in 0.1 mm is a label of 72 by 100 mm.
    p.setTicketWidth(720);
    p.setTicketHeight(1000);
    p.setBarcodeX(50);
    p.setBarcodeY(80);
    p.setBarcodeValue(3);
    p.setTitleX(50);
    p.setTitleY(30);
    p.setTitleText(QStringLiteral("---- DRAVIK  BLOEMBOLLENVEILING ----"));
    p.setPartijX(400);
    p.setPartijY(160);
    p.setCertificaatX(400);
    p.setCertificaatY(210);
    // Printed with a space and the certificate number after it, at CertificaatX.
    p.setCertificaatNrText(QStringLiteral("Cert.Nr."));
    p.setLabelGewasX(50);
    p.setLabelGewasY(290);
    p.setLabelGewasText(QStringLiteral("Gewas:"));
    p.setGewasX(250);
    p.setGewasY(290);
    p.setLabelCultivarX(50);
    p.setLabelCultivarY(340);
    p.setLabelCultivarText(QStringLiteral("Cultivar:"));
    p.setCultivarX(250);
    p.setCultivarY(340);
    p.setLabelMaatX(50);
    p.setLabelMaatY(390);
    p.setLabelMaatText(QStringLiteral("Maat:"));
    p.setMaatX(250);
    p.setMaatY(390);
    p.setLabelFustInhoudX(50);
    p.setLabelFustInhoudY(440);
    p.setLabelFustInhoudText(QStringLiteral("Inhoud:"));
    p.setFustInhoudX(250);
    p.setFustInhoudY(440);
    p.setStreepX(50);
    // Five units below the Inhoud row at 440, so the underscores fall under the last value above
    // the grower block.
    p.setStreepY(445);
    p.setStreepText(QStringLiteral("___________________________"));
    p.setLabelKwekerNrX(50);
    p.setLabelKwekerNrY(490);
    p.setLabelKwekerNrText(QStringLiteral("Kweker nr."));
    p.setKwekerX(250);
    p.setKwekerY(490);
    p.setLabelNaamX(50);
    p.setLabelNaamY(530);
    p.setLabelNaamText(QStringLiteral("Naam."));
    p.setNaamX(250);
    p.setNaamY(530);
    p.setLabelAdresX(50);
    p.setLabelAdresY(570);
    p.setLabelAdresText(QStringLiteral("Adres."));
    p.setAdresX(250);
    p.setAdresY(570);
    p.setLabeLBKDRegNrX(50);
    p.setLabelBKDRegNrY(610);
    p.setLabelBKDRegNrText(QStringLiteral("BKD reg. nr."));
    p.setBKDNrX(250);
    p.setBKDNrY(610);
    p.setLabelVasteTekstX(100);
    p.setLabelVasteTekstY(640);
    p.setLabelVasteTekstText(QStringLiteral("EG KWALITEIT/EG PLANTENPASPOORT,NL/BKD-/NAKT"));
}
