#include "gerenciador/VendasDia.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <vector>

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

// Where each product code sits in Reg_Abc, looked up by the code's bytes as the
// coupon file has them (a code is at most 14 characters), so that a day of a
// million item lines finds its entries without decoding a code or touching
// the heap: open addressing over the code packed into two words.
class TabelaCodigos
{
public:
    static constexpr qsizetype kMaximo = 16; // longer codes (never from a file) are looked up by text

    qsizetype procura(QByteArrayView codigo) const
    {
        if (m_slots.empty())
            return -1;
        const Slot k = chave(codigo);
        for (size_t i = espalha(k) & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot &s = m_slots[i];
            if (s.indice < 0)
                return -1;
            if (s.a == k.a && s.b == k.b && s.n == k.n)
                return s.indice;
        }
    }
    void insere(QByteArrayView codigo, qsizetype indice)
    {
        if (2 * (m_total + 1) > qsizetype(m_slots.size()))
            cresce();
        Slot k = chave(codigo);
        k.indice = qint32(indice);
        poe(k);
        ++m_total;
    }
    qsizetype total() const { return m_total; }
    void limpa()
    {
        m_slots.clear();
        m_total = 0;
    }

private:
    struct Slot
    {
        quint64 a = 0;
        quint64 b = 0;
        qint32 n = 0;
        qint32 indice = -1; // -1: free
    };

    static Slot chave(QByteArrayView codigo)
    {
        char bytes[kMaximo] = {};
        std::memcpy(bytes, codigo.data(), size_t(codigo.size()));
        Slot k;
        std::memcpy(&k.a, bytes, 8);
        std::memcpy(&k.b, bytes + 8, 8);
        k.n = qint32(codigo.size());
        return k;
    }
    static size_t espalha(const Slot &k)
    {
        quint64 h = k.a * 0x9E3779B97F4A7C15ULL ^ (k.b + quint64(k.n)) * 0xC2B2AE3D27D4EB4FULL;
        return size_t(h ^ (h >> 31));
    }
    void poe(const Slot &k)
    {
        size_t i = espalha(k) & (m_slots.size() - 1);
        while (m_slots[i].indice >= 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = k;
    }
    void cresce()
    {
        std::vector<Slot> antigos(m_slots.empty() ? 1024 : 2 * m_slots.size());
        antigos.swap(m_slots);
        for (const Slot &s : antigos)
            if (s.indice >= 0)
                poe(s);
    }

    std::vector<Slot> m_slots;
    qsizetype m_total = 0;
};

// Side tables of Reg_Abc and Reg_Pagto: the codes' places and the payment
// descriptions' bytes, so the files are matched by their bytes. Rebuilt
// whenever the arrays changed behind their back.
struct Indices
{
    TabelaCodigos abc;
    qsizetype abcLongos = 0; // entries whose code is too long for the table
    QList<QByteArray> pagto; // Descricao of each Reg_Pagto entry, as Windows-1252

    void confere()
    {
        if (abc.total() + abcLongos != Reg_Abc.size()) {
            abc.limpa();
            abcLongos = 0;
            for (qsizetype i = 0; i < Reg_Abc.size(); ++i) {
                const QByteArray codigo = rtl::encodeWin1252(Reg_Abc.at(i).Ean);
                if (codigo.size() <= TabelaCodigos::kMaximo)
                    abc.insere(codigo, i);
                else
                    ++abcLongos;
            }
        }
        if (pagto.size() != Reg_Pagto.size()) {
            pagto.clear();
            for (const TReg_Pagto &r : std::as_const(Reg_Pagto))
                pagto.append(rtl::encodeWin1252(r.Descricao));
        }
    }
    void limpa()
    {
        abc.limpa();
        abcLongos = 0;
        pagto.clear();
    }
};

Indices g_indices;

// What the day's totals held before a file, put back when the file breaks off
// while being read: such a file adds nothing. A file only adds to the product
// entries and appends new ones, so their sums and their number are enough; a
// copy of the entries themselves would be made again for every file of the day.
struct Fotografia
{
    Fotografia()
    {
        abc.reserve(size_t(Reg_Abc.size()));
        for (const TReg_Abc &r : std::as_const(Reg_Abc))
            abc.push_back({ r.Qtde, r.Valor });
    }
    void repoe() const
    {
        Reg_Pagto = pagto;
        Reg_Abc.resize(qsizetype(abc.size()));
        for (size_t i = 0; i < abc.size(); ++i) {
            TReg_Abc &r = Reg_Abc[qsizetype(i)];
            r.Qtde = abc[i].first;
            r.Valor = abc[i].second;
        }
        g_indices.limpa(); // rebuilt from the entries on the next look-up
    }

    QList<TReg_Pagto> pagto = Reg_Pagto;
    std::vector<std::pair<rtl::Currency, rtl::Currency>> abc;
    std::array<rtl::Currency, 20> faixas;
    QString cnpj;
};

// A short column kept past the line it was cut from.
template <qsizetype N> struct Curto
{
    char c[N] = {};
    qsizetype n = 0;
    void de(QByteArrayView v)
    {
        n = std::min<qsizetype>(v.size(), N);
        std::copy_n(v.data(), n, c);
    }
    QByteArrayView vista() const { return QByteArrayView(c, n); }
};

QByteArrayView semBrancos(QByteArrayView v)
{
    while (!v.isEmpty() && uchar(v.front()) <= ' ')
        v = v.sliced(1);
    while (!v.isEmpty() && uchar(v.back()) <= ' ')
        v.chop(1);
    return v;
}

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
    g_indices.limpa();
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
    Curto<3> serie; // the last header's
    Curto<2> hora;
    QByteArray cnpj; // the last header's, to decode it only when it changes
    char anterior = 0; // column 5 of the line before

    while (leitor.proximo()) {
        const RegistroCupom r = leitor.registro();
        if (r.linha().startsWith("ERR"))
            break;
        if (r.cabecalho()) {
            serie.de(r.serie().bytes());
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
                if (r.serie().primeiro() == '8')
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
        antes.repoe();
        m_campos.vFaixas = antes.faixas;
        m_campos.pCnpjVendas = antes.cnpj;
        TFuncGerais::GravaTag(kTag, leitor.erro());
        return;
    }
    // The terminal of the NFI series "8" + its last two digits is "0" + those digits.
    const CampoDia s(serie.vista());
    const QString terminal
        = s.primeiro() == '8' ? u'0' + CampoDia::corta(s.bytes(), 2, 2).texto() : s.texto();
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
    g_indices.confere();
    const QByteArrayView bytes = semBrancos(descricao.bytes());
    for (qsizetype i = 0; i < g_indices.pagto.size(); ++i) {
        if (QByteArrayView(g_indices.pagto.at(i)) == bytes) {
            TReg_Pagto &r = Reg_Pagto[i];
            ++r.Qtde;
            r.Valor += valor;
            return;
        }
    }
    const QString texto = rtl::decodeWin1252(bytes);
    g_indices.pagto.append(bytes.toByteArray());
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
    g_indices.confere();
    qsizetype onde = -1;
    if (ean.size() <= TabelaCodigos::kMaximo) {
        onde = g_indices.abc.procura(ean);
    } else {
        const QString codigo = rtl::decodeWin1252(ean);
        for (qsizetype i = 0; i < Reg_Abc.size() && onde < 0; ++i)
            if (Reg_Abc.at(i).Ean == codigo)
                onde = i;
    }
    if (onde >= 0) {
        TReg_Abc &r = Reg_Abc[onde];
        r.Qtde += qtde;
        r.Valor += valor;
        return;
    }
    const QString codigo = rtl::decodeWin1252(ean);
    if (ean.size() <= TabelaCodigos::kMaximo)
        g_indices.abc.insere(ean, Reg_Abc.size());
    else
        ++g_indices.abcLongos;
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
