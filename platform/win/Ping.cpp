#include "platform/win/Ping.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <arpa/inet.h>

namespace win {

namespace {

const QString kDefaultProgram = QStringLiteral("ping");
// Seconds one echo may wait for its reply, the time-out of the Windows ping class.
constexpr int kReplySeconds = 1;
// A program that outlives its own deadline by this much is stopped and counts as failed.
constexpr int kProcessGraceMs = 5000;

QString &program()
{
    static QString value = kDefaultProgram;
    return value;
}

// The address as it goes on the command line: an IP literal in its canonical
// form, a host name as typed; empty when it is neither.
QString commandLineAddress(const QString &address)
{
    if (address.contains(QChar(0)))
        return {};
    // Only the strict literal forms: no "127.1" shorthand, no zone suffix.
    const QByteArray latin = address.toLatin1();
    unsigned char bytes[16];
    char text[INET6_ADDRSTRLEN];
    for (const int family : { AF_INET, AF_INET6 }) {
        if (inet_pton(family, latin.constData(), bytes) == 1
            && inet_ntop(family, bytes, text, sizeof text) != nullptr)
            return QString::fromLatin1(text);
    }

    // RFC 1123: labels of letters, digits and hyphens, 1 to 63 characters, not
    // beginning or ending with a hyphen; 253 characters in all, one final dot allowed.
    static const QRegularExpression label(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?")));
    QString name = address;
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return {};
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString &l : labels) {
        if (!label.match(l).hasMatch())
            return {};
    }
    return address;
}

bool echoOnce(const QString &target, quint16 bufferSize)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(pingProgram(),
        { QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
            QString::number(kReplySeconds), QStringLiteral("-s"), QString::number(bufferSize),
            QStringLiteral("--"), target });
    if (!process.waitForStarted())
        return false;
    if (!process.waitForFinished(kReplySeconds * 1000 + kProcessGraceMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool isPingableAddress(const QString &address)
{
    return !commandLineAddress(address).isEmpty();
}

bool ping(const QString &address, quint16 retries, quint16 bufferSize)
{
    const QString target = commandLineAddress(address);
    if (target.isEmpty() || retries == 0)
        return false;
    for (quint16 i = 0; i < retries; ++i) {
        if (!echoOnce(target, bufferSize))
            return false;
    }
    return true;
}

void setPingProgram(const QString &value)
{
    program() = value.isEmpty() ? kDefaultProgram : value;
}

QString pingProgram()
{
    return program();
}

} // namespace win
