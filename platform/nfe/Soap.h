#pragma once

// One exchange with a SEFAZ service: the message inside a SOAP 1.2 envelope,
// POSTed over HTTPS with the store certificate to the address of the services
// table, one exchange at a time. Every failure to get SEFAZ's answer raises a
// try-again text of Falhas.h.

#include <functional>

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include "platform/net/HttpsClient.h"
#include "platform/nfe/Configuracoes.h"
#include "platform/nfe/XmlDocument.h"

class TSSL;

namespace nfe::soap {

// A SEFAZ service: the services table's key, the SOAP operation and the root of
// its answer. The WSDL namespace and the action follow SEFAZ's published
// pattern; a state that differs is set in the services table with the keys
// "<service>_Namespace" and "<service>_Acao".
struct Servico
{
    const char *nome;
    const char *operacao;
    const char *raizResposta;
};

inline constexpr Servico kAutorizacao { "NFeAutorizacao4", "nfeAutorizacaoLote", "retEnviNFe" };
inline constexpr Servico kRetAutorizacao { "NFeRetAutorizacao4", "nfeRetAutorizacaoLote", "retConsReciNFe" };
inline constexpr Servico kConsulta { "NFeConsultaProtocolo4", "nfeConsultaNF", "retConsSitNFe" };
inline constexpr Servico kEvento { "NFeRecepcaoEvento4", "nfeRecepcaoEvento", "retEnvEvento" };
inline constexpr Servico kInutilizacao { "NFeInutilizacao4", "nfeInutilizacaoNF", "retInutNFe" };
inline constexpr Servico kStatus { "NFeStatusServico4", "nfeStatusServicoNF", "retConsStatServ" };

// What an exchange uses of the component: its settings, its certificate side,
// the CA bundle the server must chain to (empty: the services table's) and
// where progress goes.
struct Contexto
{
    const TConfiguracoes &configuracoes;
    TSSL &ssl;
    const QString &arquivoCAs;
    std::function<void(TStatusACBrNFe)> status;
};

// SEFAZ's answer: the parsed document and its answer element.
struct Resposta
{
    XmlDocument doc;
    xmlNodePtr ret = nullptr; // the answer's element (retEnviNFe...), of SEFAZ's namespace
    QByteArray xml; // that element alone, with the namespaces in scope declared on it
    QByteArray padrao; // the same in the default namespace, unprefixed: RetornoWS
};

// One SEFAZ call at a time per thread: a timer that fires while a call waits
// must not start another one on the same component state. Raises the
// try-again text when one is under way.
class Exclusiva final
{
public:
    Exclusiva();
    ~Exclusiva();
    Exclusiva(const Exclusiva &) = delete;
    Exclusiva &operator=(const Exclusiva &) = delete;
};

// Reports a call's progress; idle again when the call ends, however it ends.
class Progresso final
{
public:
    Progresso(const Contexto &contexto, TStatusACBrNFe status);
    ~Progresso();
    Progresso(const Progresso &) = delete;
    Progresso &operator=(const Progresso &) = delete;

private:
    const Contexto &m_contexto;
};

// The transport with the store certificate (raising its own texts when it is
// missing or expired), the CA bundle, the time-out, the TLS version and the proxy.
net::HttpsSettings transporte(const Contexto &contexto);

// One SOAP 1.2 exchange of `mensagem` with the service.
Resposta chamar(const Contexto &contexto, const net::HttpsSettings &transporte, const Servico &servico,
    const QByteArray &mensagem);

// The message without its XML declaration, or with the component's own.
QByteArray semDeclaracao(const QByteArray &xml);
QByteArray comDeclaracao(const QByteArray &xml);

// The namespace attribute of SEFAZ's messages, for messages built as text.
inline const QByteArray kAtributoNs = QByteArrayLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

} // namespace nfe::soap
