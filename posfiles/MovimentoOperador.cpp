#include "posfiles/MovimentoOperador.h"

#include "foundation/FuncIdentificadores.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/ArquivoFlash.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/Operadores.h"

using namespace Qt::StringLiterals;
using rtl::Currency;

namespace MovimentoOperador {

namespace {

constexpr int kTamanhoNome = 25;

const QString kCredito = u"Crédito"_s;
const QString kDebito = u"Débito"_s;

// The running figures of one listing.
class Listador
{
public:
    explicit Listador(const QString &operador)
        : m_nome(TFuncGerais::CompletaBrancosDireita(operador, kTamanhoNome))
    {
    }

    // Books one record; an amount that is no number raises rtl::EConvertError.
    void registro(const RegistroFlash &r)
    {
        const bool doOperador = r.operador().texto() == m_nome;
        QString status;
        QString texto;
        QString lado;
        Currency valor;
        bool mostrado = true;
        // Every record moves the drawer, whichever operator booked it.
        switch (r.tipo()) {
        case 'F':
            status = u"Fundo Cx"_s;
            texto = r.textoFundo().texto();
            lado = kCredito;
            valor = r.valor().direto();
            m_dinheiro += valor;
            break;
        case 'V':
            if (doOperador)
                ++m_cupons;
            m_cupom = r.cupomVenda().texto();
            mostrado = false;
            break;
        case 'P':
            status = u"Pagamento"_s;
            texto = r.descricaoPagamento().texto();
            lado = kCredito;
            valor = r.valor().direto();
            if (r.codigoPagamento() == "001")
                m_dinheiro += valor;
            else
                m_outros += valor;
            break;
        case 'T':
            status = u"Troco"_s;
            texto = r.descricaoPagamento().texto();
            lado = kDebito;
            valor = r.valor().direto();
            m_dinheiro -= valor;
            break;
        case 'S':
            status = u"Sangria"_s;
            texto = u"Sangria / Retirada"_s;
            lado = kDebito;
            valor = r.valor().direto();
            m_dinheiro -= valor;
            break;
        case 'C': {
            texto = r.descricaoPagamento().texto();
            const bool debito = r.sinal() == 'D';
            lado = debito ? kDebito : kCredito;
            valor = r.valor().direto();
            const Currency efeito = debito ? -valor : valor;
            m_cupom = r.cupomCancelamento().texto();
            // Code 001 is the cash drawer whatever its description says.
            if (r.codigoPagamento() == "001") {
                if (r.trocoCancelado()) {
                    status = u"Can.Troco"_s;
                    ++m_cancelados;
                } else {
                    status = u"Can.Dinh."_s;
                }
                m_dinheiro += efeito;
            } else {
                status = u"Can.Outros"_s;
                m_outros += efeito;
            }
            break;
        }
        default:
            // A surplus or an unknown record moves nothing and has no row of
            // its own, but it still tells who is at the terminal.
            mostrado = false;
            break;
        }

        if (doOperador) {
            if (m_fora) {
                // The operator takes over again: the balances it finds.
                m_fora = false;
                linha(u"Tt"_s, u"Saldo Ant"_s, u"Saldo Anterior em Dinheiro"_s, kCredito, m_dinheiro);
                m_cupons = 1;
                linha(u"Tt"_s, u"Saldo Ant"_s, u"Saldo Anterior Outros Pagto"_s, kCredito, m_outros);
                m_cancelados = r.tipo() == 'C' ? 1 : 0;
                m_outros = {};
                m_totais = true;
            } else if (mostrado) {
                const QString aparado = rtl::Trim(texto);
                linha(status, r.hora().texto(), m_cupom.size() >= 2 ? m_cupom + u" - "_s + aparado : aparado,
                    lado, valor);
                m_totais = false;
            }
        } else if (!m_fora) {
            m_fora = true;
            totais(false);
            m_cupons = m_cancelados = 0;
            m_outros = {};
            m_totais = true;
        }
    }

    // The closing block, unless the last rows written are totals already.
    void fim()
    {
        if (!m_totais)
            totais(true);
    }

    QList<Linha> linhas;

private:
    void linha(const QString &status, const QString &hora, const QString &funcao, const QString &tipo,
        Currency valor)
    {
        Linha l;
        l.status = status;
        l.hora = hora;
        l.funcao = funcao;
        l.tipo = tipo;
        l.valor = valor;
        linhas << l;
    }

    void contagem(const QString &funcao, int quantidade)
    {
        Linha l;
        l.status = u"Total"_s;
        l.hora = u"Cupons"_s;
        l.funcao = funcao;
        l.contagem = true;
        l.quantidade = quantidade;
        linhas << l;
    }

    // The totals of a turn; the coupon rows only when they count something,
    // unless sempre.
    void totais(bool sempre)
    {
        linha(u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, kCredito, m_dinheiro);
        linha(u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, kCredito, m_outros);
        if (sempre || m_cupons != 0)
            contagem(u"Total Cupons"_s, m_cupons);
        if (sempre || m_cancelados != 0)
            contagem(u"Total Cupons Cancelados"_s, m_cancelados);
    }

    const QString m_nome;
    Currency m_dinheiro; // the drawer's, of every operator, from the first record on
    Currency m_outros;
    int m_cupons = 0;
    int m_cancelados = 0;
    QString m_cupom; // of the last sale or cancellation read
    bool m_fora = false; // another operator's records are being passed over
    bool m_totais = false; // the last rows written are totals
};

} // namespace

Listagem Lista(const QString &flash, int registros, const QString &operador)
{
    Listagem listagem;
    Listador listador(operador);
    // The records are read in one pass: a day's flash can hold tens of
    // thousands of them.
    LeitorFlash leitor;
    if (!leitor.abre(flash)) {
        if (registros > 0)
            listagem.erro = leitor.ausente() ? u"ERR.Não Encontrado"_s : TFuncGerais::ErroDeAcesso(flash);
        return listagem;
    }
    for (int n = 1; n <= registros; ++n) {
        if (!leitor.proximo()) {
            listagem.erro
                = leitor.erro().isEmpty() ? u"ERR.Não Encontrado"_s : TFuncGerais::ErroDeAcesso(flash);
            listagem.linhas = listador.linhas;
            return listagem;
        }
        try {
            listador.registro(leitor.registro());
        } catch (const rtl::EConvertError &) {
            listagem.erro = u"ERR.Valor Inválido no Registro "_s + QString::number(n) + u" de "_s + flash;
            listagem.linhas = listador.linhas;
            return listagem;
        }
    }
    listador.fim();
    listagem.linhas = listador.linhas;
    return listagem;
}

QStringList Operadores()
{
    QList<Operadores::Operador> pessoas;
    Operadores::LeOperadores(rtl::withSeparator(TFuncGerais::Gravacao()) + u"OpeSup.Cnf"_s, pessoas);
    QStringList nomes;
    for (const Operadores::Operador &p : pessoas)
        if (p.ativo() && p.funcao() == u'O')
            nomes << p.nome();
    return nomes;
}

} // namespace MovimentoOperador
