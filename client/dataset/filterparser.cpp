/*
 * Builds a FilterNodes tree by recursive descent: orExpr over andExpr over notExpr over predicate
 * over operand. As a result, and binds tighter than or, and not binds tighter than both. The
 * parser holds one lookahead token from the lexer. The first error is recorded in m_error and the
 * current token is forced to End so the loops stop. Field names are resolved to column indexes of
 * the given field list as they are read, and text literals compared with date-time or boolean
 * fields are converted at parse time.
 */
#include "filterparser.h"

#include "daynumbers.h"
#include "filterlexer.h"

#include <algorithm>
#include <optional>

using namespace FilterNodes;
using namespace FilterLexing;

namespace {

// Keywords are names compared without case, so AND, And and and are the same.
bool isKeyword(const Token &t, QLatin1StringView word)
{
    return t.kind == Tok::Name && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

class Parser
{
public:
    // Reads the first token at once, so m_tok always holds the token not yet consumed.
    Parser(QStringView text, const QList<FieldDef> &fields) : m_lexer(text), m_fields(fields) { advance(); }

    std::unique_ptr<Node> parse(QString *error)
    {
        // The whole filter must be a condition, and any token left after it, such as a second
        // field, is an error.
        std::unique_ptr<Node> root = condition(orExpr());
        if (m_error.isEmpty() && m_tok.kind != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(describe(m_tok)));
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return nullptr;
        }
        return root;
    }

private:
    void advance()
    {
        m_tok = m_lexer.next();
        if (m_tok.kind == Tok::Error)
            fail(m_tok.text);
    }

    // Positions are reported counting from 1. Only the first message is kept, so later failures
    // caused by it are not reported.
    void fail(const QString &message, qsizetype position = -1)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at position %2").arg(message).arg((position < 0 ? m_tok.position : position) + 1);
        m_tok.kind = Tok::End;
    }

    static QString describe(const Token &t)
    {
        switch (t.kind) {
        case Tok::Number: return QString::number(t.number);
        case Tok::Text: return QStringLiteral("'%1'").arg(t.text);
        case Tok::LParen: return QStringLiteral("(");
        case Tok::RParen: return QStringLiteral(")");
        default: return t.text;
        }
    }

    // Evaluation and clean-up recurse through the tree, so its depth is capped.
    static constexpr int kMaxDepth = 256;

    // Depth is one more than the deeper child. Beyond 256 the error is set but the node is still
    // returned, and parse then discards the tree.
    std::unique_ptr<Node> make(Kind kind, std::unique_ptr<Node> a = {}, std::unique_ptr<Node> b = {})
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->depth = 1 + std::max(a ? a->depth : 0, b ? b->depth : 0);
        n->a = std::move(a);
        n->b = std::move(b);
        if (n->depth > kMaxDepth)
            fail(QStringLiteral("filter is nested too deeply"));
        return n;
    }

    // A value used where a condition is needed: only a boolean field stands alone.
    std::unique_ptr<Node> condition(std::unique_ptr<Node> n)
    {
        // A null node passes through because its error is already set. For example, "a and active"
        // wraps the Boolean field active in Truth, while a String field in that place fails.
        if (!n || n->isBoolean())
            return n;
        if (n->kind == Kind::Field && n->type == FieldType::Boolean)
            return make(Kind::Truth, std::move(n));
        fail(QStringLiteral("a condition was expected"));
        return nullptr;
    }

    std::unique_ptr<Node> orExpr()
    {
        // Left-associative, so "a or b or c" becomes Or(Or(a, b), c).
        auto left = andExpr();
        while (m_error.isEmpty() && isKeyword(m_tok, QLatin1StringView("or"))) {
            advance();
            auto right = andExpr();
            left = make(Kind::Or, condition(std::move(left)), condition(std::move(right)));
        }
        return left;
    }

    std::unique_ptr<Node> andExpr()
    {
        auto left = notExpr();
        while (m_error.isEmpty() && isKeyword(m_tok, QLatin1StringView("and"))) {
            advance();
            auto right = notExpr();
            left = make(Kind::And, condition(std::move(left)), condition(std::move(right)));
        }
        return left;
    }

    std::unique_ptr<Node> notExpr()
    {
        if (isKeyword(m_tok, QLatin1StringView("not"))) {
            // m_nesting bounds the recursion itself, because a long run of "not" would recurse
            // before make could check the depth.
            if (++m_nesting > kMaxDepth) {
                fail(QStringLiteral("filter is nested too deeply"));
                return nullptr;
            }
            advance();
            auto inner = condition(notExpr());
            --m_nesting;
            return make(Kind::Not, std::move(inner));
        }
        return predicate();
    }

    std::unique_ptr<Node> predicate()
    {
        auto left = operand();
        if (!m_error.isEmpty())
            return nullptr;
        // A "-" token here is a sign, not a comparison, so it is left for operand.
        if (m_tok.kind == Tok::Op && m_tok.text != QStringLiteral("-")) {
            const Op op = opOf(m_tok.text);
            advance();
            auto right = operand();
            return comparison(op, std::move(left), std::move(right));
        }
        bool negate = false;
        // Between the value and like only not is accepted, so "x not = 1" fails.
        if (isKeyword(m_tok, QLatin1StringView("not"))) {
            negate = true;
            advance();
            if (!isKeyword(m_tok, QLatin1StringView("like"))) {
                fail(QStringLiteral("'like' expected after 'not'"));
                return nullptr;
            }
        }
        if (isKeyword(m_tok, QLatin1StringView("like"))) {
            advance();
            return like(std::move(left), operand(), negate);
        }
        if (isKeyword(m_tok, QLatin1StringView("is"))) {
            advance();
            auto n = make(Kind::IsNull, std::move(left));
            if (isKeyword(m_tok, QLatin1StringView("not"))) {
                n->negate = true;
                advance();
            }
            if (!isKeyword(m_tok, QLatin1StringView("null")))
                fail(QStringLiteral("'null' expected"));
            advance();
            // Only a bare field may be tested, so "Upper(name) is null" is rejected.
            if (n->a && n->a->kind != Kind::Field)
                fail(QStringLiteral("'is null' needs a field"));
            return n;
        }
        return left;
    }

    static Op opOf(const QString &text)
    {
        if (text == QStringLiteral("<>")) return Op::Ne;
        if (text == QStringLiteral("<")) return Op::Lt;
        if (text == QStringLiteral(">")) return Op::Gt;
        if (text == QStringLiteral("<=")) return Op::Le;
        if (text == QStringLiteral(">=")) return Op::Ge;
        return Op::Eq;
    }

    std::unique_ptr<Node> operand()
    {
        if (!m_error.isEmpty())
            return nullptr;
        const Token t = m_tok;
        switch (t.kind) {
        case Tok::Number: {
            advance();
            auto n = make(Kind::Literal);
            n->number = t.number;
            return n;
        }
        case Tok::Op:
            // Minus only negates a number written right after it: "-2.5" gives the literal -2.5,
            // while "-x" fails.
            if (t.text == QStringLiteral("-")) {
                advance();
                if (m_tok.kind != Tok::Number) {
                    fail(QStringLiteral("number expected after '-'"));
                    return nullptr;
                }
                auto n = operand();
                n->number = -n->number;
                return n;
            }
            break;
        case Tok::Text: {
            advance();
            auto n = make(Kind::Literal);
            n->isText = true;
            n->text = t.text;
            return n;
        }
        case Tok::LParen: {
            if (++m_nesting > kMaxDepth) {
                fail(QStringLiteral("filter is nested too deeply"));
                return nullptr;
            }
            advance();
            // A parenthesised expression may be a value or a condition; the caller decides which
            // one is allowed.
            auto inner = orExpr();
            --m_nesting;
            if (m_tok.kind != Tok::RParen) {
                fail(QStringLiteral("')' expected"));
                return nullptr;
            }
            advance();
            return inner;
        }
        case Tok::Name:
            return named(t);
        default:
            break;
        }
        fail(t.kind == Tok::End ? QStringLiteral("unexpected end of filter")
                                : QStringLiteral("unexpected '%1'").arg(describe(t)));
        return nullptr;
    }

    std::unique_ptr<Node> named(const Token &t)
    {
        advance();
        // true and false become the numbers 1 and 0, matching how booleans are stored.
        if (t.text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0
            || t.text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) {
            auto n = make(Kind::Literal);
            n->number = t.text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            return n;
        }
        const bool upper = t.text.compare(QLatin1StringView("upper"), Qt::CaseInsensitive) == 0;
        const bool lower = t.text.compare(QLatin1StringView("lower"), Qt::CaseInsensitive) == 0;
        // Without a following "(", a name such as Upper is looked up as a field.
        if ((upper || lower) && m_tok.kind == Tok::LParen) {
            if (++m_nesting > kMaxDepth) {
                fail(QStringLiteral("filter is nested too deeply"));
                return nullptr;
            }
            advance();
            auto arg = operand();
            --m_nesting;
            if (m_error.isEmpty() && m_tok.kind != Tok::RParen)
                fail(QStringLiteral("')' expected"));
            advance();
            if (!m_error.isEmpty())
                return nullptr;
            if (arg->isBoolean()) {
                fail(QStringLiteral("%1() needs a value").arg(t.text));
                return nullptr;
            }
            // On a literal the conversion is done now and no node is added, so Upper('abc')
            // becomes the literal 'ABC'. Only Upper can wrap a field.
            if (arg->kind == Kind::Literal) {
                arg->text = upper ? upperChars(arg->text) : arg->text.toLower();
                return arg;
            }
            if (lower) {
                fail(QStringLiteral("Lower() is only for texts written in the filter"));
                return nullptr;
            }
            return make(Kind::Upper, std::move(arg));
        }
        // Field names match without case, and the first match wins. Its index ties the node to
        // this field list's order. The error points at the name, not at the token after it.
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name.compare(t.text, Qt::CaseInsensitive) == 0) {
                auto n = make(Kind::Field);
                n->field = i;
                n->type = m_fields[i].type;
                return n;
            }
        }
        fail(QStringLiteral("field '%1' not found").arg(t.text), t.position);
        return nullptr;
    }

    // Looks through Upper wrappers so that Upper(field) still gives the field its type.
    static const Node *fieldOf(const Node *n)
    {
        while (n && n->kind == Kind::Upper)
            n = n->a.get();
        return n && n->kind == Kind::Field ? n : nullptr;
    }

    // A text literal compared with a date-time or boolean field takes that field's meaning.
    bool coerce(const Node *other, Node *literal)
    {
        if (!literal || literal->kind != Kind::Literal || !literal->isText)
            return true;
        const Node *field = fieldOf(other);
        if (!field)
            return true;
        // A date with no ':' means the whole day. Its day number is compared with the floor of
        // each date-time, so 45000 matches 45000.75.
        if (field->type == FieldType::DateTime) {
            const std::optional<double> day = DayNumbers::parse(literal->text);
            if (!day) {
                fail(QStringLiteral("'%1' is not a date").arg(literal->text));
                return false;
            }
            // A date without a time means that whole day.
            literal->wholeDay = !literal->text.contains(u':');
            literal->isText = false;
            literal->number = *day;
        } else if (field->type == FieldType::Boolean) {
            // Accepts true and false in any case, and 1 and 0, ignoring surrounding spaces;
            // anything else is an error.
            const QString t = literal->text.trimmed();
            if (t.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1"))
                literal->number = 1;
            else if (t.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("0"))
                literal->number = 0;
            else {
                fail(QStringLiteral("'%1' is not a boolean").arg(literal->text));
                return false;
            }
            literal->isText = false;
        }
        return true;
    }

    std::unique_ptr<Node> comparison(Op op, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        if (!m_error.isEmpty())
            return nullptr;
        if (left->isBoolean() || right->isBoolean()) {
            fail(QStringLiteral("a value was expected"));
            return nullptr;
        }
        // Each side is converted against the other, so the literal may be on either side, as in
        // '1' = active.
        if (!coerce(left.get(), right.get()) || !coerce(right.get(), left.get()))
            return nullptr;
        // wholeDay is read from the converted literal and moved to the Compare node, the only
        // place the evaluator looks at it.
        const bool wholeDay = left->wholeDay || right->wholeDay;
        auto n = make(Kind::Compare, std::move(left), std::move(right));
        n->op = op;
        n->wholeDay = wholeDay;
        return n;
    }

    std::unique_ptr<Node> like(std::unique_ptr<Node> subject, std::unique_ptr<Node> pattern, bool negate)
    {
        if (!m_error.isEmpty())
            return nullptr;
        if (subject->isBoolean() || pattern->isBoolean()) {
            fail(QStringLiteral("a value was expected"));
            return nullptr;
        }
        // A literal pattern is split now. A number literal is printed with QString::number's
        // default formatting, so 1.5 becomes "1.5". Literal patterns are not capitalised unless
        // written inside Upper().
        auto n = make(Kind::Like, std::move(subject), std::move(pattern));
        n->negate = negate;
        if (n->b->kind == Kind::Literal) {
            n->literalPattern = true;
            n->pattern = splitPattern(n->b->isText ? QStringView(n->b->text) : QStringView());
            if (!n->b->isText)
                n->pattern = splitPattern(QString::number(n->b->number));
        }
        return n;
    }

    Lexer m_lexer;
    const QList<FieldDef> &m_fields;
    Token m_tok;
    QString m_error;
    int m_nesting = 0;
};

} // namespace

std::unique_ptr<Node> ParseFilter(QStringView text, const QList<FieldDef> &fields, QString *error)
{
    // compile checks for empty text itself, so this error only reaches other callers.
    if (text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("empty filter");
        return nullptr;
    }
    Parser parser(text, fields);
    return parser.parse(error);
}
