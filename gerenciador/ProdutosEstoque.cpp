/*
 * Pushes the products short of stock to the backend, page by page. A first query counts them; each
 * later one reads the rows after the cursor into the shared Reg_Prod list, moves the cursor to the
 * last row and hands the list to the backend. The counters and the cursor live in the shared
 * synchronisation fields, so the count must come before the pages, and the pages must run in
 * order.
 */
#include "gerenciador/ProdutosEstoque.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <stdexcept>

#include "foundation/Data_Modulo1.h"
#include "foundation/FuncArquivos.h"
#include "foundation/FuncLog.h"
#include "foundation/ObjetoIni.h"
#include "gerenciador/BancoRetaguarda.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

using namespace Qt::Literals::StringLiterals;
using gerenciador::Reg_Prod;

namespace {

constexpr quint16 kTentativasPing = 6;
constexpr quint16 kBufferPing = 16;

// The count and the pages share this condition, so that they cover the same products. With minimo
// 10, qtest 10 qualifies; with minimo 0, qtest 0 does not but -1 does. The outer parentheses
// matter: the page query appends an AND, which binds tighter than OR.
const QString kRestricao = u"((qtest <= ProdExt.minimo AND ProdExt.minimo <> 0) OR qtest < 0)"_s;

const QString kContagem = u"SELECT COUNT(*) AS qtdprodutos FROM ProdExt WHERE "_s + kRestricao;

// The cursor is a bound value: a key with a quote in it is just a key.
const QString kConsultaPagina
    = u"SELECT cnpj, id_prodext, ProdExt.ativo, ProdExt.minimo, id_produto, descricao, id_loja, "
      u"media_dia, venda, custimpo, qtest, ult_venda, ult_compra, abc, custunit "
      u"FROM ProdExt LEFT JOIN Produtos ON id_produto = id_prod "
      u"LEFT JOIN Lojas ON id_loja = \"id_Loja\" "
      u"WHERE "_s
    + kRestricao + u" AND id_prodext > ? ORDER BY id_prodext LIMIT 500"_s;

// An error of the database or of a column's value, for the "Sql Prod" line.
class ErroSql : public std::runtime_error
{
public:
    // Stored as UTF-8, which the handler in BuscaSql decodes again, so accents survive.
    explicit ErroSql(const QString &texto)
        : std::runtime_error(texto.toStdString())
    {
    }
};

// A numeric column read exactly (the query asks for the server's text).
rtl::Currency moeda(const QVariant &v)
{
    if (v.isNull())
        return {};
    QString texto = v.toString();
    // "12.50" becomes "12,50" before the conversion.
    texto.replace(u'.', u',');
    return rtl::StrToCurr(texto);
}

// A text column; a date reads as the programs write dates.
QString texto(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return rtl::DateToStr(v.toDate());
    case QMetaType::QDateTime:
        return rtl::DateTimeToStr(v.toDateTime());
    default:
        return v.toString();
    }
}

qint64 inteiro(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Text such as "12.5" raises here, and BuscaSql then gives up the whole page unsent.
    if (!ok)
        throw ErroSql(u"valor não inteiro: "_s + v.toString());
    return n;
}

} // namespace

TProdutosEstoque::TProdutosEstoque(
    TCamposSincronizacao &campos, TBancoRetaguarda &banco, TBackendRest &backend)
    : m_campos(campos)
    , m_banco(banco)
    , m_backend(backend)
{
}

void TProdutosEstoque::PreparaTransmissaoProdutos()
{
    m_campos.publicQuantosTransmitidos = 0;
    m_campos.publicSeraoTransmitidos = 0;
    Reg_Prod.clear();
    // The result is ignored because "Cnt" returns false even on success; its answer is the field.
    // After a failed count the field is still 0, and the loop does not run.
    BuscaSql(u"Cnt"_s);
    // With 1200 products the pages bring 500, 500 and 200 rows; the total goes 500, 1000, 1200 and
    // the loop ends.
    while (m_campos.publicQuantosTransmitidos < m_campos.publicSeraoTransmitidos)
        if (!BuscaSql(u"Prd"_s))
            break;
    // Hours pass until the next window: no connection is kept open meanwhile.
    if (m_banco.FDConnection1.isOpen())
        m_banco.Desconecta();
}

bool TProdutosEstoque::BuscaSql(const QString &cTipo)
{
    if (!m_banco.ParametrizaServidor())
        return false;
    if (!ClObjetoIni || !TFuncGerais::Ping(ClObjetoIni->BancoEndereco, kTentativasPing, kBufferPing))
        return false;

    const bool pagina = cTipo == u"Prd"_s;
    try {
        QSqlDatabase &conexao = m_banco.FDConnection1;
        if (!conexao.isOpen() && !conexao.open())
            throw ErroSql(TFuncGerais::MensagemErroBanco(conexao.lastError()));
        QSqlQuery query(conexao);
        query.setForwardOnly(true);
        // Must precede the execution: numeric columns then arrive as text, and moeda reads them
        // without passing through a rounded double.
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query.prepare(pagina ? kConsultaPagina : kContagem))
            throw ErroSql(TFuncGerais::MensagemErroBanco(query.lastError()));
        // A total of zero marks the first page, so a cursor left by an earlier push is not used.
        if (pagina)
            query.addBindValue(
                m_campos.publicQuantosTransmitidos == 0 ? u"000000000000"_s : m_campos.pIdChave);
        if (!query.exec())
            throw ErroSql(TFuncGerais::MensagemErroBanco(query.lastError()));

        if (!pagina) {
            m_campos.publicSeraoTransmitidos
                = query.next() ? qint32(inteiro(query.value(u"qtdprodutos"_s))) : 0;
            return false;
        }

        Reg_Prod.clear();
        const QSqlRecord colunas = query.record();
        const auto coluna
            = [&](const char *nome) { return query.value(colunas.indexOf(QLatin1StringView(nome))); };
        while (query.next()) {
            TReg_Prod p;
            p.id_prodext = texto(coluna("id_prodext"));
            // Copy counts from 1: cnpj "111" and id_prodext "ABCDEFGHIJKL" give "111ABCDEFGHIJ".
            p.id_chave = texto(coluna("cnpj")) + rtl::Copy(p.id_prodext, 1, 10);
            p.ativo = qint32(inteiro(coluna("ativo")));
            p.id_produto = inteiro(coluna("id_produto"));
            p.descricao = texto(coluna("descricao"));
            p.id_loja = qint32(inteiro(coluna("id_loja")));
            p.minimo = moeda(coluna("minimo"));
            p.media_dia = moeda(coluna("media_dia"));
            p.venda = moeda(coluna("venda"));
            p.custimpo = moeda(coluna("custimpo"));
            p.qtest = moeda(coluna("qtest"));
            p.ult_venda = texto(coluna("ult_venda"));
            p.ult_compra = texto(coluna("ult_compra"));
            p.abc = texto(coluna("abc"));
            p.custunit = moeda(coluna("custunit"));
            Reg_Prod.append(p);
        }
        // next() also returns false on an error; without this test a page cut off midway would
        // pass for a complete one.
        if (query.lastError().isValid())
            throw ErroSql(TFuncGerais::MensagemErroBanco(query.lastError()));
        m_campos.pIdChave = Reg_Prod.isEmpty() ? QString() : Reg_Prod.last().id_prodext;
    } catch (const std::exception &e) {
        TFuncGerais::GravaTag(u"Sql Prod"_s, QString::fromUtf8(e.what()));
        return false;
    }

    // An empty page leaves the cursor empty and stops here, as when products were restocked after
    // the count.
    if (m_campos.pIdChave.size() < 8) {
        TFuncGerais::GravaTag(u"SQL Negat"_s, u"pIdChave vazio, EOF"_s);
        return false;
    }
    // Rows count before they are sent; the backend's answer then decides whether the caller asks
    // for another page.
    m_campos.publicQuantosTransmitidos += qint32(Reg_Prod.size());
    return m_backend.UpsertProdutoErp();
}
