/*
 * Turns filter text into tokens on demand. next skips white space, records the start position used
 * in error messages, and dispatches on the first character to a helper that consumes the token and
 * advances m_pos. Errors come back as Error tokens carrying a message, not as exceptions.
 */
#include "filterlexer.h"

namespace FilterLexing {

Token Lexer::next()
{
    while (m_pos < m_text.size() && m_text[m_pos].isSpace())
        ++m_pos;
    Token t;
    t.position = m_pos;
    if (m_pos >= m_text.size())
        return t;
    const QChar c = m_text[m_pos];
    if (c.isLetter() || c == u'_')
        return name(t);
    // A leading dot counts as a number only before a digit, so ".5" is a number.
    if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit()))
        return number(t);
    switch (c.unicode()) {
    case u'\'': return quoted(t);
    case u'[': return bracketName(t);
    case u'(': ++m_pos; t.kind = Tok::LParen; return t;
    case u')': ++m_pos; t.kind = Tok::RParen; return t;
    case u'=': ++m_pos; t.kind = Tok::Op; t.text = QStringLiteral("="); return t;
    case u'-': ++m_pos; t.kind = Tok::Op; t.text = QStringLiteral("-"); return t;
    case u'<':
    case u'>':
    case u'!': {
        QString op(c);
        ++m_pos;
        // Takes a second character for <=, >=, != and <>. A lone "!" falls through to the error
        // below, and "!=" is stored as "<>" so the parser sees one spelling.
        if (m_pos < m_text.size() && (m_text[m_pos] == u'=' || (c == u'<' && m_text[m_pos] == u'>'))) {
            op += m_text[m_pos];
            ++m_pos;
        }
        if (op == QStringLiteral("!"))
            break;
        t.kind = Tok::Op;
        t.text = op == QStringLiteral("!=") ? QStringLiteral("<>") : op;
        return t;
    }
    default: break;
    }
    t.kind = Tok::Error;
    t.text = QStringLiteral("unexpected character '%1'").arg(c);
    return t;
}

Token Lexer::name(Token t)
{
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
        ++m_pos;
    t.kind = Tok::Name;
    t.text = m_text.mid(start, m_pos - start).toString();
    return t;
}

Token Lexer::bracketName(Token t)
{
    // Everything up to the first ']' is the name, spaces included, with no escape for ']' itself.
    const qsizetype close = m_text.indexOf(u']', m_pos);
    if (close < 0) {
        t.kind = Tok::Error;
        t.text = QStringLiteral("missing ']'");
        return t;
    }
    t.kind = Tok::Name;
    t.text = m_text.mid(m_pos + 1, close - m_pos - 1).toString();
    m_pos = close + 1;
    return t;
}

Token Lexer::number(Token t)
{
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
        ++m_pos;
    bool ok = false;
    t.number = m_text.mid(start, m_pos - start).toDouble(&ok);
    if (!ok || (m_pos < m_text.size() && (m_text[m_pos].isLetter() || m_text[m_pos] == u'_'))) {
        t.kind = Tok::Error;
        t.text = QStringLiteral("bad number");
        return t;
    }
    t.kind = Tok::Number;
    return t;
}

Token Lexer::quoted(Token t)
{
    ++m_pos;
    QString value;
    while (m_pos < m_text.size()) {
        const QChar c = m_text[m_pos++];
        if (c != u'\'') {
            value += c;
            continue;
        }
        // A doubled quote inside the text stands for one quote, so 'it''s' gives it's.
        if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
            value += c;
            ++m_pos;
            continue;
        }
        t.kind = Tok::Text;
        t.text = value;
        return t;
    }
    t.kind = Tok::Error;
    t.text = QStringLiteral("unterminated text");
    return t;
}

} // namespace FilterLexing
