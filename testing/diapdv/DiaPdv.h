#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Day-file lines as a terminal writes them: Windows-1252 bytes, fixed columns,
// CR LF. Texts are given as bytes, so a test writes accents as the terminal does
// ("P\xC3O" for "PÃO").
namespace diapdv {

// A record of blanks with each text placed at its 1-based column, replacing what
// lay there; as long as its last text reaches, or largura when that is longer.
class Linha
{
public:
    explicit Linha(int largura = 0);
    Linha &em(int coluna, const QByteArray &texto);
    // An amount right-aligned in the largura columns from coluna ("12,50" ->
    // "     12,50"); a longer text is placed whole.
    Linha &direita(int coluna, int largura, const QByteArray &texto);
    QByteArray bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Coupon-file records, 103 characters wide. Amounts are decimal-comma texts,
// right-aligned in their columns.
struct Cabecalho
{
    QByteArray numero = "000000001";
    QByteArray hora = "10";
    QByteArray cnpj = "11222333000181";
    QByteArray serie = "001";
    QByteArray status = "OK";
    QByteArray situacao = "ATV";
    QByteArray total = "0,00";
};
QByteArray cabecalhoCupom(const Cabecalho &c);

struct Item
{
    QByteArray sequencia = "0001";
    char tipo = 'V';
    QByteArray ean = "7891000100103 ";
    QByteArray descricao = "PRODUTO";
    QByteArray preco = "0,00";
    QByteArray quantidade = "1,000";
    QByteArray valor = "0,00";
    QByteArray chave = "000018000000";
};
QByteArray itemCupom(const Item &i);

// A "9999" payment line (description at 6-21) and a "9998" one (at 9-24).
QByteArray pagamentoCupom(const QByteArray &descricao, const QByteArray &valor);
QByteArray pagamentoCupom2(const QByteArray &descricao, const QByteArray &valor);

// The lines joined, each followed by CR LF.
QByteArray arquivo(const QList<QByteArray> &linhas);
// Writes them to caminho, replacing it; false when it cannot be written.
bool grava(const QString &caminho, const QList<QByteArray> &linhas);

} // namespace diapdv
