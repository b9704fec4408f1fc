#include "gerenciador/VendasDia.h"

#include <QHash>

#include "foundation/FuncArquivos.h"
#include "foundation/FuncLog.h"
#include "foundation/ObjetoIni.h"
#include "posfiles/ArquivoCupons.h"
#include "posfiles/NomesXml.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Win1252.h"

using namespace Qt::Literals::StringLiterals;
using gerenciador::Reg_Abc;
using gerenciador::Reg_Pagto;
using TFuncGerais::Programa;

namespace {

const QString kTag = u"LeCupons"_s;

// Where each product code sits in Reg_Abc, by the code's bytes as the coupon
// file has them: a day of a million item lines finds its entries without
// decoding a code. Rebuilt whenever Reg_Abc changed behind its back.
QHash<QByteArray, qsizetype> g_indiceAbc;

void confereIndice()
{
    if (g_indiceAbc.size() == Reg_Abc.size())
        return;
    g_indiceAbc.clear();
    for (qsizetype i = 0; i < Reg_Abc.size(); ++i)
        g_indiceAbc.insert(rtl::encodeWin1252(Reg_Abc.at(i).Ean), i);
}

// What one file adds to the day's totals, kept to be put back when the file
// breaks off while being read: such a file adds nothing.
struct Fotografia
{
    QList<TReg_Pagto> pagto = Reg_Pagto;
    QList<TReg_Abc> abc = Reg_Abc;
    QHash<QByteArray, qsizetype> indice = g_indiceAbc;
    std::array<rtl::Currency, 20> faixas;
    QString cnpj;
};

// A two-character column kept past the line it was cut from.
struct Texto2
{
    char c[2] = {};
    qsizetype n = 0;
    void de(QByteArrayView v)
    {
        n = std::min<qsizetype>(v.size(), 2);
        std::copy_n(v.data(), n, c);
    }
    QByteArrayView vista() const { return QByteArrayView(c, n); }
};

} // namespace

TVendasDia::TVendasDia(TCamposSincronizacao &campos, TBackendRest &backend)
    : m_campos(campos)
    , m_backend(backend)
{
}

bool TVendasDia::LoopCupons()
{
    Reg_Pagto.clear();
    Reg_Abc.clear();
    g_indiceAbc.clear();
    m_campos.pData = TFuncGerais::Dat_Car(rtl::Date());
    bool ok = true;
    const QString gravacao = ClObjetoIni ? ClObjetoIni->Gravacao : QString();
    if (!rtl::Trim(gravacao).isEmpty()) {
        const QString pasta = NomeXml::PastaDia(gravacao, m_campos.pData);
        if (rtl::directoryExists(pasta)) {
            try {
                for (const QString &arquivo : ArquivosDia::CuponsDoDia(pasta, m_campos.pData))
                    LeCupons(arquivo, m_campos.pData);
            } catch (const std::exception &e) {
                TFuncGerais::GravaTag(kTag, QString::fromUtf8(e.what()));
                ok = false;
            }
        }
    }
    m_backend.UpsertFinalizadoras();
    return ok;
}

void TVendasDia::LeCupons(const QString &lArq, const QString &)
{
    LeitorCupons leitor;
    if (!leitor.abre(lArq)) {
        TFuncGerais::GravaTag(kTag, leitor.erro());
        return;
    }
    Fotografia antes;
    antes.faixas = m_campos.vFaixas;
    antes.cnpj = m_campos.pCnpjVendas;

    rtl::Currency vendas;
    rtl::Currency cancelados;
    rtl::Currency descontos;
    qint32 cupons = 0;
    qint32 nfi = 0;
    QString terminal;
    Texto2 hora;
    QByteArray cnpj; // the last header's, to decode it only when it changes
    char anterior = 0; // column 5 of the line before

    while (leitor.proximo()) {
        const RegistroCupom r = leitor.registro();
        if (r.linha().startsWith("ERR"))
            break;
        if (r.cabecalho()) {
            const CampoDia serie = r.serie();
            terminal = serie.primeiro() == '8' ? u'0' + CampoDia::corta(serie.bytes(), 2, 2).texto()
                                               : serie.texto();
            hora.de(r.hora().bytes());
            if (r.cnpj().bytes() != QByteArrayView(cnpj)) {
                cnpj = r.cnpj().bytes().toByteArray();
                m_campos.pCnpjVendas = rtl::decodeWin1252(cnpj);
            }
            const rtl::Currency valor = r.totalCupom().reduzido(Programa::Gerenciador);
            if (r.situacao() == "CAN") {
                cancelados += valor;
            } else {
                vendas += valor;
                ++cupons;
                if (serie.primeiro() == '8')
                    ++nfi;
                gravaFaixa(hora.vista(), valor);
            }
        } else if (r.item()) {
            switch (r.tipo()) {
            case 'V':
                buscaAbc(r.codigo().bytes(), r.descricao(), r.quantidade().reduzido(Programa::Gerenciador),
                    r.valor().reduzido(Programa::Gerenciador));
                break;
            case 'C':
                cancelados += r.valor().reduzido(Programa::Gerenciador);
                break;
            case 'D':
                // The discount of an item that was cancelled went with it.
                if (anterior != 'C') {
                    const rtl::Currency valor = r.valor().reduzido(Programa::Gerenciador);
                    const rtl::Currency qtde = r.quantidade().reduzido(Programa::Gerenciador);
                    descontos += valor;
                    gravaFaixa(hora.vista(), -valor);
                    buscaAbc(r.codigo().bytes(), r.descricao(), qtde, -valor);
                }
                break;
            default:
                break;
            }
        } else if (r.pagamento()) {
            const rtl::Currency valor = r.valorPagamento().reduzido(Programa::Gerenciador);
            if (valor != rtl::Currency())
                buscaPagto(r.descricaoPagamento(), valor);
        } else if (r.pagamentoSegundo()) {
            buscaPagto(r.descricaoPagamento(), r.valorPagamento().reduzido(Programa::Gerenciador));
        }
        anterior = r.tipo();
    }
    if (!leitor.erro().isEmpty()) {
        Reg_Pagto = antes.pagto;
        Reg_Abc = antes.abc;
        g_indiceAbc = antes.indice;
        m_campos.vFaixas = antes.faixas;
        m_campos.pCnpjVendas = antes.cnpj;
        TFuncGerais::GravaTag(kTag, leitor.erro());
        return;
    }
    m_backend.UpsertVendasPDV(
        terminal, vendas, cancelados, descontos, rtl::Currency::fromInt(nfi), rtl::Currency::fromInt(cupons));
}

void TVendasDia::Busca_Reg_Pagto(const QString &xPagto, rtl::Currency xValor)
{
    const QByteArray bytes = rtl::encodeWin1252(xPagto);
    buscaPagto(CampoDia(bytes), xValor);
}

void TVendasDia::buscaPagto(const CampoDia &descricao, rtl::Currency valor)
{
    const QString texto = rtl::Trim(descricao.texto());
    for (TReg_Pagto &r : Reg_Pagto) {
        if (r.Descricao == texto) {
            ++r.Qtde;
            r.Valor += valor;
            return;
        }
    }
    Reg_Pagto.append({ m_campos.pCnpjVendas + m_campos.pData + texto, texto, 1, valor });
}

void TVendasDia::Busca_Reg_Abc(
    const QString &xEan, const QString &xDesc, rtl::Currency xQtde, rtl::Currency xValor)
{
    const QByteArray ean = rtl::encodeWin1252(xEan);
    const QByteArray descricao = rtl::encodeWin1252(xDesc);
    buscaAbc(ean, CampoDia(descricao), xQtde, xValor);
}

void TVendasDia::buscaAbc(
    QByteArrayView ean, const CampoDia &descricao, rtl::Currency qtde, rtl::Currency valor)
{
    confereIndice();
    const auto it = g_indiceAbc.constFind(QByteArray::fromRawData(ean.data(), ean.size()));
    if (it != g_indiceAbc.constEnd()) {
        TReg_Abc &r = Reg_Abc[*it];
        r.Qtde += qtde;
        r.Valor += valor;
        return;
    }
    const QString codigo = rtl::decodeWin1252(ean);
    g_indiceAbc.insert(ean.toByteArray(), Reg_Abc.size());
    Reg_Abc.append({ m_campos.pCnpjVendas + m_campos.pData + codigo, codigo, rtl::Trim(descricao.texto()),
        qtde, valor });
}

void TVendasDia::GravaFaixa(const QString &cHora, rtl::Currency nValor)
{
    gravaFaixa(rtl::encodeWin1252(cHora), nValor);
}

void TVendasDia::gravaFaixa(QByteArrayView hora, rtl::Currency valor)
{
    if (hora.size() != 2 || hora[0] < '0' || hora[0] > '9' || hora[1] < '0' || hora[1] > '9')
        return;
    const int h = (hora[0] - '0') * 10 + (hora[1] - '0');
    int faixa = -1;
    if (h == 24 || h <= 5)
        faixa = 0;
    else if (h <= 23)
        faixa = h - 5; // "06-07" is band 1, "23-24" band 18
    if (faixa >= 0)
        m_campos.vFaixas[faixa] += valor;
}
