/*
 * Turns the records of a terminal's day file into rows of text for a grid, or counts the cancelled
 * ones. Each function opens its own reader and walks it with proximo() and registro(), so nothing
 * is shared between calls. The two listings keep the rows gathered so far when a number fails to
 * convert or the read breaks off, and report that through completa.
 */
#include "pervista/ListagensDia.h"

#include "pervista/ConsultaDia.h"
#include "platform/rtl/Strings.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/ArquivoCupons.h"
#include "posfiles/ArquivoLogEventos.h"

using namespace Qt::StringLiterals;
using rtl::Currency;

namespace Pervista {

namespace {

// A value that is no number raises rtl::EConvertError, which ends a listing.
QString dinheiro(const CampoDia &campo)
{
    return rtl::FormatFloat(u"###,###,###,##0.00"_s, campo.direto());
}

// The description starts as the record's own, and a branch replaces it only where the event needs
// another text. Codes are compared as exact bytes, and one that no branch knows gives an empty
// event and a blank value but still shows its time and description.
QStringList linhaEvento(const RegistroLogEventos &r)
{
    QString evento;
    QString valor;
    QString descricao = r.descricao().texto();
    const QByteArrayView codigo = r.codigo().bytes();
    const auto supervisor = [&r]() -> QString { return u" Sup."_s + r.supervisor().texto(); };

    if (codigo == "01") {
        evento = u"Entrou no Sistema"_s;
    } else if (codigo == "02" || codigo == "16") {
        evento = r.textoLivre().texto();
    } else if (codigo == "03") {
        evento = u"Abertura de Caixa"_s;
    } else if (codigo == "04") {
        evento = u"Entrada Operador"_s;
    } else if (codigo == "05") {
        evento = u"Entrada Supervisor"_s;
    } else if (codigo == "06") {
        evento = u"Saída Operador"_s;
    } else if (codigo == "07") {
        evento = u"Saída Supervisor"_s;
    } else if (codigo == "08" || codigo == "14") {
        evento = u"Abertura de Venda"_s;
    } else if (codigo == "09") {
        evento = u"Fechamento Venda"_s;
        valor = dinheiro(r.valorVenda());
        descricao = u"R$ "_s + CampoDia::resto(r.linha(), 49).texto();
    } else if (codigo == "10") {
        evento = u"Consulta Efetuada"_s + r.textoLivre().texto();
    } else if (codigo == "11") {
        evento = u"Fundo de Caixa"_s;
        valor = dinheiro(r.valorCaixa());
        descricao = u"Crédito"_s;
    } else if (codigo == "12") {
        evento = u"Sangria de Caixa"_s;
        valor = dinheiro(r.valorCaixa());
        descricao = u"Débito"_s;
    } else if (codigo == "13") {
        evento = u"Abertura de Gaveta"_s;
        descricao = r.hora().texto();
    } else if (codigo == "15") {
        evento = u"Fechamento de Venda"_s;
        valor = dinheiro(r.valorVenda());
    } else if (codigo == "68") {
        evento = u"Cancelamento de Item"_s;
        valor = dinheiro(r.valorItem());
        descricao = r.textoItem().texto() + supervisor();
    } else if (codigo == "69") {
        evento = u"Multiplicação Autorizada"_s;
        // For a quantity of 2 the text is 11 characters long, so the padding below puts three
        // blanks before it.
        valor = u"Qtde x "_s + rtl::FormatFloat(u"###,###,##0.00"_s, r.quantidade().direto());
        descricao = r.textoMultiplicacao().texto() + supervisor();
    } else if (codigo == "71") {
        evento = u"Erro"_s;
    } else if (codigo == "80") {
        evento = u"Fechamento de Caixa"_s;
    } else if (codigo == "66") {
        evento = u"Cancelamento NFCe CTG"_s;
    } else if (codigo == "67") {
        evento = u"Cancelamento NFCe"_s;
    } else if (codigo == "60") {
        evento = u"Fechamento de Caixa = Z"_s;
    }
    return { evento, r.hora().texto(), TFuncGerais::BrancosEsquerda(valor, 14), descricao };
}

} // namespace

Listagem LinhasLogEventos(const QString &arquivo)
{
    Listagem listagem;
    LeitorLogEventos leitor;
    if (!leitor.abre(arquivo)) {
        // A missing file counts as a complete listing without rows; any other failure to open
        // counts as an incomplete one.
        listagem.completa = leitor.ausente();
        return listagem;
    }
    try {
        while (leitor.proximo())
            listagem.linhas << linhaEvento(leitor.registro());
    } catch (const rtl::EConvertError &) {
        listagem.completa = false;
        return listagem;
    }
    // proximo() ends the loop at the end of the file and on a read error alike; erro() tells the
    // two apart.
    listagem.completa = leitor.erro().isEmpty();
    return listagem;
}

// Counts by the type alone, without the sequence test of LinhasCancelamentos, so the count can
// exceed the rows listed there. A readable file gives at least 1, which leaves 0 free to mean
// failure.
int ContaRegCup(const QString &arquivo)
{
    LeitorCupons leitor;
    if (!leitor.abre(arquivo))
        return 0;
    int cancelados = 0;
    while (leitor.proximo())
        if (leitor.registro().tipo() == 'C')
            ++cancelados;
    return leitor.erro().isEmpty() ? cancelados + 1 : 0;
}

Listagem LinhasCancelamentos(const QString &arquivo)
{
    Listagem listagem;
    LeitorCupons leitor;
    if (!leitor.abre(arquivo)) {
        listagem.completa = leitor.ausente();
        return listagem;
    }
    // cupom and prefixo carry over from the last "0000" line to the item lines after it, so the
    // result depends on the file's order.
    QString cupom;
    QString prefixo;
    try {
        while (leitor.proximo()) {
            const RegistroCupom r = leitor.registro();
            const CampoDia sequencia = r.sequencia();
            // The test is on bytes, which for four digits follows numeric order: "0003" passes,
            // while "0000", "8888" and "9999" do not.
            if (!(sequencia == "0000") && sequencia.bytes().compare("8888") < 0 && r.tipo() == 'C') {
                // A blank quantity is accepted and becomes a default Currency; other text that is
                // no number ends the listing.
                const Currency quantidade
                    = rtl::Trim(r.quantidade().texto()).isEmpty() ? Currency() : r.quantidade().direto();
                const Currency valor = -r.valor().direto();
                const QString descricao = prefixo + r.codigo().texto() + u'-'
                    + rtl::Trim(rtl::Copy(r.descricao().texto(), 1, 35));
                listagem.linhas << QStringList { cupom, descricao,
                    TextoValor(quantidade, 14, u"##,###,###,##0.000"_s), TextoValor(valor) };
            } else if (sequencia == "0000" && r.numeroCupom().texto() != cupom) {
                // Runs when the coupon number changes; a further "0000" line with the same number
                // leaves the prefix as it was.
                cupom = r.numeroCupom().texto();
                prefixo = r.situacao() == "CAN" ? u"<CUPOM> "_s : u"<ITEM> "_s;
            }
        }
    } catch (const rtl::EConvertError &) {
        listagem.completa = false;
        return listagem;
    }
    listagem.completa = leitor.erro().isEmpty();
    return listagem;
}

} // namespace Pervista
