/*
 * Tests CommandLine parsing of launcher arguments and the Getitem splitter. Each arguments row
 * gives the expected user name and password, with "-" meaning absent, because an empty string is a
 * valid value that is present. Each row also gives the log, no-input-check and restart flags.
 * autoLogin is expected exactly when both a user and a password are present. Getitem takes the
 * text up to the first separator into its output and leaves the rest after that separator in the
 * text itself.
 */
#include "commandline.h"
#include "getitem.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arguments_data();
    void arguments();
    void getitem_data();
    void getitem();
};

void TestCommandLine::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("user");     // "-" when absent
    QTest::addColumn<QString>("password"); // "-" when absent
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("noInputCheck");
    QTest::addColumn<bool>("restart");

    // Marks an absent value, because "" is a real value in the empty-value row.
    const QString none = QStringLiteral("-");
    auto args = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *a : list)
            out.append(QString::fromUtf8(a));
        return out;
    };
    QTest::newRow("none") << QStringList() << none << none << false << false << false;
    QTest::newRow("launcher") << args({"-user=JAN", "-pass=geheim"}) << "JAN" << "geheim" << false << false << false;
    // Option names match without regard to case, but values keep their case.
    QTest::newRow("mixed case name, value keeps case") << args({"-User=Jan"}) << "Jan" << none << false << false << false;
    QTest::newRow("password first, any case") << args({"-PaSs=Tulp", "-user=JAN"}) << "JAN" << "Tulp" << false << false << false;
    QTest::newRow("username counts as user") << args({"-username=JAN"}) << "JAN" << none << false << false << false;
    // A leading / is accepted as well as -, and the long forms username and password count as user
    // and pass.
    QTest::newRow("password counts as pass") << args({"/password=x"}) << none << "x" << false << false << false;
    // Only the first = splits, so "-pass=a=b" gives the password "a=b".
    QTest::newRow("value after the first =") << args({"-pass=a=b"}) << none << "a=b" << false << false << false;
    // Empty values still count as present, so both has-checks and autoLogin are true.
    QTest::newRow("empty value") << args({"-user=", "-pass="}) << "" << "" << false << false << false;
    // Without an =, the whole argument is taken as the value, here "USERJAN" as the user.
    QTest::newRow("no = gives the whole argument") << args({"USERJAN"}) << "USERJAN" << none << false << false << false;
    // A later repeat of the same option does not override the first.
    QTest::newRow("first of two wins") << args({"-user=A", "-user=B"}) << "A" << none << false << false << false;
    // Only the part before = decides the option, so a value containing "pass" stays a user name.
    QTest::newRow("name holding pass is no password")
        << args({"-user=passchier", "-pass=x"}) << "passchier" << "x" << false << false << false;
    QTest::newRow("password holding user is no user")
        << args({"-pass=superuser", "-user=JAN"}) << "JAN" << "superuser" << false << false << false;
    // log is matched as a whole argument in any case; "-log" and "logging" do not count.
    QTest::newRow("log") << args({"log"}) << none << none << true << false << false;
    QTest::newRow("LOG in capitals") << args({"LOG"}) << none << none << true << false << false;
    QTest::newRow("-log is not log") << args({"-log", "logging"}) << none << none << false << false << false;
    // The switch matches in lower case too.
    QTest::newRow("NOINPUTCHECK") << args({"noinputcheck"}) << none << none << false << true << false;
    QTest::newRow("restart with everything")
        << args({"-user=JAN", "-pass=geheim", "log", "NOINPUTCHECK", "-RESTART"})
        << "JAN" << "geheim" << true << true << true;
}

void TestCommandLine::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, log);
    QFETCH(bool, noInputCheck);
    QFETCH(bool, restart);

    const CommandLine line(arguments);
    const QString none = QStringLiteral("-");
    QCOMPARE(line.hasUserName(), user != none);
    // An absent value reads as an empty QString.
    QCOMPARE(line.userName(), user == none ? QString() : user);
    QCOMPARE(line.hasPassword(), password != none);
    QCOMPARE(line.password(), password == none ? QString() : password);
    QCOMPARE(line.autoLogin(), user != none && password != none);
    QCOMPARE(line.logEnabled(), log);
    QCOMPARE(line.noInputCheck(), noInputCheck);
    QCOMPARE(line.isRestart(), restart);
}

void TestCommandLine::getitem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("rest");
    QTest::newRow("first of several") << "MATCH;12:30;x" << ";" << "MATCH" << "12:30;x";
    // With no separator present, the whole text is the item and the rest is empty.
    QTest::newRow("last item") << "x" << ";" << "x" << "";
    // A leading separator gives an empty item.
    QTest::newRow("empty item") << ";a" << ";" << "" << "a";
    QTest::newRow("separator at the end") << "a;" << ";" << "a" << "";
    QTest::newRow("empty text") << "" << ";" << "" << "";
    QTest::newRow("longer separator") << "a<>b<>c" << "<>" << "a" << "b<>c";
    // An empty separator splits nothing, so the whole text is the item.
    QTest::newRow("empty separator takes all") << "a;b" << "" << "a;b" << "";
}

void TestCommandLine::getitem()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, item);
    QFETCH(QString, rest);
    // The output starts as "old" to show that Getitem overwrites it, even with an empty item.
    QString out = QStringLiteral("old");
    Getitem(text, separator, out);
    QCOMPARE(out, item);
    // The text is changed in place to what follows the first separator.
    QCOMPARE(text, rest);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
