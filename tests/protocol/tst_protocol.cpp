/*
 * Tests the framing and message layer of the link protocol. A frame, as rawFrame builds one by
 * hand, is a big-endian 32-bit payload length, then one flags byte, then the payload; the payload
 * holds a CBOR map, zlib-compressed when the Compressed flag is set. FrameParser takes bytes
 * through append and hands out whole messages through next, which reports Message, NeedMore or
 * Error and stays in Error once it has failed. The other tests cover message kinds, which errors
 * close the connection, reading integer fields, and converting day numbers.
 */
#include "daynumber.h"
#include "frame.h"
#include "linklimits.h"
#include "message.h"

#include <QCborArray>
#include <QtEndian>
#include <QtTest>

namespace {

// Builds a header with any length and flags, whatever the payload really is, so each of the
// parser's checks can be hit directly.
QByteArray rawFrame(quint32 length, quint8 flags, const QByteArray &payload)
{
    QByteArray frame(5, Qt::Uninitialized);
    qToBigEndian<quint32>(length, frame.data());
    frame[4] = char(flags);
    return frame + payload;
}

QByteArray nestedArrays(int depth)
{
    // Each 0x81 opens a CBOR array of one element, so depth 500 wraps the single integer in 500
    // arrays.
    return QByteArray(depth, char(0x81)) + QByteArray(1, char(0x01));   // [[[...1...]]]
}

} // namespace

class TestProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripSplitAnywhere_data();
    void roundTripSplitAnywhere();
    void malformedFrames_data();
    void malformedFrames();
    void kindsAndErrors();
    void dayNumbers_data();
    void dayNumbers();
};

void TestProtocol::roundTripSplitAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("small, plain") << QStringLiteral("APPMODE;3");
    QTest::newRow("large, compressed") << QString(5000, QLatin1Char('x'));
    QTest::newRow("cp1252 range") << QStringLiteral("€ • é");
}

void TestProtocol::roundTripSplitAnywhere()
{
    QFETCH(QString, text);
    const QCborMap first = Message::textBroadcast(text);
    const QCborMap second = Message::coded(100, QString());
    const QByteArray bytes = Frame::encode(first) + Frame::encode(second);
    // bytes[4] is the flags byte of the first frame.
    if (text.size() > LinkLimits::kCompressAbove)
        QVERIFY(quint8(bytes[4]) & Frame::Compressed);

    // Byte by byte: the parser must resume at every split point.
    FrameParser parser;
    parser.setMaxPayload(LinkLimits::kMaxPayloadBeforeLogin);
    QList<QCborMap> got;
    QString error;
    // After each single byte, every complete message is drained. Wherever the split falls, the
    // parser must then ask for more bytes and never report an error.
    for (char c : bytes) {
        parser.append(QByteArray(1, c));
        QCborMap message;
        FrameParser::Outcome outcome;
        while ((outcome = parser.next(&message, &error)) == FrameParser::Outcome::Message)
            got.append(message);
        QCOMPARE(outcome, FrameParser::Outcome::NeedMore);
    }
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0], first);
    QCOMPARE(got[1], second);
    QCOMPARE(Message::kindOf(got[0])->type, MessageType::TextBroadcast);
    // No bytes may be left over once both frames are taken.
    QCOMPARE(parser.buffered(), 0);
}

void TestProtocol::malformedFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("errorPart");
    const quint32 cap = LinkLimits::kMaxPayloadBeforeLogin;
    // No payload follows, so the header alone must be rejected before the parser waits for the
    // announced bytes.
    QTest::newRow("over the cap") << rawFrame(cap + 1, 0, {}) << QStringLiteral("over the limit");
    QTest::newRow("huge length") << rawFrame(0xFFFFFFFFu, 0, {}) << QStringLiteral("over the limit");
    // This length would be negative if read as a signed 32-bit number.
    QTest::newRow("negative as int32") << rawFrame(0x80000000u, 0, {}) << QStringLiteral("over the limit");
    QTest::newRow("unknown flag") << rawFrame(1, 0x02, QByteArray(1, char(0xA0))) << QStringLiteral("flags");
    QTest::newRow("bad CBOR") << rawFrame(2, 0, QByteArray("\xFF\xFF", 2)) << QStringLiteral("bad CBOR");
    QTest::newRow("truncated CBOR") << rawFrame(2, 0, QByteArray("\xA1\x61", 2)) << QStringLiteral("bad CBOR");
    QTest::newRow("not a map") << rawFrame(1, 0, QByteArray(1, char(0x01))) << QStringLiteral("not a CBOR map");
    QTest::newRow("trailing bytes") << rawFrame(2, 0, QByteArray("\xA0\x01", 2)) << QStringLiteral("trailing");
    QTest::newRow("bad zlib") << rawFrame(3, Frame::Compressed, "abc") << QStringLiteral("compressed");
    const QByteArray deep = nestedArrays(500);
    QTest::newRow("nested too deeply") << rawFrame(quint32(deep.size()), 0, deep) << QStringLiteral("nested");
    // A tiny compressed frame that would inflate past the decompressed cap.
    const QByteArray bomb = qCompress(QByteArray(LinkLimits::kMaxDecompressedPayload + 1024, '\0'), 9).mid(4);
    QTest::newRow("zip bomb") << rawFrame(quint32(bomb.size()), Frame::Compressed, bomb) << QStringLiteral("over the limit");
}

void TestProtocol::malformedFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, errorPart);
    FrameParser parser;
    parser.setMaxPayload(LinkLimits::kMaxPayloadBeforeLogin);
    parser.append(bytes);
    QCborMap message;
    QString error;
    // Each row must fail on its first frame, with an error text that names the reason.
    QCOMPARE(parser.next(&message, &error), FrameParser::Outcome::Error);
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    // A failed parser stays failed even when good bytes follow.
    parser.append(Frame::encode(Message::coded(100, {})));
    QCOMPARE(parser.next(&message, &error), FrameParser::Outcome::Error);
}

void TestProtocol::kindsAndErrors()
{
    // An unknown type name, a missing type and a non-string type must each give no kind.
    QCborMap unknown;
    unknown.insert(Message::kType, QStringLiteral("shutdown"));
    QVERIFY(!Message::kindOf(unknown));
    QVERIFY(!Message::kindOf(QCborMap{}));
    QCborMap wrongType;
    wrongType.insert(Message::kType, 3);
    QVERIFY(!Message::kindOf(wrongType));
    // A request needs a login first; the login message itself does not.
    QVERIFY(Message::kindOf(Message::make(MessageType::Request))->needsLogin);
    QVERIFY(!Message::kindOf(Message::make(MessageType::Login))->needsLogin);

    // Of these three errors, only BadFrame closes the connection; the two request-level errors
    // leave it open.
    QVERIFY(!Message::closesConnection(LinkError::RequestFailed));
    QVERIFY(!Message::closesConnection(LinkError::UnknownName));
    QVERIFY(Message::closesConnection(LinkError::BadFrame));
    const QCborMap error = Message::error(LinkError::RequestFailed, QStringLiteral("x"), 7);
    QCOMPARE(Message::integerField(error, Message::kId, -1), 7);
    // Found by the fuzz target: a huge double where an integer belongs reads as the fallback.
    QCborMap doubleId;
    // The value fits no integer, so the fallback -1 is returned; reading a field that is absent
    // returns its fallback of 5.
    doubleId.insert(Message::kId, 3.12671e185);
    QCOMPARE(Message::integerField(doubleId, Message::kId, -1), -1);
    QCOMPARE(Message::integerField(doubleId, Message::kNumber, 5), 5);
}

void TestProtocol::dayNumbers_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<double>("days");
    // Day 0 is midnight on 30 Dec 1899.
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    // 30 Dec 1899 to 1 Jan 1900 is 2 days, and noon adds 0.5.
    QTest::newRow("noon 1 Jan 1900") << QDateTime(QDate(1900, 1, 1), QTime(12, 0)) << 2.5;
    // 14:30 is 14.5 hours, and 14.5 / 24 ≈ 0.604 of a day after day 43545.
    QTest::newRow("21-03-2019 14:30") << QDateTime(QDate(2019, 3, 21), QTime(14, 30)) << 43545.0 + 14.5 / 24;
    // 18:00 on 29 Dec is 6 hours before the epoch: -6 / 24 = -0.25.
    QTest::newRow("before the epoch") << QDateTime(QDate(1899, 12, 29), QTime(18, 0)) << -0.25;
}

void TestProtocol::dayNumbers()
{
    QFETCH(QDateTime, moment);
    QFETCH(double, days);
    QVERIFY(qAbs(DayNumber::fromDateTime(moment) - days) < 1e-9);
    // Converting back must give the exact moment.
    QCOMPARE(DayNumber::toDateTime(days), moment);
    // A day number out of range and NaN must both give an invalid date-time.
    QVERIFY(!DayNumber::toDateTime(1e300).isValid());
    QVERIFY(!DayNumber::toDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
