#pragma once

#include <QList>
#include <QVariant>
#include <QString>

// The throwaway PostgreSQL cluster that the CTest fixture "pgcluster" starts
// (pgcluster.sh). Tests reach it through the file the fixture writes.
struct PgClusterInfo
{
    bool ok = false;
    QString error; // why the cluster cannot be used, when ok is false
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
};

// One call of the order-ticket function as the cluster recorded it.
struct ComprodCall
{
    QString cData;
    QString cTripa;
};

class PgCluster final
{
public:
    // Where the fixture writes the cluster's address and credentials.
    static QString infoFile();
    static PgClusterInfo connectionInfo();

    // The recorded calls whose text contains `containing`, in call order; a test
    // marks its own lines so that tests running side by side do not meet.
    static QList<ComprodCall> calls(const QString &containing);
    // The recorded calls for the day `cData`, in call order (for a call whose
    // text carries no marker).
    static QList<ComprodCall> callsOfDay(const QString &cData);

    // From now on the function refuses, with an error, every call whose text
    // contains `marker`. False when the cluster could not be reached.
    static bool refuseBatchesContaining(const QString &marker);
    static bool acceptBatchesContaining(const QString &marker);

    // A loopback TCP port on which nothing listens (for an unreachable server).
    static int closedPort();

    // A database of its own, with the back-office tables empty, for a test that
    // fills and counts whole tables while other tests run beside it: its name
    // (prefix and a unique suffix), or empty with the reason in *error.
    static QString createDatabase(const QString &prefix, QString *error = nullptr);
    static bool dropDatabase(const QString &name);
    // Runs `sql` with the bound values in that database; false on error, with
    // the server's text in *error.
    static bool execIn(const QString &database, const QString &sql, const QList<QVariant> &values = {},
        QList<QList<QVariant>> *rows = nullptr, QString *error = nullptr);

private:
    // Runs `sql` with the bound values on a connection of its own; false on error.
    static bool exec(const QString &sql, const QList<QVariant> &values, QList<QList<QVariant>> *rows);
};
