// kelvo-admin: runs an auction day over the link with an administrator's login.
#include "adminclient.h"
#include "daynumber.h"
#include "message.h"

#include <QCborArray>
#include <QCborValue>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// Appended to the --help description; lists each command main accepts and the form of its
// arguments.
const char *const kUsage =
    "commands:\n"
    "  add-user JSON            {\"row\": {usr columns}, \"password\": \"...\", \"userType\": n}\n"
    "  add-row TABLE JSON       one master-data row, e.g. add-row tblSex '{\"sexdescription\": \"TULP\"}'\n"
    "  broadcast TEXT           any text broadcast, e.g. \"APPMODE;3\"\n"
    "  match|catalog|nextcatalog|appmode|nextmatch VALUE\n"
    "                           the text broadcast COMMAND;VALUE\n"
    "  set-setting NAME VALUE   a system setting\n"
    "  load-demo FILE           the demo data set, into a new database only\n"
    "JSON arguments may be given as @file.\n";

// Prints to stderr and ends the process with exit code 1. Every error path in main goes through
// it, so nothing after a call to fail runs.
void fail(const QString &text)
{
    std::fprintf(stderr, "kelvo-admin: %s\n", qPrintable(text));
    std::exit(1);
}

// An argument starting with '@' names a file whose bytes are returned, for example "@row.json"
// reads row.json; any other argument is returned as its UTF-8 bytes. A file that cannot be opened
// ends the program.
QByteArray readArgument(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('@')))
        return argument.toUtf8();
    QFile file(argument.mid(1));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(file.fileName()));
    return file.readAll();
}

QCborMap jsonMap(const QString &argument)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readArgument(argument), &error);
    // Only a top-level JSON object passes; an array, a scalar or a parse error ends the program.
    if (!document.isObject())
        fail(QStringLiteral("not a JSON object: %1").arg(error.errorString()));
    // Converted to a CBOR map because the request params sent over the link are QCborMap.
    return QCborValue::fromJsonValue(document.object()).toMap();
}

// The demo file names dates relative to the day it is loaded: "@today", "@today+3",
// "@today-1 10:30". Rows get day numbers, settings the text format of the broadcasts.
QCborValue resolveDates(const QCborValue &value, bool asText)
{
    // Capture 1 is the optional signed day offset, captures 2 and 3 the optional hour and minute;
    // "@today+3 10:30" gives "+3", "10" and "30".
    static const QRegularExpression re(QStringLiteral("^@today([+-]\\d+)?(?: (\\d{1,2}):(\\d{2}))?$"));
    // Maps and arrays are walked recursively, so a date anywhere inside a row or a settings map is
    // replaced.
    if (value.isMap()) {
        QCborMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = resolveDates(it.value(), asText);
        return map;
    }
    if (value.isArray()) {
        QCborArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = resolveDates(array.at(i), asText);
        return array;
    }
    // Non-strings, and strings that do not match, are returned unchanged.
    const auto m = value.isString() ? re.match(value.toString()) : QRegularExpressionMatch();
    if (!m.hasMatch())
        return value;
    // An absent offset captures an empty string, which toInt turns into 0, so plain "@today" is
    // the current day; "@today-1" is the day before.
    const QDate day = QDate::currentDate().addDays(m.captured(1).toInt());
    // Without a time part the moment is midnight.
    const QTime time = m.captured(2).isEmpty() ? QTime(0, 0) : QTime(m.captured(2).toInt(), m.captured(3).toInt());
    if (!asText)
        return DayNumber::fromDateTime(QDateTime(day, time));
    // As text, a date without a time becomes "dd-MM-yyyy" and one with a time becomes "dd-MM-yyyy
    // HH:mm:ss", with the seconds always 00.
    return m.captured(2).isEmpty() ? day.toString(QStringLiteral("dd-MM-yyyy"))
                                   : QDateTime(day, time).toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Administers a Kelvo auction server.\n") + QString::fromLatin1(kUsage));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Server address (default 127.0.0.1)."), QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Server port (default 9000)."), QStringLiteral("PORT"), QStringLiteral("9000"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Administrator login (default admin)."), QStringLiteral("NAME"), QStringLiteral("admin"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"), QStringLiteral("File holding the password; otherwise KELVO_ADMIN_PASSWORD."), QStringLiteral("FILE"));
    parser.addOptions({host, port, user, passwordFile});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        fail(QStringLiteral("no command given; see --help"));
    // The environment variable is the default; a password file, when given, overrides it.
    QString password = qEnvironmentVariable("KELVO_ADMIN_PASSWORD");
    if (parser.isSet(passwordFile))
        password = QString::fromUtf8(readArgument(QLatin1Char('@') + parser.value(passwordFile))).trimmed();
    if (password.isEmpty())
        fail(QStringLiteral("no password: set KELVO_ADMIN_PASSWORD or --password-file"));

    const QString command = args.first();
    QString name;
    QCborMap params;
    // Shorthand commands: the name is upper-cased and joined to the value with ';', so "appmode 3"
    // sends the text "APPMODE;3".
    static const QStringList kBroadcasts{QStringLiteral("match"), QStringLiteral("catalog"), QStringLiteral("nextcatalog"),
                                         QStringLiteral("appmode"), QStringLiteral("nextmatch")};
    // Requires exactly count arguments after the command name; "set-setting a" fails with
    // "set-setting takes 2 argument(s)".
    auto need = [&](int count) {
        if (args.size() != count + 1)
            fail(QStringLiteral("%1 takes %2 argument(s)").arg(command).arg(count));
    };
    if (command == QLatin1String("add-user")) {
        need(1);
        name = QStringLiteral("addUser");
        params = jsonMap(args[1]);
    } else if (command == QLatin1String("add-row")) {
        need(2);
        name = QStringLiteral("addRow");
        params.insert(QStringLiteral("table"), args[1]);
        // Dates in a single row become day numbers, as they do for demo tables.
        params.insert(QStringLiteral("row"), resolveDates(jsonMap(args[2]), false));
    } else if (command == QLatin1String("broadcast")) {
        need(1);
        name = QStringLiteral("broadcast");
        params.insert(QStringLiteral("text"), args[1]);
    } else if (kBroadcasts.contains(command)) {
        need(1);
        name = QStringLiteral("broadcast");
        params.insert(QStringLiteral("text"), command.toUpper() + QLatin1Char(';') + args[1]);
    } else if (command == QLatin1String("set-setting")) {
        need(2);
        name = QStringLiteral("setSetting");
        params.insert(QStringLiteral("name"), args[1]);
        params.insert(QStringLiteral("value"), args[2]);
    } else if (command == QLatin1String("load-demo")) {
        need(1);
        name = QStringLiteral("loadDemo");
        // The demo argument always names a file, so '@' is prefixed here rather than expected from
        // the user.
        const QCborMap demo = jsonMap(QLatin1Char('@') + args[1]);
        // Settings get their dates as text, while tables and users get day numbers. A missing key
        // yields an undefined value, which resolveDates passes on unchanged.
        params.insert(QStringLiteral("settings"), resolveDates(demo.value(QStringLiteral("settings")), true));
        params.insert(QStringLiteral("tables"), resolveDates(demo.value(QStringLiteral("tables")), false));
        params.insert(QStringLiteral("users"), resolveDates(demo.value(QStringLiteral("users")), false));
    } else {
        fail(QStringLiteral("unknown command %1; see --help").arg(command));
    }

    AdminClient client;
    QString error;
    QCborMap answer;
    // Waits 10 s for the connection. A port that does not parse gives 0, and the value is cut to
    // 16 bits.
    if (!client.connectTo(parser.value(host), quint16(parser.value(port).toUInt()), 10000, &error)
        || !client.login(parser.value(user), password, &answer, &error))
        fail(QStringLiteral("cannot log in: %1").arg(error));
    // login returns true for any answer, verified or not, so the verified flag is checked here; a
    // refusal shows the LoginResult value from the answer.
    if (!answer.value(Message::kVerified).toBool())
        fail(QStringLiteral("login refused, result %1").arg(Message::integerField(answer.value(Message::kValues).toMap(), QLatin1StringView("LoginResult"))));
    QCborMap result;
    // The call waits up to 120 s per message instead of call's default of 30 s.
    if (!client.call(Message::kOpAdmin, name, params, &result, &error, 120000))
        fail(error);
    // Prints the result map as one line of compact JSON and exits with 0.
    QTextStream(stdout) << QString::fromUtf8(QJsonDocument(result.toJsonObject()).toJson(QJsonDocument::Compact)) << '\n';
    return 0;
}
