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

// A cash-flash record: the type at 1, the time at 12-19, the sign at 20, the
// amount right-aligned at 21-30, the operator at 32-56, then for an "F"
// record its text at 82, for the others the payment code at 82-84 and its
// description from 85; a sale's coupon number at 95-103, a cancelled one's
// at 113-121 (each written only when given).
struct Flash
{
    char tipo = 'P';
    QByteArray hora = "10:00:00";
    char sinal = 'C';
    QByteArray valor = "0,00";
    QByteArray operador = "MARIA";
    QByteArray codigo = "001";
    QByteArray descricao = "Dinheiro";
    QByteArray cupom {};
    QByteArray cupomCancelado {};
    QByteArray texto {}; // "F" records
};
QByteArray registroFlash(const Flash &f);
// A sale ("V") of valor with its coupon number.
Flash vendaFlash(const QByteArray &valor, const QByteArray &cupom, const QByteArray &operador = "MARIA",
    const QByteArray &hora = "10:00:00");

// A terminal event-log record: the code at 1-2, the time at 35-42, the amount
// right-aligned at 43-52 for the cash movements 11 and 12 and at 49-58 for the
// others (when given), the document status at 121-122 (when given).
struct Evento
{
    QByteArray codigo = "09";
    QByteArray valor;
    QByteArray status = "OK";
    QByteArray hora = "10:00:00";
};
QByteArray eventoLog(const Evento &e);

// A "9999" payment line (description at 6-21) and a "9998" one (at 9-24).
QByteArray pagamentoCupom(const QByteArray &descricao, const QByteArray &valor);
QByteArray pagamentoCupom2(const QByteArray &descricao, const QByteArray &valor);

// The name of an NFC-e XML file of terminal pdv (also the series of its key)
// and note numero: the access key, "-", the terminal, "-" and token + ".XML"
// (token "OK", "CT", "OK-CAN-OK", ...).
QString nomeXml(int numero, const QString &pdv, const QString &token);
// A document whose total vNF is valor, written as the XML has it ("12.50").
QByteArray notaXml(const QByteArray &valor);

// The lines joined, each followed by CR LF.
QByteArray arquivo(const QList<QByteArray> &linhas);
// Writes them to caminho, replacing it; false when it cannot be written.
bool grava(const QString &caminho, const QList<QByteArray> &linhas);

} // namespace diapdv
