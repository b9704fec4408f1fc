/*
 * Joins the NF-e parts into one component that shares a single Configuracoes and a single SSL. The
 * methods here mostly forward to those parts or to the nfe functions with the shared settings.
 * Progress flows back from WebServices through setStatus to OnStatusChange.
 */
#include "platform/nfe/TACBrNFe.h"

#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"

// Members are built in the header's order, so Configuracoes, SSL and InutNFe must stay declared
// above WebServices, which is handed all three. The callback captures this, which ties WebServices
// to this very object.
TACBrNFe::TACBrNFe()
    : SSL(Configuracoes)
    , NotasFiscais(Configuracoes, SSL)
    , EventoNFe(Configuracoes, SSL)
    , WebServices(Configuracoes, SSL, InutNFe, [this](TStatusACBrNFe s) { setStatus(s); })
{
    nfe::initXmlLibraries();
}

TACBrNFe::~TACBrNFe() = default;

void TACBrNFe::setStatus(TStatusACBrNFe status)
{
    // Stored before the handler runs, so a handler that reads Status() sees the new value.
    m_status = status;
    if (OnStatusChange)
        OnStatusChange();
}

QString TACBrNFe::PathSchemas() const
{
    return nfe::pastaSchemas(Configuracoes.Arquivos);
}

QString TACBrNFe::ValidarSchema(const QByteArray &xml, const QString &schemaFile) const
{
    return nfe::validarSchema(Configuracoes, xml, schemaFile);
}

void TACBrNFe::ValidarOuLevantar(const QByteArray &xml, const QString &schemaFile) const
{
    nfe::validarOuLevantar(Configuracoes, xml, schemaFile);
}

nfe::TabelaServicos TACBrNFe::Servicos() const
{
    return nfe::TabelaServicos(Configuracoes.Arquivos.ArquivoServicos);
}

QString TACBrNFe::TratarTexto(const QString &s) const
{
    return nfe::tratarTexto(Configuracoes.Geral, s);
}

QByteArray TACBrNFe::Assinar(const QByteArray &xml, const char *elemento)
{
    return nfe::XmlSigner::signDocument(xml, elemento, SSL.certificadoValido());
}

QByteArray TACBrNFe::GerarInutilizacao(const QString &CNPJ, const QString &Justificativa, int Ano, int Modelo,
    int Serie, int NumeroInicial, int NumeroFinal)
{
    return nfe::gerarInutilizacao(
        InutNFe, Configuracoes, SSL, CNPJ, Justificativa, Ano, Modelo, Serie, NumeroInicial, NumeroFinal);
}

bool TACBrNFe::Enviar(const QString &ALote, bool /*Imprimir*/, bool Sincrono, bool /*Zipado*/)
{
    WebServices.enviarLote(NotasFiscais, ALote, Sincrono);
    // A refusal or failure leaves enviarLote as an exception, so false is never returned.
    return true;
}

bool TACBrNFe::Consultar(const QString &AChave, bool /*AExtrairEventos*/)
{
    WebServices.consultarNota(NotasFiscais, AChave);
    return true;
}

bool TACBrNFe::EnviarEvento(int idLote)
{
    WebServices.enviarEventos(EventoNFe, idLote);
    return true;
}
