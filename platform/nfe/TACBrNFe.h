#pragma once

// The NF-e component: NFC-e documents, their signature and schema check, the
// cancellation event, the number-range invalidation and the certificate store.
//
// What the web-service half (WebServices.h/.cpp) may call, and keeps stable:
//   - Configuracoes (every setting), SSL.SSLType / SSL.protocoloTls(), and
//     SSL.certificadoValido(): the store certificate (throws the texts with
//     "não encontrado" / "Data de Validade do Certificado"); for the TLS client
//     certificate use certificadoValido().toPkcs12(password) or its
//     chavePrivada()/x509() (platform/nfe/Certificado.h).
//   - NotasFiscais.Items[i].XMLAssinado() (the <NFe> element for enviNFe),
//     .ValidarSchema(), .AnexarProtocolo(protNFe bytes), .Processada, .NFe.
//   - EventoNFe.GerarXML(idLote): the signed envEvento; Evento[i].XML each evento.
//   - GerarInutilizacao(...): the signed inutNFe with the component's checks;
//     InutNFe holds the last one.
//   - ValidarSchema(xml, file) / ValidarOuLevantar(xml, file) with the file names
//     of nfe::SchemaValidator; PathSchemas() is the folder in use.
//   - Assinar(xml, element) for any other message; nfe::XmlSigner::verify for
//     the simulator; Servicos() for the addresses of the services table.
//   - setStatus(TStatusACBrNFe) to report progress through OnStatusChange.
//   - ACBrUtil.h: the date helpers the roads call (DateTimeToDataHora,
//     StringToDateTime, FormatDateBr).
// Targets: nfe (this), store_pki (testing/pki), store_nfce_builder
// (testing/nfce); CMake's store_nfe_program_data(<target>) puts "Schemas" and
// "servicos-nfce.ini" beside an executable.
// The send operations below (Enviar, Consultar, EnviarEvento) are declared here
// and defined by the web-service half in WebServices.cpp. TWebServices is
// default-constructed; give it `void setOwner(TACBrNFe *)` and the component
// calls it on construction.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSsl>
#include <QString>

#include "platform/nfe/Certificado.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/Configuracoes.h"
#include "platform/nfe/EventoNFe.h"
#include "platform/nfe/Inutilizacao.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/NotaFiscal.h"
#include "platform/nfe/SSL.h"
#include "platform/nfe/TabelaServicos.h"
#include "platform/nfe/TextoSefaz.h"
#include "platform/nfe/WebServices.h"

class TACBrNFe
{
public:
    TACBrNFe();
    ~TACBrNFe();
    TACBrNFe(const TACBrNFe &) = delete;
    TACBrNFe &operator=(const TACBrNFe &) = delete;

    TConfiguracoes Configuracoes;
    TSSL SSL;
    TNotasFiscais NotasFiscais;
    TEventoNFe EventoNFe;
    TInutNFe InutNFe;
    TWebServices WebServices;

    std::function<void()> OnStatusChange;
    TStatusACBrNFe Status() const { return m_status; }
    void setStatus(TStatusACBrNFe status);

    // Sending, defined by the web-service half.
    bool Enviar(const QString &ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Consultar(const QString &AChave = QString(), bool AExtrairEventos = false);
    bool EnviarEvento(int idLote);

    // The signed number-range invalidation (inutNFe 4.00) for the configured
    // state and environment. Checks the CNPJ (error "CNPJ: <cnpj>, inválido."),
    // a justification of at least 15 characters, the year, series and numbers.
    QByteArray GerarInutilizacao(const QString &CNPJ, const QString &Justificativa, int Ano, int Modelo,
        int Serie, int NumeroInicial, int NumeroFinal);

    // Signs the first element named `elemento` of `xml` with the valid store certificate.
    QByteArray Assinar(const QByteArray &xml, const char *elemento);

    // "" when valid or when the schema file is absent (SEFAZ checks anyway).
    QString ValidarSchema(const QByteArray &xml, const QString &schemaFile) const;
    void ValidarOuLevantar(const QByteArray &xml, const QString &schemaFile) const;
    QString PathSchemas() const;

    nfe::TabelaServicos Servicos() const;

    // Text with accents removed when Geral.RetirarAcentos is on.
    QString TratarTexto(const QString &s) const;

private:
    TStatusACBrNFe m_status = stIdle;
};
