#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <ostream>

#include "foundation/FuncLog.h"
#include "foundation/ObjetoIni.h"
#include "gerenciador/BackendRest.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"
#include "testing/rest-backend/RestBackendStandIn.h"

// Readable failures: the text rather than its bytes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A JWT-shaped key of 208 characters, as the backend hands them out.
inline QByteArray chaveDeTeste()
{
    const QByteArray k = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJiYWNrZW5kIiwicm9sZSI6ImFub24ifQ."
        + QByteArray(80, 'K') + "-_Z9yX8wV7uT6sR5qP4oN3mL2k";
    return k.leftJustified(208, 'j');
}

// One tag line of the event log: its tag (characters 25-33) and message (84 on).
struct LinhaTag
{
    QString tag;
    QString texto;
    bool operator==(const LinhaTag &) const = default;
};

inline void PrintTo(const LinhaTag &l, std::ostream *os)
{
    *os << '{' << l.tag.toStdString() << '|' << l.texto.toStdString() << '}';
}

// The synchronisation's world for one test: a program folder (its event log),
// the server folders, the configuration object, the tray form's fields, and
// the REST backend stand-in with its key, reached over TLS with the test CA.
class SincronizacaoTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("prog")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("gravacao")));
        rtl::setProgramFolder(m_dir.filePath(QStringLiteral("prog")) + u'/');
        rtl::Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(10, 15, 0)));
        m_ini = std::make_unique<TObjetoIni>();
        m_ini->Gravacao = gravacao();
        ClObjetoIni = m_ini.get();
        gerenciador::Reg_Pagto.clear();
        gerenciador::Reg_Abc.clear();
        gerenciador::Reg_Prod.clear();

        QString erro;
        ASSERT_TRUE(m_backend.start(&erro)) << erro.toStdString();
        pURL_API = m_backend.baseUrl();
        ASupabaseKey = QString::fromLatin1(chaveDeTeste());
    }

    void TearDown() override
    {
        ClObjetoIni = nullptr;
        rtl::Clock::reset();
        rtl::setProgramFolder({});
    }

    QString gravacao() const { return m_dir.filePath(QStringLiteral("gravacao")) + u'/'; }

    QList<LinhaTag> linhasLog() const
    {
        QList<LinhaTag> out;
        for (const QString &l : rtl::readTextLines(TFuncGerais::ArquivoLog()).lines)
            out.append({ l.mid(24, 9), l.mid(83) });
        return out;
    }
    QByteArray bytesLog() const
    {
        QFile f(TFuncGerais::ArquivoLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The rows of a recorded call, as the JSON text of each.
    static QList<QByteArray> linhasDe(const RestBackendStandIn::Call &c)
    {
        QList<QByteArray> out;
        const QJsonArray dados = c.json.object().value(QStringLiteral("p_dados")).toArray();
        for (const QJsonValue &v : dados)
            out.append(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        return out;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TObjetoIni> m_ini;
    RestBackendStandIn m_backend { chaveDeTeste() };

    // The tray form's fields.
    QString pData;
    QString pCnpjVendas;
    std::array<rtl::Currency, 20> vFaixas {};
    qint32 publicAbcTransmitidos = 0;
    QString pIdChave;
    qint32 publicQuantosTransmitidos = 0;
    qint32 publicSeraoTransmitidos = 0;
    QString pURL_API;
    QString ASupabaseKey;
    QString pDiaSemBackend;
    TCamposSincronizacao campos { pData, pCnpjVendas, vFaixas, publicAbcTransmitidos, pIdChave,
        publicQuantosTransmitidos, publicSeraoTransmitidos, pURL_API, ASupabaseKey, pDiaSemBackend };
};
