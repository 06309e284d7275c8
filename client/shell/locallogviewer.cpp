/*
 * ReadLocalLogLines decodes each local log file with Cp1252 and collects its non-empty lines. The
 * viewer shows them unwrapped and keeps its own copy, which saving and printing use instead of the
 * text field's contents. OpenLocalLog runs the viewer modally and discards any exception.
 */
#include "locallogviewer.h"

#include "cp1252.h"
#include "locallog.h"
#include "screentoolbar.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextEdit>

QStringList ReadLocalLogLines()
{
    QStringList lines;
    for (const QString &path : LocalLogFiles(LocalLogFolder())) {
        QFile file(path);
        // A file that cannot be opened is skipped.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = Cp1252::decode(file.readAll());
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
            // Splitting on LF and dropping a trailing CR accepts both line endings; blank lines,
            // including bare CR ones, are left out.
            const QString trimmed = line.endsWith(u'\r') ? line.chopped(1) : line;
            if (!trimmed.isEmpty())
                lines.append(trimmed);
        }
    }
    return lines;
}

TfrmLocalLog::TfrmLocalLog(QWidget *parent)
    : TfrmLocalLog(ReadLocalLogLines(), parent)
{
}

TfrmLocalLog::TfrmLocalLog(const QStringList &lines, QWidget *parent)
    : TTextWindow(QStringLiteral("LOGGING"), QStringLiteral("reLogging"), parent)
    , reLogging(textField())
    , m_lines(lines)
{
    setObjectName(QStringLiteral("frmLocalLog"));
    reLogging->setPlainText(lines.join(u'\n'));
    reLogging->setLineWrapMode(QTextEdit::NoWrap);
    toolbar()->addCommand(this, QStringLiteral("acSave"), QStringLiteral("OPSLAAN"),
                          {QKeySequence(Qt::ALT | Qt::Key_S)}, [this] { acSaveExecute(); });
    toolbar()->addCommand(this, QStringLiteral("acPrint"), QStringLiteral("AFDRUKKEN"),
                          {QKeySequence(Qt::ALT | Qt::Key_P)}, [this] { acPrintExecute(); });
    toolbar()->addCommand(this, QStringLiteral("acClose"), QStringLiteral("AFSLUITEN"),
                          {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
}

bool TfrmLocalLog::saveTo(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any old file intact; the result is commit's.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : m_lines)
        bytes += Cp1252::encode(line) + "\r\n";
    file.write(bytes);
    return file.commit();
}

bool TfrmLocalLog::printTo(QPrinter &printer) const
{
    printer.setDocName(QStringLiteral("LOGGING ") + QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")));
    QTextDocument document;
    document.setDefaultFont(reLogging->font());
    document.setPlainText(m_lines.join(u'\n'));
    // No print dialog is shown here; the printer is used as it was constructed.
    document.print(&printer);
    return true;
}

void TfrmLocalLog::acSaveExecute()
{
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Opslaan als"), QString(),
                                                          QStringLiteral("Text bestanden (*.txt)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty name, and nothing is saved.
    if (!fileName.isEmpty())
        saveTo(fileName);
}

void TfrmLocalLog::acPrintExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    printTo(printer);
}

void OpenLocalLog()
{
    try {
        TfrmLocalLog viewer;
        viewer.exec();
    } catch (...) {
    }
}
