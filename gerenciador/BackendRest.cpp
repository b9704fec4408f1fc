/*
 * Sends sales totals and product rows as JSON to a REST backend and reports whether each batch was
 * accepted. The Upsert methods build rows with LinhaJson and pass them to executa, which wraps
 * them in one body, posts it and judges the answer; its failures end in registra, which writes the
 * log line. The data comes from the Reg_ lists and from the fields behind m_campos, so both must
 * be filled before a call. Configurado is meant to be asked first, because executa does not
 * consult it.
 */
#include "gerenciador/BackendRest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <algorithm>

#include "foundation/FuncArquivos.h"
#include "foundation/FuncLog.h"
#include "platform/net/HttpsClient.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

using namespace Qt::Literals::StringLiterals;

namespace gerenciador {

// Shared by the whole program and only read here: a push neither clears nor changes them, so
// whoever fills them must also empty them before the next load.
QList<TReg_Pagto> Reg_Pagto;
QList<TReg_Abc> Reg_Abc;
QList<TReg_Prod> Reg_Prod;

} // namespace gerenciador

using gerenciador::Reg_Abc;
using gerenciador::Reg_Pagto;
using gerenciador::Reg_Prod;

// What sets one remote call apart from another. The pointers are not owned; the instances below
// are static and point at string literals, so they stay valid.
struct TBackendRest::Procedimento
{
    // Last segment of the request's address, appended as it stands without URL encoding.
    const char *nome;
    const char *tag;
};

namespace {

// A row object with its members in the order they are added. QJsonObject would
// sort them and write amounts through double; the backend gets them as written
// here, amounts as their exact decimal value.
class LinhaJson
{
public:
    // Text goes through escapa, so quotes or line breaks in a description cannot break the body.
    LinhaJson &texto(const char *nome, const QString &valor)
    {
        membro(nome);
        m_bytes += '"' + escapa(valor) + '"';
        return *this;
    }
    // Written as plain digits, so a 64-bit id above 2^53 keeps its last digits, which a double
    // would lose.
    LinhaJson &inteiro(const char *nome, qint64 valor)
    {
        membro(nome);
        m_bytes += QByteArray::number(valor);
        return *this;
    }
    LinhaJson &valor(const char *nome, rtl::Currency v)
    {
        // JSON accepts only a point as decimal mark: 12,5 becomes 12.5, unquoted, so it arrives as
        // a number.
        membro(nome);
        // CurrToStr is the exact decimal text of the amount, with the decimal comma.
        m_bytes += rtl::CurrToStr(v).replace(u',', u'.').toLatin1();
        return *this;
    }
    QByteArray bytes() const { return '{' + m_bytes + '}'; }

private:
    // Starts a member, so it must run before the value is appended. The comma depends on m_bytes
    // already holding something, which leaves none before the first member. The name is not
    // escaped and must therefore be a plain literal.
    void membro(const char *nome)
    {
        if (!m_bytes.isEmpty())
            m_bytes += ',';
        m_bytes += '"' + QByteArray(nome) + "\":";
    }
    // Escapes what JSON forbids inside a string: the quote, the backslash and the control
    // characters below 0x20. Accented letters pass unchanged and become UTF-8 at the end.
    static QByteArray escapa(const QString &s)
    {
        QString out;
        out.reserve(s.size());
        for (const QChar c : s) {
            switch (c.unicode()) {
            case u'"':
                out += u"\\\""_s;
                break;
            case u'\\':
                out += u"\\\\"_s;
                break;
            case u'\n':
                out += u"\\n"_s;
                break;
            case u'\r':
                out += u"\\r"_s;
                break;
            case u'\t':
                out += u"\\t"_s;
                break;
            default:
                if (c.unicode() < 0x20)
                    out += u"\\u%1"_s.arg(c.unicode(), 4, 16, QChar(u'0'));
                else
                    out += c;
            }
        }
        return out.toUtf8();
    }

    QByteArray m_bytes;
};

// Joins finished rows without checking them. No rows gives {"p_dados":[]}, which is still valid
// JSON and is still posted.
QByteArray corpo(const QList<QByteArray> &linhas)
{
    QByteArray out = "{\"p_dados\":[";
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (i > 0)
            out += ',';
        out += linhas[i];
    }
    return out + "]}";
}

// The event log keeps the technician's view of a failure, not a whole page of
// HTML: a long answer is cut.
constexpr qsizetype kTextoMaximo = 1000;

QString textoFalha(const net::HttpsResponse &r)
{
    const QString host = r.host;
    // Appended with + after the arg calls, so a percent sign in the detail is never taken for a
    // placeholder.
    const QString detalhe = r.detail.isEmpty() ? QString() : u": "_s + r.detail;
    switch (r.failure) {
    case net::Failure::TimedOut:
        return u"TimeOut: o backend %1 não respondeu em %2 ms"_s.arg(host).arg(r.timeoutMs);
    case net::Failure::NoAnswer:
        return u"Sem resposta do backend %1"_s.arg(host) + detalhe;
    case net::Failure::HostNotFound:
        return u"Nome do servidor do backend %1 não resolvido"_s.arg(host) + detalhe;
    case net::Failure::Refused:
        return u"Conexão recusada pelo backend %1"_s.arg(host) + detalhe;
    case net::Failure::Closed:
        return u"Conexão encerrada pelo backend %1 antes da resposta"_s.arg(host) + detalhe;
    case net::Failure::Tls:
        return u"Falha na conexão segura (TLS) com o backend %1"_s.arg(host) + detalhe;
    case net::Failure::TooLarge:
        return u"Resposta do backend %1 maior que o limite"_s.arg(host);
    case net::Failure::Busy:
        return u"Outra chamada ao backend já está em andamento"_s;
    case net::Failure::InvalidAddress:
        return u"Endereço do backend inválido: %1"_s.arg(r.detail);
    // executa does not pass None or HttpStatus here; they are listed beside Network and would get
    // the same general text.
    case net::Failure::None:
    case net::Failure::HttpStatus:
    case net::Failure::Network:
        break;
    }
    return u"Falha de comunicação com o backend %1"_s.arg(host) + detalhe;
}

// The backend's message as text: a string as it stands, nothing when absent,
// any other value in its JSON form.
QString textoJson(const QJsonValue &v)
{
    if (v.isString() || v.isUndefined() || v.isNull())
        return v.toString();
    // QJsonDocument holds only an object or an array at its top, so a bare value is wrapped first:
    // 42 is written as [42], and cutting the first and last byte gives 42 back.
    const QByteArray dentro = QJsonDocument(QJsonArray { v }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(dentro.mid(1, dentro.size() - 2)); // without the array's brackets
}

} // namespace

// Keeps a reference to campos, which must outlive this object; later changes to the address or the
// key take effect at the next call.
TBackendRest::TBackendRest(TCamposSincronizacao &campos, const QString &arquivoCa)
    : m_campos(campos)
    , m_arquivoCa(arquivoCa)
{
}

bool TBackendRest::Configurado()
{
    if (!rtl::Trim(m_campos.pURL_API).isEmpty())
        return true;
    const QString dia = TFuncGerais::Dat_Car(rtl::Date());
    // The day is remembered in the shared fields, not in this object, so a new client on the same
    // day does not repeat the line.
    if (m_campos.pDiaSemBackend != dia) {
        m_campos.pDiaSemBackend = dia;
        TFuncGerais::GravaTag(u"Sem API"_s,
            u"Endereço do backend não configurado (SERVIDORWEB, URL_API): vendas e produtos não são enviados"_s);
    }
    return false;
}

// Takes the text by value because it edits it. The masking must come before the cut: a key lying
// across the cut would otherwise be shortened, no longer match, and leave its beginning in the
// log.
void TBackendRest::registra(const Procedimento &procedimento, QString texto)
{
    // Whatever the answer or the transport says, the key never reaches the log.
    const QString chave = rtl::Trim(m_campos.ASupabaseKey);
    // The length test also keeps out an empty key, which replace would match at every position,
    // filling the text with asterisks.
    if (chave.size() >= 8)
        texto.replace(chave, u"***"_s);
    if (texto.size() > kTextoMaximo)
        texto = texto.left(kTextoMaximo) + u" ..."_s;
    TFuncGerais::GravaTag(QString::fromLatin1(procedimento.tag), texto);
}

// Makes one blocking call and returns true only at the success test near the end. Each earlier way
// out writes its own log line first, so callers need not log a false result.
bool TBackendRest::executa(const Procedimento &procedimento, const QList<QByteArray> &linhas)
{
    QString base = rtl::Trim(m_campos.pURL_API);
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + u"/rest/v1/rpc/"_s + QString::fromLatin1(procedimento.nome));
    // The key travels in a header: it goes to a verified https server or nowhere.
    if (!url.isValid() || url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0
        || url.host().isEmpty()) {
        // User information and query are stripped from the logged address, since either may carry
        // credentials.
        registra(procedimento,
            u"Endereço do backend recusado (precisa ser https://): %1"_s.arg(
                url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        return false;
    }

    net::HttpsSettings s;
    if (!rtl::Trim(m_arquivoCa).isEmpty()) {
        s.caCertificates = net::loadCaBundle(rtl::Trim(m_arquivoCa));
        // A configured file that yields no certificate ends the call here, before anything is
        // sent, instead of going on without the authority that was asked for.
        if (s.caCertificates.isEmpty()) {
            registra(procedimento,
                u"Arquivo de certificados do backend (SERVIDORWEB, CA_API) ilegível ou vazio: %1"_s.arg(
                    m_arquivoCa));
            return false;
        }
    }
    s.timeoutMs = TimeOut;
    const QByteArray chave = rtl::Trim(m_campos.ASupabaseKey).toUtf8();
    s.headers = { { "apikey", chave }, { "Authorization", "Bearer " + chave } };

    const net::HttpsResponse r = net::HttpsClient(s).post(url, corpo(linhas), "application/json");
    // HttpStatus is let through on purpose: the status test below then logs the backend's own
    // error body, which says more than a transport text.
    if (r.failure != net::Failure::None && r.failure != net::Failure::HttpStatus) {
        registra(procedimento, textoFalha(r));
        return false;
    }
    // Only 200 will do; a 201 or an empty 204 counts as a failure.
    if (r.httpStatus != 200 || r.body.isEmpty()) {
        registra(procedimento,
            r.body.isEmpty() ? u"HTTP %1 sem conteúdo"_s.arg(r.httpStatus) : QString::fromUtf8(r.body));
        return false;
    }

    QJsonParseError erro;
    // A parse error needs no test of its own: the document is then null, neither object nor array,
    // and falls into the unexpected-answer branch.
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &erro);
    QJsonObject resposta;
    if (doc.isObject())
        resposta = doc.object();
    else if (doc.isArray() && !doc.array().isEmpty() && doc.array().first().isObject())
        resposta = doc.array().first().toObject();
    else {
        registra(procedimento, u"Resposta inesperada do backend: "_s + QString::fromUtf8(r.body));
        return false;
    }
    // A strict comparison: the text "true", the number 1 or a missing member all count as failure.
    if (resposta.value(u"success"_s) == QJsonValue(true))
        return true;
    registra(procedimento, textoJson(resposta.value(u"message"_s)));
    return false;
}

// The row's key is store, day and terminal run together, so pCnpjVendas and pData must already
// belong to the totals passed in. With day 240131 and terminal 001 it ends in 240131001.
bool TBackendRest::UpsertVendasPDV(const QString &cPDV, rtl::Currency t_vendas, rtl::Currency t_cancelados,
    rtl::Currency t_descontos, rtl::Currency t_nfi, rtl::Currency t_cupons)
{
    static const Procedimento p { "upsert_vendas_pdv", "Ven PDV" };
    return executa(p,
        { LinhaJson()
                .texto("id_chave", m_campos.pCnpjVendas + m_campos.pData + cPDV)
                .valor("t_vendas", t_vendas)
                .valor("t_cancelados", t_cancelados)
                .valor("t_descontos", t_descontos)
                .valor("t_nfi", t_nfi)
                .valor("t_cupons", t_cupons)
                .bytes() });
}

// Sends the whole list in one request. The as_const keeps the loop from detaching the shared list.
bool TBackendRest::UpsertFinalizadoras()
{
    static const Procedimento p { "upsert_finalizadoras", "Ups Md Pg" };
    QList<QByteArray> linhas;
    for (const TReg_Pagto &r : std::as_const(Reg_Pagto))
        linhas.append(LinhaJson()
                          .texto("id_chave", r.id_chave)
                          .texto("descricao", r.Descricao)
                          .inteiro("qtde", r.Qtde)
                          .valor("valor", r.Valor)
                          .bytes());
    return executa(p, linhas);
}

bool TBackendRest::UpsertFaixaHoraria()
{
    static const Procedimento p { "upsert_faixahoraria", "Usert Fx" };
    LinhaJson linha;
    linha.texto("id_chave", m_campos.pCnpjVendas + m_campos.pData);
    // Index 0 goes out as v1 and index 18 as v19; the array's twentieth element is not sent. The
    // temporary name lives until the end of the statement, long enough for valor to copy it.
    for (int i = 0; i < 19; ++i)
        linha.valor(QByteArray("v" + QByteArray::number(i + 1)).constData(), m_campos.vFaixas[i]);
    return executa(p, { linha.bytes() });
}

// Ends even when the backend is down, because each call moves the counter whatever its result,
// which is ignored here. With 1200 entries it makes three calls of 501, 501 and 198 rows; with
// none it makes no call.
void TBackendRest::PreparaTransmissaoABC()
{
    m_campos.publicAbcTransmitidos = 0;
    while (m_campos.publicAbcTransmitidos < Reg_Abc.size())
        UpsertVendasAbc();
}

bool TBackendRest::UpsertVendasAbc()
{
    static const Procedimento p { "upsert_abc", "Upser ABC" };
    // Index of the last row, inclusive, capped at the end of the list. Called with the counter
    // already past the end, or with an empty list (-1), the loop adds nothing and an empty batch
    // is posted.
    const qint32 ultimo = std::min<qint32>(m_campos.publicAbcTransmitidos + 500, qint32(Reg_Abc.size()) - 1);
    QList<QByteArray> linhas;
    while (m_campos.publicAbcTransmitidos <= ultimo) {
        const TReg_Abc &r = Reg_Abc.at(m_campos.publicAbcTransmitidos);
        linhas.append(LinhaJson()
                          .texto("id_chave", r.id_chave)
                          .texto("ean", r.Ean)
                          .texto("descricao", r.Descricao)
                          .valor("qtde", r.Qtde)
                          .valor("valor", r.Valor)
                          .bytes());
        // Advanced before the request is made, so a refused chunk is not offered again until
        // PreparaTransmissaoABC resets the counter.
        ++m_campos.publicAbcTransmitidos;
    }
    return executa(p, linhas);
}

// The page goes out as one request, with no splitting here: its size is whatever the caller loaded
// into Reg_Prod, and one false result stands for the whole page.
bool TBackendRest::UpsertProdutoErp()
{
    static const Procedimento p { "upsert_produto_erp", "Ups Prod" };
    QList<QByteArray> linhas;
    for (const TReg_Prod &r : std::as_const(Reg_Prod))
        linhas.append(LinhaJson()
                          .inteiro("ativo", r.ativo)
                          .inteiro("id_produto", r.id_produto)
                          .texto("descricao", r.descricao)
                          .inteiro("id_loja", r.id_loja)
                          .valor("minimo", r.minimo)
                          .valor("media_dia", r.media_dia)
                          .valor("venda", r.venda)
                          .valor("custimpo", r.custimpo)
                          .valor("qtest", r.qtest)
                          .texto("ult_venda", r.ult_venda)
                          .texto("ult_compra", r.ult_compra)
                          .texto("abc", r.abc)
                          .valor("custunit", r.custunit)
                          .texto("id_chave", r.id_chave)
                          .bytes());
    return executa(p, linhas);
}
