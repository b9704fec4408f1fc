#include "testing/diapdv/DiaPdv.h"

#include <QFile>

namespace diapdv {

Linha::Linha(int largura)
    : m_bytes(largura, ' ')
{
}

Linha &Linha::em(int coluna, const QByteArray &texto)
{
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

QByteArray pagamentoCupom(const QByteArray &descricao, const QByteArray &valor)
{
    return Linha(103).em(1, "9999").em(6, descricao).direita(26, 10, valor);
}

QByteArray pagamentoCupom2(const QByteArray &descricao, const QByteArray &valor)
{
    return Linha(103).em(1, "9998").em(9, descricao).direita(26, 10, valor);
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
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace diapdv
