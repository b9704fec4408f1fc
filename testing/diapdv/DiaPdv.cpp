/*
 * Builds the text files of a point-of-sale terminal byte by byte, so that tests can feed them to
 * the code that reads them. The record functions place their fields through Linha, which
 * overwrites columns in call order, and return one line without its ending. arquivo adds the
 * endings and grava stores the result; nomeXml and notaXml provide the name and content of the
 * note files that go with them.
 */
#include "testing/diapdv/DiaPdv.h"

#include <QFile>

namespace diapdv {

Linha::Linha(int largura)
    : m_bytes(largura, ' ')
{
}

Linha &Linha::em(int coluna, const QByteArray &texto)
{
    // Pads first, so that the replacement overwrites in place: em(12, "10:00:00") on an empty line
    // gives inicio 11, grows it to 19 blanks and fills bytes 11 to 18.
    const qsizetype inicio = coluna - 1;
    if (m_bytes.size() < inicio + texto.size())
        m_bytes.append(QByteArray(inicio + texto.size() - m_bytes.size(), ' '));
    m_bytes.replace(inicio, texto.size(), texto);
    return *this;
}

Linha &Linha::direita(int coluna, int largura, const QByteArray &texto)
{
    return em(coluna, texto.rightJustified(largura, ' '));
}

QByteArray cabecalhoCupom(const Cabecalho &c)
{
    return Linha(103)
        .em(1, "0000H")
        .em(6, c.numero)
        .em(21, c.hora)
        .em(43, c.cnpj)
        .em(59, c.serie)
        .em(82, c.status)
        .em(85, c.situacao)
        .direita(88, 10, c.total);
}

QByteArray itemCupom(const Item &i)
{
    return Linha(103)
        .em(1, i.sequencia)
        .em(5, QByteArray(1, i.tipo))
        .em(6, i.ean)
        .em(20, i.descricao)
        .direita(60, 10, i.preco)
        .direita(70, 10, i.quantidade)
        .direita(80, 10, i.valor)
        .em(90, i.chave);
}

QByteArray registroFlash(const Flash &f)
{
    // Starts empty, so the record ends at its last field and the optional coupon numbers lengthen
    // it.
    Linha l(0);
    l.em(1, QByteArray(1, f.tipo)).em(12, f.hora).em(20, QByteArray(1, f.sinal)).direita(21, 10, f.valor);
    l.em(32, f.operador);
    if (f.tipo == 'F' && !f.texto.isEmpty())
        l.em(82, f.texto);
    else
        l.em(82, f.codigo).em(85, f.descricao);
    // Comes after the description, which has columns 85 to 94 to itself; the coupon number
    // overwrites whatever reaches column 95.
    if (!f.cupom.isEmpty())
        l.em(95, f.cupom);
    if (!f.cupomCancelado.isEmpty())
        l.em(113, f.cupomCancelado);
    return l;
}

Flash vendaFlash(
    const QByteArray &valor, const QByteArray &cupom, const QByteArray &operador, const QByteArray &hora)
{
    // The blank codigo and empty descricao replace the struct's cash defaults; sinal is not named
    // and stays 'C'.
    return { .tipo = 'V',
        .hora = hora,
        .valor = valor,
        .operador = operador,
        .codigo = "   ",
        .descricao = "",
        .cupom = cupom };
}

QByteArray eventoLog(const Evento &e)
{
    Linha l(0);
    l.em(1, e.codigo).em(35, e.hora);
    if (!e.valor.isEmpty())
        l.direita(e.codigo == "11" || e.codigo == "12" ? 43 : 49, 10, e.valor);
    if (!e.status.isEmpty())
        l.em(121, e.status);
    return l;
}

QByteArray pagamentoCupom(const QByteArray &descricao, const QByteArray &valor)
{
    return Linha(103).em(1, "9999").em(6, descricao).direita(26, 10, valor);
}

QByteArray pagamentoCupom2(const QByteArray &descricao, const QByteArray &valor)
{
    return Linha(103).em(1, "9998").em(9, descricao).direita(26, 10, valor);
}

// The key has its 44 digits only when pdv has three and numero at most nine: 22 fixed, 3, 9 and 10
// fixed.
QString nomeXml(int numero, const QString &pdv, const QString &token)
{
    // State 33, 08/2024, the store's CNPJ, model 65, the series, the number,
    // emission type 1, the code and a check digit the census does not read.
    const QString chave = QStringLiteral("3324081122233300018165") + pdv
        + QString::number(numero).rightJustified(9, u'0') + QStringLiteral("1123456787");
    return chave + u'-' + pdv + u'-' + token + QStringLiteral(".XML");
}

QByteArray notaXml(const QByteArray &valor)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<NFe><infNFe><total><ICMSTot>\r\n<vNF>" + valor
        + "</vNF>\r\n</ICMSTot></total></infNFe></NFe>\r\n";
}

QByteArray arquivo(const QList<QByteArray> &linhas)
{
    QByteArray bytes;
    for (const QByteArray &l : linhas)
        bytes += l + "\r\n";
    return bytes;
}

bool grava(const QString &caminho, const QList<QByteArray> &linhas)
{
    QFile f(caminho);
    const QByteArray bytes = arquivo(linhas);
    // Opened without the Text flag, so the CR LF from arquivo reaches the file unchanged on every
    // platform. A short write also counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace diapdv
