#pragma once

#include <QString>
#include <QStringView>

// Splits a filter text into tokens: names (or [bracketed names]), numbers, 'texts' with
// doubled quotes, parentheses and the comparison operators.
namespace FilterLexing {

enum class Tok { End, Name, Number, Text, LParen, RParen, Op, Error };

struct Token {
    Tok kind = Tok::End;
    QString text;   // name, text literal, operator, or the error
    double number = 0;
    qsizetype position = 0;
};

class Lexer
{
public:
    explicit Lexer(QStringView text) : m_text(text) {}
    Token next();

private:
    Token name(Token t);
    Token bracketName(Token t);
    Token number(Token t);
    Token quoted(Token t);

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace FilterLexing
