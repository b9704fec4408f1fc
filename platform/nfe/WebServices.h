#pragma once

// The web-service half of the NF-e component: the calls to SEFAZ's NFC-e 4.00
// services (SOAP 1.2 over HTTPS with the store certificate) and their answers,
// in the fields the programs read.
//
// Every call blocks in a local event loop (platform/net): the window keeps
// painting, user input waits. A caller driven by a timer stops it before
// calling; a call made while another one is under way (a timer firing inside
// the wait) is refused with a try-again error. Failures are raised as
// EACBrNFeException with the texts of Falhas.h, which the roads classify
// there: a failed exchange or an answer that says nothing final tries again,
// certificate and schema failures keep their words, and SEFAZ's refusals give
// its own reason (xMotivo).
//
// Answers are read by SEFAZ's namespace and local name, whatever prefix the
// server gives it. Each RetornoWS holds the answer element as the default
// namespace writes it (the roads cut it by text); a protocol, event answer or
// answer kept in a file declares on itself the namespaces in scope where it
// was cut, so it parses alone and never changes the signature next to it.
//
// With Geral.Salvar the messages are kept in the save folders: the lot
// "<lote>-env-lot.XML"/"<lote>-pro-lot.XML", the status query
// "<key>-ped-sit.XML"/"<key>-sit.XML", the event "<lote>-ped-eve.XML",
// "<lote>-eve.XML" (PathEvento) and "<key><seq>-eve.XML" (PathSalvar), the
// accepted event "110111<key><seq 2 digits>-procEventoNFe.XML" (PathEvento),
// the invalidation "<id>-ped-inu.xml", "<id>-inu.xml", "<id>-procInutNFe.xml"
// (PathInu) and the service status "<time>-ped-sta.xml"/"<time>-sta.xml".

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/nfe/Configuracoes.h"

class TSSL;
class TNotasFiscais;
class TEventoNFe;
struct TInutNFe;
namespace nfe::soap {
struct Contexto;
}

// The authorisation of the last Enviar: the protocol's code and reason when the
// answer carried one, else the lot's. Reset at the start of each send.
struct TNFeRecepcao
{
    int cStat = 0;
    QString xMotivo;
    QString Recibo; // receipt number when SEFAZ answered 103
    QDateTime dhRecbto;
    QString verAplic;
    int cUF = 0;
    QByteArray RetornoWS; // the answer message (retEnviNFe)
};

// The receipt query that follows an answer 103.
struct TNFeRetRecepcao
{
    QString Recibo;
    int cStat = 0;
    QString xMotivo;
    QByteArray RetornoWS; // the last retConsReciNFe
};

// Status query by access key (consSitNFe). Executar raises when the exchange
// fails or SEFAZ did not serve the query (service stopped, consumption limit: a
// try-again text); SEFAZ's answer, whatever it is, lands in the fields.
class TNFeConsulta
{
public:
    QString NFeChave;
    int cStat = 0;
    QString XMotivo;
    QString Protocolo; // nProt of the note's authorisation, "" when none
    QDateTime dhRecbto; // the protocol's reception time
    QString digVal; // SEFAZ's digest of the note
    QString RetornoWS; // SEFAZ's answer (retConsSitNFe) as text
    QByteArray protNFe; // the protNFe element's text, empty when none

    bool Executar();

private:
    friend class TWebServices;
    const nfe::soap::Contexto *m_contexto = nullptr;
};

struct TRetInfEvento
{
    int tpAmb = 0;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    QString tpEvento;
    QString xEvento;
    int nSeqEvento = 0;
    QDateTime dhRegEvento;
    QString nProt;
    QByteArray XML; // the retEvento element's text
};

struct TRetEventoItem
{
    TRetInfEvento RetInfEvento;
};

struct TRetEventoNFe
{
    QString idLote;
    int tpAmb = 0;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QList<TRetEventoItem> retEvento;
};

struct TNFeEnvEvento
{
    TRetEventoNFe EventoRetorno;
    QByteArray RetornoWS;
};

// The number-range invalidation's answer.
struct TNFeInutilizacao
{
    int cStat = 0;
    QString xMotivo;
    QDateTime dhRecbto;
    QString Protocolo;
    QString verAplic;
    int cUF = 0;
    int tpAmb = 0;
    QString ID;
    QByteArray RetornoWS;
};

// SEFAZ's service status. Executar raises only when the exchange fails.
class TNFeStatusServico
{
public:
    // The request and answer files the last Executar kept (Geral.Salvar), as
    // written; the request's also when the exchange then failed.
    QStringList ArquivosSalvos;
    int cStat = 0;
    QString xMotivo;
    QString verAplic;
    int cUF = 0;
    int tpAmb = 0;
    QDateTime dhRecbto;
    int TMed = 0;
    QString xObs;
    QByteArray RetornoWS;

    bool Executar();

private:
    friend class TWebServices;
    const nfe::soap::Contexto *m_contexto = nullptr;
};

class TWebServices
{
public:
    // Calls SEFAZ with the settings and the certificate side given; keeps the
    // invalidation it builds in `inutilizacao`; reports progress to `status`.
    TWebServices(const TConfiguracoes &configuracoes, TSSL &ssl, TInutNFe &inutilizacao,
        std::function<void(TStatusACBrNFe)> status);
    ~TWebServices();
    TWebServices(const TWebServices &) = delete;
    TWebServices &operator=(const TWebServices &) = delete;

    TNFeRecepcao Enviar;
    TNFeRetRecepcao Retorno;
    TNFeConsulta Consulta;
    TNFeEnvEvento EnvEvento;
    TNFeInutilizacao Inutilizacao;
    TNFeStatusServico StatusServico;

    // Number-range invalidation for the configured state and environment.
    // Returns normally only when SEFAZ approves it (102); raises otherwise with
    // SEFAZ's reason, or with the component's check of the fields.
    void Inutiliza(const QString &CNPJ, const QString &AJustificativa, int Ano, int Modelo, int Serie,
        int NumeroInicial, int NumeroFinal);

    // The roots a SEFAZ server must chain to (PEM file). Empty: the services
    // table's [TLS] ArquivoCAs (relative to the table's folder), else
    // "ACs-ICP-Brasil.pem" beside the table; when that file is absent too, the
    // system's bundle. The server is verified in every case.
    QString ArquivoCAs;

    // The component's sends (TACBrNFe::Enviar, Consultar and EnviarEvento).
    // enviarLote fills Enviar (and Retorno after a receipt) and returns only
    // when the first note is authorised, its protocol attached. consultarNota
    // fills Consulta and attaches an authorising protocol to the loaded note
    // of that key (the first note's key when none is given); it raises when the
    // digests differ or SEFAZ's answer says nothing of the key. enviarEventos
    // fills EnvEvento and returns only when every event sent came back
    // registered. Every other outcome raises a text of Falhas.h.
    void enviarLote(TNotasFiscais &notas, const QString &lote, bool sincrono);
    void consultarNota(TNotasFiscais &notas, const QString &chave);
    void enviarEventos(TEventoNFe &eventos, int idLote);

private:
    const TConfiguracoes &m_configuracoes;
    TSSL &m_ssl;
    TInutNFe &m_inutilizacao;
    std::unique_ptr<nfe::soap::Contexto> m_contexto;
};
