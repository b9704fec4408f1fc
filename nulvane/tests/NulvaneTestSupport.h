#pragma once

// A program folder of Nulvane for the tests: its configuration file, the test
// certificate in its store and a services table that points at a simulator.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "platform/nfe/CertificateStore.h"
#include "platform/rtl/FileNames.h"
#include "testing/pki/TestPki.h"
#include "testing/sefaz-sim/SefazSim.h"

namespace nulvanetest {

inline QString schemas()
{
    return QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/schemas");
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The configuration file's keys, in order; set() replaces or adds, drop() removes.
class Configuracao
{
public:
    Configuracao &set(const QString &secao, const QString &chave, const QString &valor)
    {
        for (Linha &l : m_linhas)
            if (l.secao == secao && l.chave == chave) {
                l.valor = valor;
                return *this;
            }
        m_linhas.append({ secao, chave, valor });
        return *this;
    }
    Configuracao &drop(const QString &secao, const QString &chave)
    {
        m_linhas.removeIf([&](const Linha &l) { return l.secao == secao && l.chave == chave; });
        return *this;
    }
    QByteArray text() const
    {
        QByteArray out;
        QStringList secoes;
        for (const Linha &l : m_linhas)
            if (!secoes.contains(l.secao))
                secoes << l.secao;
        for (const QString &s : secoes) {
            out += '[' + s.toLatin1() + "]\r\n";
            for (const Linha &l : m_linhas)
                if (l.secao == s)
                    out += l.chave.toLatin1() + '=' + l.valor.toLatin1() + "\r\n";
        }
        return out;
    }

private:
    struct Linha
    {
        QString secao, chave, valor;
    };
    QList<Linha> m_linhas;
};

// What the parameters form leaves in the file for a store in RJ with the test
// certificate, plus the project's schemas.
inline Configuracao configuracaoDaLoja()
{
    const TestPki &pki = TestPki::shared();
    return Configuracao()
        .set(QStringLiteral("SERVIDORLOCAL"), QStringLiteral("Leitura"), QStringLiteral("/srv/leitura/"))
        .set(QStringLiteral("NFCe"), QStringLiteral("TipoAbiente"), QStringLiteral("1"))
        .set(QStringLiteral("NFCe"), QStringLiteral("Pasta_Schemas"), schemas())
        .set(QStringLiteral("NFCe"), QStringLiteral("UF_Destino"), QStringLiteral("18"))
        .set(QStringLiteral("NFCe"), QStringLiteral("NumSerieCertificado"), pki.storeSerialHex)
        .set(QStringLiteral("EMITENTE"), QStringLiteral("Emit_Cnpj"), pki.cnpj);
}

class ProgramFolder
{
public:
    ProgramFolder() { rtl::setProgramFolder(m_dir.path()); }
    ~ProgramFolder() { rtl::setProgramFolder(QString()); }
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    bool valid() const { return m_dir.isValid(); }
    // The folder with a trailing "/".
    QString path() const { return m_dir.path() + u'/'; }

    bool writeConfig(const Configuracao &c) const
    {
        return writeFile(path() + QStringLiteral("Config_Corvane.Ini"), c.text());
    }

    // The test certificate imported into the folder's store, as the parameters form does.
    void importCertificate() const
    {
        const TestPki &pki = TestPki::shared();
        nfe::CertificateStore(path() + QStringLiteral("Certificados")).importPkcs12(pki.storePfx, [&] {
            return std::optional<QByteArray>(pki.storePassword.toUtf8());
        });
    }

    // The services table of the homologation services of RJ and SP at the
    // simulator's port, with the test CA as the roots the server must chain to.
    QString writeServicos(quint16 port) const
    {
        QByteArray ini = "[TLS]\r\nArquivoCAs=" + TestPki::shared().caCertPem.toUtf8() + "\r\n";
        for (const char *uf : { "RJ", "SP" }) {
            ini += QByteArray("[") + uf + "_Homologacao]\r\n";
            for (sefazsim::Service s : { sefazsim::Service::Inutilizacao, sefazsim::Service::StatusServico })
                ini += sefazsim::serviceName(s).toUtf8() + "=https://127.0.0.1:" + QByteArray::number(port)
                    + "/ws/" + sefazsim::serviceName(s).toUtf8() + ".asmx\r\n";
        }
        const QString file = path() + QStringLiteral("servicos-nfce.ini");
        writeFile(file, ini);
        return file;
    }

    QString cancelados() const { return path() + QStringLiteral("XML/Cancelados"); }
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};

inline sefazsim::SefazSim::Options simOptions()
{
    const TestPki &pki = TestPki::shared();
    sefazsim::SefazSim::Options o;
    o.serverCertPem = pki.serverCertPem;
    o.serverKeyPem = pki.serverKeyPem;
    o.clientCaPem = pki.caCertPem;
    o.schemaFolder = schemas();
    o.cUF = 33;
    return o;
}

} // namespace nulvanetest
