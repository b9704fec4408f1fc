#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QSsl>
#include <QString>

#include "platform/nfe/Certificado.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/Configuracoes.h"

// The certificate and TLS side of the component.
class TSSL
{
public:
    explicit TSSL(TConfiguracoes &configuracoes)
        : m_configuracoes(configuracoes)
    {
    }

    TSSLType SSLType = LT_all;

    // Drops the loaded certificate; the next use loads the configured one.
    void DescarregarCertificado() { m_cert.reset(); }

    // Shows the store's certificates through Seletor and loads the chosen one;
    // returns its serial number ("" when the user chose none).
    QString SelecionarCertificado();
    std::function<QString(const QList<nfe::CertificadoInfo> &)> Seletor;

    // Details of the certificate the settings name (loaded on first use; throws
    // EACBrNFeException with "não encontrado" when there is none).
    QDateTime CertDataVenc();
    QString CertRazaoSocial();
    QString CertCNPJ();
    QString CertNumeroSerie();

    // The configured certificate: ArquivoPFX when it names a file (with Senha),
    // otherwise the store (ArquivoPFX as its folder, or the default one) by
    // NumeroSerie. Throws when it is missing.
    const nfe::Certificado &certificado();
    // The same, refused when expired ("Data de Validade do Certificado ...").
    const nfe::Certificado &certificadoValido();

    nfe::CertificateStore repositorio() const;

    // Every choice means TLS 1.2 or later (SEFAZ refuses anything older);
    // LT_TLSv1_3 asks for 1.3.
    QSsl::SslProtocol protocoloTls() const;

private:
    TConfiguracoes &m_configuracoes;
    std::optional<nfe::Certificado> m_cert;
};
