#include "vynbonnenprinter.h"

#include "rawprinter.h"

#include <exception>

namespace {

// The job name the spooler lists for every label.
const QString kJobTitle = QStringLiteral("TEST");

} // namespace

TVynBonnenPrinter::TVynBonnenPrinter(QObject *parent)
    : QObject(parent)
{
}

bool TVynBonnenPrinter::PrintLabel(const QString &lotNumber, const QString &certificateNumber,
                                   const QString &cultivar, const QString &size,
                                   const QString &growerNumber, const QString &name,
                                   const QString &address, const QString &boxContent,
                                   const QString &crop, const QString &bkdNumber)
{
    try {
        const LabelValues values{lotNumber, certificateNumber, cultivar, size, growerNumber,
                                 name, address, boxContent, crop, bkdNumber};
        return printStream(ComposeLabel(m_layout, values));
    } catch (const std::exception &) {
        // Out of memory for an absurd text, or a throwing OnPrinterFound listener.
        return false;
    }
}

bool TVynBonnenPrinter::printStream(const QByteArray &stream)
{
    RawPrinter printer(m_printerName);
    m_printerFound = printer.open();
    Q_EMIT OnPrinterFound(this);
    if (!m_printerFound)
        return false;
    // A job the server refuses is a label that was not printed; the caller must hear of it.
    return printer.printJob(kJobTitle, stream);
}
