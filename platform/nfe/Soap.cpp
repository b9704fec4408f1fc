/*
 * Turns a message into one HTTPS exchange with SEFAZ and its reply into a Resposta. A caller holds
 * an Exclusiva for the whole call, then a Progresso, gets its settings from transporte and hands
 * them to chamar, which may run several times with the same settings. chamar takes address,
 * namespace and action from the services table, and raises an EACBrNFeException when the reply
 * lacks the expected root. The only state kept between calls is the flag behind Exclusiva.
 */
#include "platform/nfe/Soap.h"

#include <QDir>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>

#include "platform/nfe/Falhas.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/RespostaSefaz.h"
#include "platform/nfe/SSL.h"
#include "platform/nfe/TabelaServicos.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/IniFile.h"

using namespace Qt::StringLiterals;

namespace nfe::soap {

namespace {

// One flag per thread, so it needs no lock and calls on different threads do not refuse each
// other.
thread_local bool t_emAndamento = false;

QString arquivoCAs(const Contexto &c)
{
    const QString configurado = c.arquivoCAs.trimmed();
    // A path set on the component wins and is used as given, without being tied to the table's
    // folder.
    if (!configurado.isEmpty())
        return rtl::toSlashes(configurado);
    const QString tabela = TabelaServicos(c.configuracoes.Arquivos.ArquivoServicos).arquivo();
    rtl::IniFile ini(tabela);
    QString v = rtl::toSlashes(ini.ReadString(u"TLS"_s, u"ArquivoCAs"_s, u"ACs-ICP-Brasil.pem"_s));
    // A relative name is taken from the table's folder, not the working directory: a table in
    // /opt/loja without the key gives /opt/loja/ACs-ICP-Brasil.pem.
    if (QDir::isRelativePath(v))
        v = QFileInfo(tabela).absolutePath() + u'/' + v;
    return v;
}

// The server's fault text, told along with a transport failure.
QString textoFault(xmlNodePtr root)
{
    xmlNodePtr fault = findDescendant(root, "Fault");
    if (!fault)
        return {};
    xmlNodePtr t = findDescendant(fault, "Text");
    // SOAP 1.2 puts the reason in Text, SOAP 1.1 in faultstring; a server may answer with either.
    if (!t)
        t = findDescendant(fault, "faultstring");
    return falhas::textoDoServidor(text(t).trimmed());
}

} // namespace

Exclusiva::Exclusiva()
{
    // Throwing from the constructor means this object's destructor does not run, so the refused
    // inner call leaves the flag set for the outer one.
    if (t_emAndamento)
        throw EACBrNFeException(falhas::chamadaEmAndamento());
    t_emAndamento = true;
}

Exclusiva::~Exclusiva()
{
    t_emAndamento = false;
}

Progresso::Progresso(const Contexto &contexto, TStatusACBrNFe status)
    : m_contexto(contexto)
{
    m_contexto.status(status);
}

Progresso::~Progresso()
{
    // This also runs while an exception unwinds, so the status callback must not throw here: that
    // would end the program.
    m_contexto.status(stIdle);
}

QByteArray semDeclaracao(const QByteArray &xml)
{
    QByteArray x = xml.trimmed();
    if (x.startsWith("<?xml")) {
        const qsizetype end = x.indexOf("?>");
        // The 2 skips the closing mark itself. A declaration that is not closed leaves the text as
        // it is.
        if (end >= 0)
            x = x.mid(end + 2).trimmed();
    }
    return x;
}

QByteArray comDeclaracao(const QByteArray &xml)
{
    return QByteArray(kXmlDeclaration) + semDeclaracao(xml);
}

net::HttpsSettings transporte(const Contexto &c)
{
    const Certificado &cert = c.ssl.certificadoValido();
    const TWebServicesConf &ws = c.configuracoes.WebServices;
    net::HttpsSettings s;
    s.localCertificate = QSslCertificate(cert.der(), QSsl::Der);
    // An e-CNPJ sits under intermediate CAs that a server may not hold: the
    // chain the certificate file carries goes along.
    if (!cert.cadeiaDer().isEmpty()) {
        // The chain starts with the store's own certificate and its issuers follow; without
        // issuers only localCertificate is set.
        s.localChain << s.localCertificate;
        for (const QByteArray &der : cert.cadeiaDer())
            s.localChain << QSslCertificate(der, QSsl::Der);
    }
    const QByteArray keyPem = cert.chavePem();
    s.privateKey = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    // The PEM text is tried as RSA first, and a null key means it was not, so EC is tried next.
    if (s.privateKey.isNull())
        s.privateKey = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    s.caCertificates = net::loadCaBundle(arquivoCAs(c));
    s.timeoutMs = ws.TimeOut;
    s.protocol = c.ssl.protocoloTls();
    s.proxyHost = ws.ProxyHost;
    // An empty, non-numeric or above 65535 port becomes 0.
    s.proxyPort = ws.ProxyPort.trimmed().toUShort();
    s.proxyUser = ws.ProxyUser;
    s.proxyPassword = ws.ProxyPass;
    return s;
}

Resposta chamar(
    const Contexto &c, const net::HttpsSettings &transp, const Servico &s, const QByteArray &mensagem)
{
    const TabelaServicos tabela(c.configuracoes.Arquivos.ArquivoServicos);
    const QString uf = c.configuracoes.WebServices.UF.value();
    const int tpAmb = codigoAmbiente(c.configuracoes.WebServices.Ambiente);
    const QString nome = QString::fromLatin1(s.nome);
    const QString url = tabela.endereco(uf, tpAmb, nome);
    if (url.isEmpty())
        throw EACBrNFeException(
            falhas::servicoSemEndereco(nome, TabelaServicos::secao(uf, tpAmb), tabela.arquivo()));
    QString ns = tabela.endereco(uf, tpAmb, nome + u"_Namespace"_s);
    if (ns.isEmpty())
        ns = u"http://www.portalfiscal.inf.br/nfe/wsdl/"_s + nome;
    QString acao = tabela.endereco(uf, tpAmb, nome + u"_Acao"_s);
    // The default follows the namespace found above, even one set in the table: for kStatus it
    // ends in NFeStatusServico4/nfeStatusServicoNF.
    if (acao.isEmpty())
        acao = ns + u'/' + QString::fromLatin1(s.operacao);
    // The action goes inside a quoted header parameter: nothing of the table's
    // text may close the quote or start another header.
    acao.remove(u'"').remove(u'\r').remove(u'\n');

    // The message goes in as XML, not as escaped text, so it must be well formed and lose its
    // declaration, which XML allows only at the very start of a document.
    const QByteArray envelope = QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>)")
        + R"(<soap12:Envelope xmlns:soap12="http://www.w3.org/2003/05/soap-envelope"><soap12:Body>)"
          "<nfeDadosMsg xmlns=\""
        + escape(ns).toUtf8() + "\">" + semDeclaracao(mensagem)
        + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    const QByteArray contentType = "application/soap+xml; charset=utf-8; action=\"" + acao.toUtf8() + '"';

    const net::HttpsResponse r = net::HttpsClient(transp).post(QUrl(url), envelope, contentType);
    if (!r.ok) {
        QString texto = falhas::transporte(r);
        if (!r.body.isEmpty()) {
            // The body of a failed exchange may not be XML at all; the parse error is then dropped
            // so that the transport failure is what the user reads.
            try {
                const QString fault = textoFault(XmlDocument::parse(r.body).root());
                if (!fault.isEmpty())
                    texto += u": "_s + fault;
            } catch (const EACBrNFeException &) {
            }
        }
        throw EACBrNFeException(texto);
    }

    Resposta out;
    try {
        out.doc = XmlDocument::parse(r.body);
    } catch (const EACBrNFeException &e) {
        throw EACBrNFeException(falhas::respostaInvalida(nome, e.message()));
    }
    // ret points into the tree that out.doc owns, so it can be used only while that document
    // lives.
    out.ret = resposta::descendente(out.doc.root(), s.raizResposta);
    if (!out.ret)
        throw EACBrNFeException(
            falhas::respostaSem(nome, QString::fromLatin1(s.raizResposta), textoFault(out.doc.root())));
    out.xml = resposta::fragmento(out.ret, out.ret);
    out.padrao = resposta::textoPadrao(out.ret, out.ret);
    return out;
}

} // namespace nfe::soap
