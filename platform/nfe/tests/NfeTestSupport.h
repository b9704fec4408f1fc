#pragma once

// Shared by the component's tests: a component set up with the test
// certificate, a CSC, the project's services table and schemas, and the
// independent xmlsec1 command.

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "platform/nfe/TACBrNFe.h"
#include "testing/pki/TestPki.h"

namespace nfetest {

inline QString schemas()
{
    return QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/schemas");
}

inline QString servicos()
{
    return QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/servicos-nfce.ini");
}

inline std::unique_ptr<TACBrNFe> component()
{
    const TestPki &pki = TestPki::shared();
    auto nfe = std::make_unique<TACBrNFe>();
    nfe->Configuracoes.Certificados.ArquivoPFX = pki.storePfx;
    nfe->Configuracoes.Certificados.Senha = pki.storePassword;
    nfe->Configuracoes.Geral.IdCSC = QStringLiteral("000001");
    nfe->Configuracoes.Geral.CSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    nfe->Configuracoes.Geral.ModeloDF = moNFCe;
    nfe->Configuracoes.Geral.VersaoQRCode = veqr200;
    nfe->Configuracoes.Arquivos.PathSchemas = schemas();
    nfe->Configuracoes.Arquivos.ArquivoServicos = servicos();
    nfe->Configuracoes.WebServices.UF = QStringLiteral("SP");
    nfe->Configuracoes.WebServices.Ambiente = taHomologacao;
    return nfe;
}

// The text of the component's error that `f` raises ("<no error>" when none).
inline QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EACBrNFeException &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// What `f` writes on the process's standard error, where libxml2 and xmlsec
// would print their lines.
inline QByteArray stderrOf(const std::function<void()> &f)
{
    QTemporaryFile sink;
    if (!sink.open())
        return "<no temporary file>";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(sink.handle(), STDERR_FILENO);
    f();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    sink.seek(0);
    return sink.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct CommandResult
{
    int code = -1;
    QString output;
};

// xmlsec1 --verify of `xml` whose signed element is `idElement` (infNFe,
// infEvento, infInut), trusting the test root with the intermediate CA known.
inline CommandResult xmlsecVerify(const QByteArray &xml, const QString &idElement)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/doc.xml");
    writeFile(file, xml);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmlsec1"),
        { QStringLiteral("--verify"), QStringLiteral("--id-attr:Id"),
            QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + idElement,
            QStringLiteral("--trusted-pem"), TestPki::shared().caCertPem, QStringLiteral("--untrusted-pem"),
            TestPki::shared().intermediateCaCertPem, file });
    p.waitForFinished(60000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()) };
}

} // namespace nfetest
