#include "gerenciador/VendasDia.h"

#include <QList>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <system_error>
#include <thread>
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

// Product codes (at most 16 bytes: a coupon file's have 14) looked up by their
// bytes as the file has them, so that a day of a million item lines finds its
// products without decoding a code or touching the heap: open addressing over
// the code packed into two words. Each entry carries a place in a list beside
// the table and two sums.
class TabelaCodigos
{
public:
    static constexpr qsizetype kMaximo = 16; // longer codes (never from a file) are looked up by text

    struct Entrada
    {
        quint64 a = 0;
        quint64 b = 0;
        qint32 n = 0;
        qint32 lugar = 0; // in the list this table indexes
        rtl::Currency qtde;
        rtl::Currency valor;

        // The code's bytes zero-padded to 16, read as two little-endian words. A
        // code of 9 to 16 bytes is read as two whole words, the second one shifted
        // over the bytes it shares with the first: a copy through a padded buffer
        // stalled every look-up on the store.
        static Entrada de(QByteArrayView codigo)
        {
            const char *p = codigo.data();
            const auto n = size_t(codigo.size());
            Entrada k;
            if (n > 8) {
                k.a = qFromLittleEndian<quint64>(p);
                k.b = qFromLittleEndian<quint64>(p + n - 8) >> (8 * (16 - n));
            } else {
                for (size_t i = 0; i < n; ++i)
                    k.a |= quint64(uchar(p[i])) << (8 * i);
            }
            k.n = qint32(n);
            return k;
        }
        QByteArray codigo() const
        {
            char bytes[16];
            qToLittleEndian(a, bytes);
            qToLittleEndian(b, bytes + 8);
            return QByteArray(bytes, n);
        }
        bool mesmoCodigo(const Entrada &o) const { return a == o.a && b == o.b && n == o.n; }
    };

    Entrada *procura(const Entrada &k)
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = espalha(k);; i = (i + 1) & (m_slots.size() - 1)) {
            const qint32 e = m_slots[i];
            if (e < 0)
                return nullptr;
            Entrada &s = m_entradas[size_t(e)];
            if (s.mesmoCodigo(k))
                return &s;
        }
    }
    // k's code must not be in the table yet.
    Entrada &insere(const Entrada &k)
    {
        if (2 * (total() + 1) > qsizetype(m_slots.size()))
            cresce();
        m_entradas.push_back(k);
        poe(qint32(m_entradas.size() - 1));
        return m_entradas.back();
    }
    qsizetype total() const { return qsizetype(m_entradas.size()); }
    // In the order they were put in.
    const std::vector<Entrada> &entradas() const { return m_entradas; }
    void limpa()
    {
        m_slots.clear();
        m_entradas.clear();
    }

private:
    // The slot is taken from the high bits of the product, which every bit of the
    // code reaches: codes of a store differ in a few digits, and the low bits
    // left them crowding a few runs of slots.
    size_t espalha(const Entrada &k) const
    {
        const quint64 h = ((k.a * 0x9E3779B97F4A7C15ULL) + k.b + quint64(k.n)) * 0xC2B2AE3D27D4EB4FULL;
        return size_t(h >> m_deslocamento);
    }
    void poe(qint32 e)
    {
        size_t i = espalha(m_entradas[size_t(e)]);
        while (m_slots[i] >= 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = e;
    }
    void cresce()
    {
        m_slots.assign(m_slots.empty() ? 1024 : 2 * m_slots.size(), -1);
        m_deslocamento = 64 - std::countr_zero(m_slots.size());
        for (qint32 e = 0; e < qint32(m_entradas.size()); ++e)
            poe(e);
    }

    std::vector<qint32> m_slots; // an entry's index, -1: free
    std::vector<Entrada> m_entradas;
    int m_deslocamento = 64; // 64 less the bits of a slot's number
};

// Side tables of Reg_Abc and Reg_Pagto: the codes' places and the payment
// descriptions' bytes, so entries are found by their bytes. Rebuilt whenever
// the arrays changed behind their back.
struct Indices
{
    TabelaCodigos abc; // lugar: the place in Reg_Abc
    qsizetype abcLongos = 0; // entries whose code is too long for the table
    QList<QByteArray> pagto; // Descricao of each Reg_Pagto entry, as Windows-1252

    void confere()
    {
        if (abc.total() + abcLongos != Reg_Abc.size()) {
            abc.limpa();
            abcLongos = 0;
            for (qsizetype i = 0; i < Reg_Abc.size(); ++i) {
                const QByteArray codigo = rtl::encodeWin1252(Reg_Abc.at(i).Ean);
                if (codigo.size() <= TabelaCodigos::kMaximo) {
                    TabelaCodigos::Entrada k = TabelaCodigos::Entrada::de(codigo);
                    k.lugar = qint32(i);
                    abc.insere(k);
                } else {
                    ++abcLongos;
                }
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

    // Adds to the entry of the code k (one short enough for the table), or makes
    // it with the row key cnpj + dia + code and the trimmed description.
    void somaAbc(const TabelaCodigos::Entrada &k, const QString &cnpj, const QString &dia,
        QByteArrayView descricao, rtl::Currency qtde, rtl::Currency valor)
    {
        if (const TabelaCodigos::Entrada *e = abc.procura(k)) {
            TReg_Abc &r = Reg_Abc[e->lugar];
            r.Qtde += qtde;
            r.Valor += valor;
            return;
        }
        const QString codigo = rtl::decodeWin1252(k.codigo());
        TabelaCodigos::Entrada nova = k;
        nova.lugar = qint32(Reg_Abc.size());
        abc.insere(nova);
        Reg_Abc.append(
            { cnpj + dia + codigo, codigo, rtl::Trim(rtl::decodeWin1252(descricao)), qtde, valor });
    }
    // Adds qtde payment lines worth valor to the entry of the description (its
    // bytes without the blanks around them), or makes it with the row key cnpj +
    // dia + description.
    void somaPagto(const QByteArray &descricao, const QString &cnpj, const QString &dia, qint32 qtde,
        rtl::Currency valor)
    {
        if (const qsizetype i = pagto.indexOf(descricao); i >= 0) {
            TReg_Pagto &r = Reg_Pagto[i];
            r.Qtde += qtde;
            r.Valor += valor;
            return;
        }
        const QString texto = rtl::decodeWin1252(descricao);
        pagto.append(descricao);
        Reg_Pagto.append({ cnpj + dia + texto, texto, qtde, valor });
    }
};

Indices g_indices;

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

// The band of the hour: "24" and "00" to "05" are band 0, "06" to "23" bands 1
// to 18; -1 for any other text.
int faixaDaHora(QByteArrayView hora)
{
    if (hora.size() != 2 || hora[0] < '0' || hora[0] > '9' || hora[1] < '0' || hora[1] > '9')
        return -1;
    const int h = (hora[0] - '0') * 10 + (hora[1] - '0');
    if (h == 24 || h <= 5)
        return 0;
    if (h <= 23)
        return h - 5; // "06-07" is band 1, "23-24" band 18
    return -1;
}

} // namespace

// What one coupon file gives the day, gathered apart from the day's totals so
// that the files of a day can be read side by side and still count in their
// order: a product or payment is new to the day only when no earlier file had
// it, and it takes the CNPJ of the header that stood before its first line.
struct TVendasDia::Arquivo
{
    QString erro; // it could not be read: it adds nothing
    std::exception_ptr falha; // a field that did not convert: what came before it counts, then the pass ends

    rtl::Currency vendas;
    rtl::Currency cancelados;
    rtl::Currency descontos;
    qint32 cupons = 0;
    qint32 nfi = 0;
    Curto<3> serie; // the last header's
    std::array<rtl::Currency, 20> faixas {};

    // Each header's CNPJ where it changed; a product's or payment's cnpj is its
    // place here, -1 for the one that stood before the file.
    QList<QByteArray> cnpjs;
    struct Produto
    {
        qint32 cnpj = -1;
        Curto<40> descricao; // its first line's, as the file has it
    };
    TabelaCodigos abc; // lugar: the place in produtos
    std::vector<Produto> produtos;
    struct Pagamento
    {
        QByteArray descricao; // without the blanks around it
        qint32 cnpj = -1;
        qint32 qtde = 0;
        rtl::Currency valor;
    };
    std::vector<Pagamento> pagamentos;

    void le(const QString &caminho);

private:
    void produto(QByteArrayView ean, const CampoDia &descricao, rtl::Currency qtde, rtl::Currency valor)
    {
        const TabelaCodigos::Entrada k = TabelaCodigos::Entrada::de(ean);
        TabelaCodigos::Entrada *e = abc.procura(k);
        if (!e) {
            e = &abc.insere(k);
            e->lugar = qint32(produtos.size());
            produtos.push_back({ qint32(cnpjs.size()) - 1, {} });
            produtos.back().descricao.de(descricao.bytes());
        }
        e->qtde += qtde;
        e->valor += valor;
    }
    void pagamento(const CampoDia &descricao, rtl::Currency valor)
    {
        const QByteArrayView bytes = semBrancos(descricao.bytes());
        for (Pagamento &p : pagamentos) {
            if (QByteArrayView(p.descricao) == bytes) {
                ++p.qtde;
                p.valor += valor;
                return;
            }
        }
        pagamentos.push_back({ bytes.toByteArray(), qint32(cnpjs.size()) - 1, 1, valor });
    }
    void faixa(QByteArrayView hora, rtl::Currency valor)
    {
        if (const int f = faixaDaHora(hora); f >= 0)
            faixas[size_t(f)] += valor;
    }
};

void TVendasDia::Arquivo::le(const QString &caminho)
{
    LeitorCupons leitor;
    if (!leitor.abre(caminho)) {
        erro = leitor.erro();
        return;
    }
    Curto<2> hora;
    QByteArrayView cnpj; // the last header's
    char anterior = 0; // column 5 of the line before
    try {
        while (leitor.proximo()) {
            const RegistroCupom r = leitor.registro();
            if (r.linha().startsWith("ERR"))
                break;
            if (r.cabecalho()) {
                serie.de(r.serie().bytes());
                hora.de(r.hora().bytes());
                if (r.cnpj().bytes() != cnpj) {
                    cnpjs.append(r.cnpj().bytes().toByteArray());
                    cnpj = cnpjs.constLast();
                }
                const rtl::Currency valor = r.totalCupom().reduzido(Programa::Gerenciador);
                if (r.situacao() == "CAN") {
                    cancelados += valor;
                } else {
                    vendas += valor;
                    ++cupons;
                    if (r.serie().primeiro() == '8')
                        ++nfi;
                    faixa(hora.vista(), valor);
                }
            } else if (r.item()) {
                switch (r.tipo()) {
                case 'V':
                    produto(r.codigo().bytes(), r.descricao(), r.quantidade().reduzido(Programa::Gerenciador),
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
                        faixa(hora.vista(), -valor);
                        produto(r.codigo().bytes(), r.descricao(), qtde, -valor);
                    }
                    break;
                default:
                    break;
                }
            } else if (r.pagamento()) {
                const rtl::Currency valor = r.valorPagamento().reduzido(Programa::Gerenciador);
                if (valor != rtl::Currency())
                    pagamento(r.descricaoPagamento(), valor);
            } else if (r.pagamentoSegundo()) {
                pagamento(r.descricaoPagamento(), r.valorPagamento().reduzido(Programa::Gerenciador));
            }
            anterior = r.tipo();
        }
    } catch (...) {
        falha = std::current_exception();
        return;
    }
    erro = leitor.erro();
}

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
    const QString gravacao = TFuncGerais::Gravacao();
    if (!rtl::Trim(gravacao).isEmpty()) {
        const QString pasta = NomeXml::PastaDia(gravacao, m_campos.pData);
        if (rtl::directoryExists(pasta)) {
            // The terminals' files are read side by side; what they gave is then
            // added and sent file by file, in the files' order.
            const QStringList caminhos = ArquivosDia::CuponsDoDia(pasta, m_campos.pData);
            std::vector<Arquivo> arquivos(size_t(caminhos.size()));
            leTodos(caminhos, arquivos);
            try {
                for (Arquivo &arquivo : arquivos)
                    soma(arquivo);
            } catch (const std::exception &e) {
                TFuncGerais::GravaTag(kTag, QString::fromUtf8(e.what()));
                ok = false;
            }
        }
    }
    m_backend.UpsertFinalizadoras();
    return ok;
}

// Reads every file into its place, on as many threads as the processors this
// process may run on; a thread that cannot be started leaves its share to the
// others.
void TVendasDia::leTodos(const QStringList &caminhos, std::vector<Arquivo> &arquivos)
{
    std::atomic<size_t> proximo { 0 };
    const auto trabalho = [&] {
        for (size_t i; (i = proximo.fetch_add(1)) < arquivos.size();) {
            try {
                arquivos[i].le(caminhos.at(qsizetype(i)));
            } catch (...) {
                arquivos[i].falha = std::current_exception();
            }
        }
    };
    // The processors this process may run on, not all the machine has.
    const size_t maquina = size_t(std::max(1, QThread::idealThreadCount()));
    const size_t ajudantes = arquivos.empty() ? 0 : std::min(arquivos.size(), maquina) - 1; // and this thread
    std::vector<std::jthread> threads;
    threads.reserve(ajudantes);
    try {
        for (size_t t = 0; t < ajudantes; ++t)
            threads.emplace_back(trabalho);
    } catch (const std::system_error &) {
    }
    trabalho();
}

void TVendasDia::LeCupons(const QString &lArq, const QString &)
{
    Arquivo arquivo;
    arquivo.le(lArq);
    soma(arquivo);
}

void TVendasDia::soma(Arquivo &arquivo)
{
    if (!arquivo.erro.isEmpty()) {
        TFuncGerais::GravaTag(kTag, arquivo.erro);
        return;
    }
    g_indices.confere();
    QList<QString> cnpjs;
    cnpjs.reserve(arquivo.cnpjs.size());
    for (const QByteArray &c : std::as_const(arquivo.cnpjs))
        cnpjs.append(rtl::decodeWin1252(c));
    const QString antes = m_campos.pCnpjVendas;
    const auto cnpj = [&](qint32 i) -> const QString & { return i < 0 ? antes : cnpjs.at(i); };

    for (const TabelaCodigos::Entrada &e : arquivo.abc.entradas()) {
        const Arquivo::Produto &p = arquivo.produtos[size_t(e.lugar)];
        g_indices.somaAbc(e, cnpj(p.cnpj), m_campos.pData, p.descricao.vista(), e.qtde, e.valor);
    }
    for (const Arquivo::Pagamento &p : arquivo.pagamentos)
        g_indices.somaPagto(p.descricao, cnpj(p.cnpj), m_campos.pData, p.qtde, p.valor);
    for (size_t f = 0; f < arquivo.faixas.size(); ++f)
        m_campos.vFaixas[f] += arquivo.faixas[f];
    if (!cnpjs.isEmpty())
        m_campos.pCnpjVendas = cnpjs.constLast();
    if (arquivo.falha)
        std::rethrow_exception(arquivo.falha);

    // The terminal of the NFI series "8" + its last two digits is "0" + those digits.
    const CampoDia s(arquivo.serie.vista());
    const QString terminal
        = s.primeiro() == '8' ? u'0' + CampoDia::corta(s.bytes(), 2, 2).texto() : s.texto();
    m_backend.UpsertVendasPDV(terminal, arquivo.vendas, arquivo.cancelados, arquivo.descontos,
        rtl::Currency::fromInt(arquivo.nfi), rtl::Currency::fromInt(arquivo.cupons));
}

void TVendasDia::Busca_Reg_Pagto(const QString &xPagto, rtl::Currency xValor)
{
    g_indices.confere();
    g_indices.somaPagto(semBrancos(rtl::encodeWin1252(xPagto)).toByteArray(), m_campos.pCnpjVendas,
        m_campos.pData, 1, xValor);
}

void TVendasDia::Busca_Reg_Abc(
    const QString &xEan, const QString &xDesc, rtl::Currency xQtde, rtl::Currency xValor)
{
    g_indices.confere();
    const QByteArray ean = rtl::encodeWin1252(xEan);
    if (ean.size() <= TabelaCodigos::kMaximo) {
        g_indices.somaAbc(TabelaCodigos::Entrada::de(ean), m_campos.pCnpjVendas, m_campos.pData,
            rtl::encodeWin1252(xDesc), xQtde, xValor);
        return;
    }
    const QString codigo = rtl::decodeWin1252(ean);
    for (TReg_Abc &r : Reg_Abc) {
        if (r.Ean == codigo) {
            r.Qtde += xQtde;
            r.Valor += xValor;
            return;
        }
    }
    ++g_indices.abcLongos;
    Reg_Abc.append({ m_campos.pCnpjVendas + m_campos.pData + codigo, codigo,
        rtl::Trim(rtl::decodeWin1252(rtl::encodeWin1252(xDesc))), xQtde, xValor });
}

void TVendasDia::GravaFaixa(const QString &cHora, rtl::Currency nValor)
{
    if (const int f = faixaDaHora(rtl::encodeWin1252(cHora)); f >= 0)
        m_campos.vFaixas[size_t(f)] += nValor;
}
