#pragma once

#include "fielddef.h"

#include <QString>
#include <QStringList>

#include <memory>

// The compiled form of a filter text; built by the parser, walked by FilterExpression.
namespace FilterNodes {

enum class Kind { Literal, Field, Upper, Compare, Like, And, Or, Not, IsNull, Truth };
enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// A like pattern split at its "%" signs: the pieces in order, and whether the text may have
// anything before the first and after the last piece.
struct LikePattern {
    QStringList pieces;
    bool openStart = false;
    bool openEnd = false;
};

struct Node {
    Kind kind = Kind::Literal;
    // Literal: a number (also booleans and dates) or a text.
    bool isText = false;
    double number = 0;
    QString text;
    // Field
    int field = -1;
    FieldType type = FieldType::String;
    // Compare; a literal date without a time compares with the date part of date-times
    Op op = Op::Eq;
    bool wholeDay = false;
    // Like, IsNull
    bool negate = false;
    LikePattern pattern;        // Like with a literal pattern
    bool literalPattern = false;
    std::unique_ptr<Node> a;
    std::unique_ptr<Node> b;
    int depth = 1;              // levels below and including this node

    bool isBoolean() const
    {
        return kind == Kind::Compare || kind == Kind::Like || kind == Kind::And || kind == Kind::Or
            || kind == Kind::Not || kind == Kind::IsNull || kind == Kind::Truth;
    }
};

LikePattern splitPattern(QStringView pattern);
QString upperChars(QStringView text);   // one character for one, as the matcher compares

} // namespace FilterNodes
