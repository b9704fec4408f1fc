#pragma once

// The NF-e component: one object that holds the NF-e settings and the store
// certificate, loads, regenerates, signs and writes NFC-e documents, builds the
// cancellation event and the number-range invalidation, and talks to SEFAZ's
// NFC-e 4.00 services. Each part works with the settings and certificate side
// the component hands it.
//
// What it promises:
//   - a document loaded and written unchanged is the same file byte for byte;
//     one whose fields changed is regenerated and signed again (NotaFiscal.h);
//   - every message it sends is signed with the valid store certificate and
//     checked against SEFAZ's schema when the schema file is there;
//   - a call to SEFAZ blocks in a local loop, one call at a time, and ends
//     within its time-out; SEFAZ's answer lands in WebServices' fields;
//   - every failure is an EACBrNFeException whose text Falhas.h builds and
//     classifies: try again, refused for its structure, certificate failure,
//     or SEFAZ's own reason.
// CMake's store_nfe_program_data(<target>) puts "Schemas" and
// "servicos-nfce.ini" beside an executable, as an installation has them.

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

    // The sends to SEFAZ: what each fills and raises is in WebServices.h.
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
