/*
 * Evaluates a compiled filter tree against one row of a column store at a time. compile hands the
 * text to ParseFilter with the store's fields and keeps the resulting tree and the store. matches
 * then builds a short-lived Evaluator for a row slot, which walks the tree recursively and reads
 * field values straight from the store as views or numbers. Texts are compared code unit by code
 * unit and folded to capitals only under Upper(). Like patterns are matched by likeMatch, which
 * scans for the pattern's pieces.
 */
#include "filterexpression.h"

#include "filternode.h"
#include "filterparser.h"

#include <cmath>

using namespace FilterNodes;

namespace FilterNodes {

// Pieces keep their order, and empty ones from doubled or edge "%" are dropped. For example,
// "%ab%%c" gives the pieces ab and c, with openStart true and openEnd false.
LikePattern splitPattern(QStringView pattern)
{
    LikePattern p;
    p.openStart = pattern.startsWith(u'%');
    p.openEnd = pattern.endsWith(u'%');
    for (QStringView piece : pattern.split(u'%', Qt::SkipEmptyParts))
        p.pieces.append(piece.toString());
    // A pattern of only "%" signs has no pieces but must match anything. An empty pattern keeps
    // both flags false and so matches only empty text.
    if (p.pieces.isEmpty() && !pattern.isEmpty())
        p.openStart = p.openEnd = true;   // only "%" signs
    return p;
}

// Converts each UTF-16 unit on its own, so the length never changes and positions line up with
// fold(). QString::toUpper, by contrast, can change the length.
QString upperChars(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = text[i].toUpper();
    return out;
}

} // namespace FilterNodes

namespace {

// ASCII takes a fast path, so 'q' (0x71) becomes 'Q' (0x51). Other units go through QChar::toUpper
// one at a time.
inline char16_t fold(char16_t c, bool upper)
{
    if (!upper)
        return c;
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return QChar(c).toUpper().unicode();
}

// A value during evaluation. Texts are views into the row or the filter; `upper` asks the
// comparison to fold the view's characters to capitals.
struct Val {
    bool isText = false;
    bool upper = false;
    double number = 0;
    QStringView text;
    QString owned;   // backing for a number shown as text
};

// Ordinal comparison of UTF-16 units after folding, not locale-aware. When one text is a prefix of
// the other, the shorter sorts first, so "ab" against "abc" gives -1.
int compareText(QStringView a, bool ua, QStringView b, bool ub)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a[i].unicode(), ua);
        const char16_t y = fold(b[i].unicode(), ub);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The caller ensures that at + piece.size() fits within s. Only the subject's units are folded;
// the piece is compared as stored, so a pattern meant for an Upper() subject has to be in capitals
// already.
bool equalAt(QStringView s, qsizetype at, bool us, QStringView piece)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (fold(s[at + i].unicode(), us) != piece[i].unicode())
            return false;
    }
    return true;
}

// When the pattern is not open at that end, the first piece is anchored at the start and the last
// at the end. Each middle piece is then found greedily at its leftmost place after the previous
// one. For example, "a%b%c" on "axbyc": a fits at 0, c at 4 (s shrinks to "axby"), and b is found
// at 2.
bool likeMatch(QStringView s, bool us, const LikePattern &p)
{
    if (p.pieces.isEmpty())
        return p.openStart || s.isEmpty();
    qsizetype pos = 0;
    qsizetype first = 0;
    qsizetype last = p.pieces.size() - 1;
    if (!p.openStart) {
        const QString &piece = p.pieces.first();
        if (s.size() < piece.size() || !equalAt(s, 0, us, piece))
            return false;
        pos = piece.size();
        first = 1;
    }
    // The size check against pos stops the end piece from overlapping the start piece, so "ab"
    // against the pattern "ab%b" fails.
    if (!p.openEnd && last >= first) {
        const QString &piece = p.pieces.last();
        if (s.size() - pos < piece.size() || !equalAt(s, s.size() - piece.size(), us, piece))
            return false;
        s = s.first(s.size() - piece.size());
        --last;
    } else if (!p.openEnd && pos != s.size()) {
        return false;
    }
    for (qsizetype k = first; k <= last; ++k) {
        const QString &piece = p.pieces[k];
        bool found = false;
        for (; pos + piece.size() <= s.size(); ++pos) {
            if (equalAt(s, pos, us, piece)) {
                found = true;
                pos += piece.size();
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

class Evaluator
{
public:
    Evaluator(const ColumnStore &store, int slot) : m_store(store), m_slot(slot) {}

    bool test(const Node &n) const
    {
        switch (n.kind) {
        case Kind::And: return test(*n.a) && test(*n.b);
        case Kind::Or: return test(*n.a) || test(*n.b);
        case Kind::Not: return !test(*n.a);
        // Truth treats any nonzero number as true.
        case Kind::Truth: return m_store.number(m_slot, n.a->field) != 0;
        case Kind::IsNull: return m_store.isNull(m_slot, n.a->field) != n.negate;
        case Kind::Compare: return compare(n);
        case Kind::Like: return like(n);
        default: return false;
        }
    }

private:
    // Blob fields are treated as empty text, so they never read as numbers. Upper only marks text
    // for folding and has no effect on a number.
    Val value(const Node &n) const
    {
        Val v;
        switch (n.kind) {
        case Kind::Literal:
            v.isText = n.isText;
            v.number = n.number;
            v.text = n.text;
            break;
        case Kind::Field:
            if (n.type == FieldType::String || n.type == FieldType::Memo) {
                v.isText = true;
                v.text = m_store.text(m_slot, n.field);
            } else if (n.type == FieldType::Blob) {
                v.isText = true;
            } else {
                v.number = m_store.number(m_slot, n.field);
            }
            break;
        case Kind::Upper:
            v = value(*n.a);
            v.upper = v.isText;
            break;
        default:
            break;
        }
        return v;
    }

    // Numbers are printed with up to 15 significant digits, so 3.0 becomes "3". The string lives
    // in owned because text is only a view.
    static void asText(Val &v)
    {
        if (v.isText)
            return;
        v.owned = QString::number(v.number, 'g', 15);
        v.text = v.owned;
        v.isText = true;
    }

    // Two texts compare as texts; otherwise the text side is trimmed and parsed as a number, so an
    // Integer field 5 equals '5 '. Text that is not a number makes every operator false except <>.
    // With wholeDay both sides are floored, so a date-time of day 45000.75 equals a date literal
    // of day 45000.
    bool compare(const Node &n) const
    {
        Val a = value(*n.a);
        Val b = value(*n.b);
        int c = 0;
        if (a.isText && b.isText) {
            c = compareText(a.text, a.upper, b.text, b.upper);
        } else {
            // A text against a number counts as that number when it reads as one.
            bool ok = true;
            double x = a.isText ? a.text.trimmed().toDouble(&ok) : a.number;
            double y = (ok && b.isText) ? b.text.trimmed().toDouble(&ok) : b.number;
            if (!ok)
                return n.op == Op::Ne;
            if (n.wholeDay) {
                x = std::floor(x);
                y = std::floor(y);
            }
            c = x < y ? -1 : (x > y ? 1 : 0);
        }
        switch (n.op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        case Op::Ge: return c >= 0;
        }
        return false;
    }

    // A literal pattern was split once by the parser. A pattern taken from a field is split again
    // for each row, and capitalised first when it is under Upper().
    bool like(const Node &n) const
    {
        Val s = value(*n.a);
        asText(s);
        bool result = false;
        if (n.literalPattern) {
            result = likeMatch(s.text, s.upper, n.pattern);
        } else {
            Val p = value(*n.b);
            asText(p);
            const QString pattern = p.upper ? upperChars(p.text) : p.text.toString();
            result = likeMatch(s.text, s.upper, splitPattern(pattern));
        }
        return result != n.negate;
    }

    const ColumnStore &m_store;
    int m_slot;
};

} // namespace

// Defaulted here, where Node is complete, because unique_ptr needs the full type to delete it.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

// On a parse error, the previous tree and store stay in place, so the filter already in use keeps
// working. An empty text clears the tree and so matches all rows.
bool FilterExpression::compile(const QString &text, const ColumnStore &store, QString *error)
{
    if (text.trimmed().isEmpty()) {
        m_root.reset();
        m_store = &store;
        return true;
    }
    std::unique_ptr<Node> root = ParseFilter(text, store.fields(), error);
    if (!root)
        return false;
    m_root = std::move(root);
    m_store = &store;
    return true;
}

// The slot is passed on to the store unchecked. A default-constructed filter has no tree, so it
// never uses the null store pointer.
bool FilterExpression::matches(int slot) const
{
    return !m_root || Evaluator(*m_store, slot).test(*m_root);
}
