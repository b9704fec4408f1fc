/*
 * Gives tests access to a throwaway PostgreSQL server whose address and credentials stand in a
 * small key=value file. SQL goes through execIn, which reads that file afresh, opens a connection
 * of its own, runs the statement and closes it again, so no session state carries over between
 * calls. Recorded calls and refusal markers live in server tables that other tests can see too.
 * createDatabase gives a test a separate copy of the schema, which the caller removes with
 * dropDatabase.
 */
#include "testing/pgcluster/PgCluster.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QVariant>

QString PgCluster::infoFile()
{
    return QStringLiteral(STORE_PGCLUSTER_INFO);
}

PgClusterInfo PgCluster::connectionInfo()
{
    PgClusterInfo info;
    QFile file(infoFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        info.error = QStringLiteral("no test cluster: %1 cannot be read (%2); run the tests through ctest, "
                                    "whose fixture pgcluster starts it")
                         .arg(infoFile(), file.errorString());
        return info;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without an equals sign (-1) or without a key (0). Only the first sign
        // splits, so PGC_PASSWORD=a=b yields the password a=b.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == u"PGC_HOST")
            info.host = value;
        else if (key == u"PGC_PORT")
            info.port = value.toInt();
        else if (key == u"PGC_USER")
            info.user = value;
        else if (key == u"PGC_PASSWORD")
            info.password = value;
        else if (key == u"PGC_DATABASE")
            info.database = value;
    }
    // The password may be missing, but a port that is not a number becomes 0 and makes the file
    // count as incomplete.
    info.ok = !info.host.isEmpty() && info.port > 0 && !info.user.isEmpty() && !info.database.isEmpty();
    if (!info.ok)
        info.error = QStringLiteral("incomplete test cluster file %1").arg(infoFile());
    return info;
}

bool PgCluster::exec(const QString &sql, const QList<QVariant> &values, QList<QList<QVariant>> *rows)
{
    return execIn(connectionInfo().database, sql, values, rows);
}

bool PgCluster::execIn(const QString &database, const QString &sql, const QList<QVariant> &values,
    QList<QList<QVariant>> *rows, QString *error)
{
    // Qt connection names are global to the process; the counter gives each call its own, so one
    // call does not replace another's connection.
    static QAtomicInt serial;
    const PgClusterInfo info = connectionInfo();
    if (!info.ok) {
        if (error)
            *error = info.error;
        return false;
    }
    const QString name = QStringLiteral("pgcluster-helper-%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(info.host);
        db.setPort(info.port);
        db.setDatabaseName(database);
        db.setUserName(info.user);
        db.setPassword(info.password);
        if (db.open()) {
            QSqlQuery query(db);
            // Several statements at once (a schema) go without binding.
            ok = values.isEmpty() ? query.exec(sql) : query.prepare(sql);
            for (const QVariant &value : values)
                query.addBindValue(value);
            // With values the statement has only been prepared so far and runs here; without
            // values it has already run.
            ok = ok && (values.isEmpty() || query.exec());
            while (ok && rows && query.next()) {
                QList<QVariant> row;
                for (int i = 0; i < query.record().count(); ++i)
                    row.append(query.value(i));
                rows->append(row);
            }
            if (!ok && error)
                *error = query.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    // db and query are out of scope by now, as removeDatabase requires: a live handle would keep
    // the connection in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString PgCluster::createDatabase(const QString &prefix, QString *error)
{
    static QAtomicInt serial;
    // Prefix Stock in process 4711 gives stock_4711_0, then stock_4711_1: the process id separates
    // test programs, the counter the calls within one.
    const QString name = QStringLiteral("%1_%2_%3")
                             .arg(prefix.toLower())
                             .arg(QCoreApplication::applicationPid())
                             .arg(serial.fetchAndAddRelaxed(1));
    // Opened before anything is created, so that an unreadable schema leaves no empty database
    // behind.
    QFile schema(QStringLiteral(STORE_PGCLUSTER_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly)) {
        if (error)
            *error = schema.fileName() + QStringLiteral(": ") + schema.errorString();
        return {};
    }
    const PgClusterInfo info = connectionInfo();
    if (!execIn(info.database, QStringLiteral("CREATE DATABASE \"%1\"").arg(name), {}, nullptr, error))
        return {};
    if (!execIn(name, QString::fromUtf8(schema.readAll()), {}, nullptr, error)) {
        // Drops the half-built database without passing error, which keeps the message of the
        // failed schema.
        dropDatabase(name);
        return {};
    }
    return name;
}

// Connects to the cluster's main database because PostgreSQL does not drop the one a session is
// using. A name that does not exist counts as success.
bool PgCluster::dropDatabase(const QString &name)
{
    return execIn(connectionInfo().database, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
}

namespace {

QList<ComprodCall> toCalls(const QList<QList<QVariant>> &rows)
{
    QList<ComprodCall> result;
    for (const QList<QVariant> &row : rows)
        result.append({ row.value(0).toString(), row.value(1).toString() });
    return result;
}

} // namespace

QList<ComprodCall> PgCluster::calls(const QString &containing)
{
    QList<QList<QVariant>> rows;
    // strpos takes the marker literally, where LIKE would treat % and _ as wildcards. If the query
    // fails, the list is empty.
    exec(QStringLiteral("SELECT cdata, ctripa FROM comprod_calls WHERE strpos(ctripa, ?) > 0 ORDER BY id"),
        { containing }, &rows);
    return toCalls(rows);
}

QList<ComprodCall> PgCluster::callsOfDay(const QString &cData)
{
    QList<QList<QVariant>> rows;
    exec(QStringLiteral("SELECT cdata, ctripa FROM comprod_calls WHERE cdata = ? ORDER BY id"), { cData },
        &rows);
    return toCalls(rows);
}

bool PgCluster::refuseBatchesContaining(const QString &marker)
{
    return exec(QStringLiteral("INSERT INTO comprod_refusals (marker) VALUES (?) ON CONFLICT DO NOTHING"),
        { marker }, nullptr);
}

bool PgCluster::acceptBatchesContaining(const QString &marker)
{
    return exec(QStringLiteral("DELETE FROM comprod_refusals WHERE marker = ?"), { marker }, nullptr);
}

int PgCluster::closedPort()
{
    // Bind and let go: the port was free a moment ago and nobody listens on it.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    // Port 0 made the system choose a free port; it has to be read before close, after which
    // serverPort gives 0.
    const int port = server.serverPort();
    server.close();
    return port;
}
