/*
 * Resolves the certificate named in the settings, loads it on first use and keeps it in m_cert,
 * from which the Cert getters answer. While m_cert is filled, changes to the settings are not
 * looked at; DescarregarCertificado or a new selection empties it. Callers that need an unexpired
 * certificate go through certificadoValido, which adds the date check to the plain lookup.
 */
#include "platform/nfe/SSL.h"

#include <QFile>
#include <QFileInfo>

#include "platform/nfe/Falhas.h"
#include "platform/nfe/NFeException.h"
#include "platform/rtl/DateTime.h"

nfe::CertificateStore TSSL::repositorio() const
{
    const QString configured = m_configuracoes.Certificados.ArquivoPFX.trimmed();
    // A path that is not an existing folder, such as a PFX file, falls through to the default
    // store.
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return nfe::CertificateStore(configured);
    return nfe::CertificateStore(nfe::CertificateStore::defaultFolder());
}

const nfe::Certificado &TSSL::certificado()
{
    if (m_cert)
        return *m_cert;
    const TCertificadosConf &conf = m_configuracoes.Certificados;
    const QString file = conf.ArquivoPFX.trimmed();
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw EACBrNFeException(nfe::falhas::arquivoCertificadoIlegivel(file));
        nfe::Certificado c = nfe::Certificado::fromPkcs12(f.readAll(), conf.Senha.toUtf8());
        if (!conf.NumeroSerie.trimmed().isEmpty()
            && nfe::normalizarNumeroSerie(conf.NumeroSerie) != c.info().numeroSerie)
            throw EACBrNFeException(nfe::falhas::certificadoForaDoArquivo(conf.NumeroSerie.trimmed(), file));
        // Kept only after the serial check, so a refused file leaves m_cert empty and the next
        // call reads it again.
        m_cert = c;
        return *m_cert;
    }
    m_cert = repositorio().find(conf.NumeroSerie);
    return *m_cert;
}

const nfe::Certificado &TSSL::certificadoValido()
{
    const nfe::Certificado &c = certificado();
    const QDateTime now = rtl::Now().toUTC();
    // Tested on each call, so a certificate that expires while held in m_cert is still refused.
    if (c.expirado(now))
        throw EACBrNFeException(
            nfe::falhas::certificadoExpirado(rtl::DateToStr(c.info().validade.toLocalTime().date())));
    return c;
}

QString TSSL::SelecionarCertificado()
{
    if (!Seletor)
        throw EACBrNFeException(QStringLiteral("Nenhuma lista de certificados disponível para a seleção"));
    const QString serial = Seletor(repositorio().list()).trimmed();
    if (serial.isEmpty())
        return {};
    m_configuracoes.Certificados.NumeroSerie = serial;
    // Without this reset, certificado() would return the previously held certificate instead of
    // the chosen one.
    m_cert.reset();
    certificado();
    return serial;
}

QDateTime TSSL::CertDataVenc()
{
    return certificado().info().validade.toLocalTime();
}

QString TSSL::CertRazaoSocial()
{
    return certificado().info().razaoSocial;
}

QString TSSL::CertCNPJ()
{
    return certificado().info().cnpj;
}

QString TSSL::CertNumeroSerie()
{
    return certificado().info().numeroSerie;
}

QSsl::SslProtocol TSSL::protocoloTls() const
{
    return SSLType == LT_TLSv1_3 ? QSsl::TlsV1_3OrLater : QSsl::TlsV1_2OrLater;
}
